/*
 * Assembles a world object from the parts and animation scripts listed in XML and then places,
 * animates and updates them as one. Load fills mParts and mAnimationScripts; SetPosition must
 * follow, because until then the parts sit at their bare offsets. UpdateTransform turns and moves
 * the parts and joins their boxes into the object's own, while Update advances the running scripts
 * and then the parts. In a server world, starting or stopping an animation is also passed to the
 * server interface.
 */
#include "world/compoundObject.h"

#include "world/mapWindowInterface.h"

#include "app/language.h"
#include "creatures/icon.h"
#include "util/crc32.h"
#include "util/log.h"
#include "util/math/matrix.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/auraPart.h"
#include "world/compoundObjectAnimationScript.h"
#include "world/compoundObjectPart.h"
#include "world/liveCounts.h"
#include "world/meshPart.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"
#include "world/relicConquestSpawnGroupPart.h"
#include "world/relicConquestSpawnPointPart.h"
#include "world/serverInterface.h"
#include "world/soundEmitter.h"
#include "world/terrain.h"
#include "world/world.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

Vector3 ReadVector(XMLNode* node, const char* x, const char* y, const char* z)
{
    return Vector3(node->GetAttributeFloat(x), node->GetAttributeFloat(y), node->GetAttributeFloat(z));
}

BoundingBox BoxAround(const Vector3& centre, float halfSize)
{
    Vector3 half(halfSize, halfSize, halfSize);
    return BoundingBox(centre - half, centre + half);
}
} // namespace

CompoundObject::CompoundObject(World* world)
    : WorldObject(world), mMapIcon(nullptr), mName(nullptr), mFileName(nullptr), mColorIndex(255), mPosition(0, 0, 0),
      mRotation(0, 0, 0), mPositionLocked(false)
{
    mWorldId.SetType(WorldId::COMPOUND_OBJECT);
    ++gLiveCompoundObjects;
}

CompoundObject::~CompoundObject()
{
    for (CompoundObjectPart* part : mParts)
    {
        part->Release();
    }
    mParts.Clear();
    // mRunningScripts only borrows pointers that mAnimationScripts owns, so the scripts must be
    // stopped before the loop below deletes them.
    for (CompoundObjectAnimationScript* script : mRunningScripts)
    {
        script->Stop();
    }
    mRunningScripts.Clear();
    for (CompoundObjectAnimationScript* script : mAnimationScripts)
    {
        delete script;
    }
    mAnimationScripts.Clear();
    if (mMapIcon != nullptr)
    {
        mMapIcon->ReleaseTexture();
        delete mMapIcon;
    }
    delete[] mName;
    delete[] mFileName;
    --gLiveCompoundObjects;
}

void CompoundObject::RenderMapIcon(MapWindowInterface* mapWindow)
{
    if (mapWindow == nullptr || mMapIcon == nullptr)
        return;
    // The cell is a member rather than a local because AddPing receives its address, which thus
    // stays valid as long as the object does.
    mMapIconCell.mTexture = mMapIcon->mTexture;
    mMapIconCell.mLeft = mMapIcon->mLeft;
    mMapIconCell.mTop = mMapIcon->mTop;
    mMapIconCell.mRight = mMapIcon->mRight;
    mMapIconCell.mBottom = mMapIcon->mBottom;
    const Vector3 position = GetPosition();
    mapWindow->AddPing(position.x, position.y, position.z, &mMapIconCell, 24.0f, 0.5f, 0xFFFFFFFF, nullptr, nullptr);
}

bool CompoundObject::IsServerWorld() const
{
    return mWorld != nullptr && mWorld->mMode == World::kServer;
}

bool CompoundObject::GroundHeight(const Vector3& point, float* height) const
{
    // On this path *height is left untouched, so callers must check the result or bring their own
    // fallback.
    if (mWorld == nullptr || mWorld->mTerrain == nullptr)
    {
        return false;
    }
    return mWorld->mTerrain->GetHeight(&point, height);
}

bool CompoundObject::LoadFile(const char* path)
{
    delete[] mFileName;
    // The name is stored before loading so that warnings in Load can mention it, and it stays set
    // when loading fails. The document is gone once this method returns, which is why Load
    // duplicates the text it keeps.
    mFileName = StringDuplicate(path != nullptr ? path : "");
    XMLDocument document;
    if (path == nullptr || !document.Load(path))
    {
        return false;
    }
    return Load(&document);
}

// Some errors cost one element and others the whole object. An unknown type, a missing particle
// system or a failed sound is skipped; a mesh, aura, spawn part or animation script that fails to
// load makes the method return false. Parts added before such a failure stay in mParts and are
// released by the destructor.
bool CompoundObject::Load(XMLNode* node)
{
    mPositionLocked = false;
    if (node->AttributeExists("name"))
    {
        delete[] mName;
        mName = StringDuplicate(Language::Translate(node->GetAttribute("name")));
    }
    const char* fileName = mFileName != nullptr ? mFileName : "";

    // Editor-only parts (markers, helpers) belong to an edited level; the
    // object's own world decides, since a hosted server's world shares the
    // process with the client.
    const bool editing = mWorld != nullptr && mWorld->mMode == World::kEditor;
    XMLNodeList* elements = node->GetChildren("object");
    for (int i = 0; i < elements->Length(); ++i)
    {
        XMLNode* element = elements->Get(i);
        if (element->GetAttributeBool("editorOnly") && !editing)
        {
            continue;
        }
        const int type = CompoundObjectPart::TypeFromText(element->GetAttribute("type"));
        if (type == CompoundObjectPart::TYPE_UNKNOWN)
        {
            // A content error of one element; the rest of the object is fine.
            LogWarning("CompoundObject \"%s\": part of unknown type \"%s\" skipped", fileName,
                       element->GetAttribute("type"));
            continue;
        }

        // The first element with an icon wins. This happens before the part is built, so an
        // element whose sound or particle system is then skipped still gives the object its
        // marker.
        if (mMapIcon == nullptr && element->AttributeExists("mapIcon"))
        {
            // A server never draws a map, but it still lists the object as
            // one that has a marker, as the clients do.
            if (!IsServerWorld())
            {
                mMapIcon = new Icon(element->GetAttribute("mapIcon"));
            }
            mHasMapIcon = true;
        }

        const Vector3 offset = ReadVector(element, "positionX", "positionY", "positionZ");
        const char* positionTypeText = element->GetAttribute("positionType");
        // Any other text leaves -1. UpdateTransform treats only 1 specially, so -1 and 0 place a
        // part the same way.
        int positionType = -1;
        if (String::TextEqualsNoCase(positionTypeText, "default"))
        {
            positionType = 0;
        }
        else if (String::TextEqualsNoCase(positionTypeText, "independent"))
        {
            positionType = 1;
        }

        CompoundObjectPart* part = nullptr;
        // Each case ends in one of three ways: it sets part and breaks, it skips the element with
        // continue, which acts on the enclosing loop, or it fails the load. A part is not in
        // mParts yet at this stage, so a case that gives up must release it itself.
        switch (type)
        {
        case CompoundObjectPart::TYPE_MESH:
        {
            MeshPart* mesh = new MeshPart(mWorld);
            if (!mesh->Load(element))
            {
                mesh->Release();
                return false;
            }
            // The local box stays relative to the mesh, while the bounding box is shifted by the
            // offset: a local minimum x of -1 with an offset of 3 becomes 2.
            mesh->mLocalBox = MeshBoundingBox(mesh->mMesh);
            mesh->mBoundingBox = BoundingBox(mesh->mLocalBox.min + offset, mesh->mLocalBox.max + offset);
            part = mesh;
            break;
        }
        case CompoundObjectPart::TYPE_PARTICLE_SYSTEM:
        {
            if (IsServerWorld())
            {
                // Servers run no particles; an interactive one still stands
                // for its interaction box.
                if (!element->GetAttributeBool("isInteractive"))
                {
                    // Skipping elements here means mParts can be shorter on a server than on a
                    // client for the same XML, so an index into it does not name the same part on
                    // both sides.
                    continue;
                }
                ParticleSystem* bare = new ParticleSystem(mWorld);
                bare->mBoundingBox = BoundingBox(offset, offset);
                bare->mIsLooping = true;
                part = bare;
                break;
            }
            ParticleSystem* system = gParticleSystemManager.Load(mWorld, element->GetAttribute("file"), false);
            if (system == nullptr)
            {
                continue;
            }
            // The box has a fixed size, 10 units along each axis, and stands on the offset rather
            // than being centred on it: at the origin it runs from (-5, 0, -5) to (5, 10, 5).
            system->mBoundingBox = BoundingBox(offset - Vector3(5, 0, 5), offset + Vector3(5, 10, 5));
            system->Reset();
            part = system;
            break;
        }
        case CompoundObjectPart::TYPE_SOUND_EMITTER:
        {
            SoundEmitter* sound = new SoundEmitter(mWorld);
            if (!sound->Load(element))
            {
                // An object without its sound still stands.
                sound->Release();
                continue;
            }
            // The box reaches out to the stop range, so a far-carrying sound also widens the box
            // of the whole object.
            sound->mBoundingBox = BoxAround(offset, sound->mStopRange);
            part = sound;
            break;
        }
        case CompoundObjectPart::TYPE_AURA:
        {
            AuraPart* aura = new AuraPart(mWorld);
            if (!aura->Load(element))
            {
                aura->Release();
                return false;
            }
            aura->mBoundingBox = BoxAround(offset, aura->mRange);
            part = aura;
            break;
        }
        case CompoundObjectPart::TYPE_INTERACTION_BOX:
            // The plain base class is enough because this kind has no data of its own to load; its
            // interaction fields are filled in below like those of any other interactive part.
            part = new CompoundObjectPart(mWorld);
            part->mBoundingBox = BoxAround(offset, 1.0f);
            break;
        case CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_GROUP:
        case CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_POINT:
            if (type == CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_GROUP)
            {
                part = new RelicConquestSpawnGroupPart(mWorld);
            }
            else
            {
                part = new RelicConquestSpawnPointPart(mWorld);
            }
            // This box needs nothing from the element, so unlike those of the mesh, sound and aura
            // it can be set before Load.
            part->mBoundingBox = BoxAround(offset, 1.0f);
            if (!part->Load(element))
            {
                part->Release();
                return false;
            }
            break;
        default:
            // A type that has a name but no case here is passed over without a warning.
            continue;
        }

        // These shared fields are written after the part's own constructor and Load, so they
        // replace anything set there. For the plain interaction box this is also where the real
        // type code arrives, and UpdateTransform later goes by that code.
        part->mIsInteractive = element->GetAttributeBool("isInteractive");
        part->mOcclusionFades = element->GetAttributeBool("occlusionFades");
        part->mRelativePosition = offset;
        part->mPositionType = positionType;
        part->mType = type;
        part->mOwner = this;
        // The box was built at the offset: starting the part there makes the
        // first placement carry the box to where the part really is.
        part->mWorldPosition = offset;
        if (element->AttributeExists("id"))
        {
            part->mId = StringDuplicate(element->GetAttribute("id"));
        }
        if (part->mIsInteractive)
        {
            part->mInteractionBoxOffset =
                ReadVector(element, "interactionBoxOffsetX", "interactionBoxOffsetY", "interactionBoxOffsetZ");
            part->mInteractionBoxSize =
                ReadVector(element, "interactionBoxSizeX", "interactionBoxSizeY", "interactionBoxSizeZ");
            // Angles are in degrees in the XML and in radians from here on: 90 becomes about
            // 1.5708.
            part->mInteractionBoxRotation =
                ReadVector(element, "interactionBoxRotationX", "interactionBoxRotationY", "interactionBoxRotationZ") *
                kDegreesToRadians;
            // One interactive part is enough to make the object interactive. Like the shadow flag
            // below, this is only ever switched on during loading.
            mIsInteractive = true;
        }
        if (part->mCastsShadow)
        {
            mCastsShadow = true;
        }
        // The list takes over the reference from new or from the manager; it is given up in Update
        // when the part ends, or in the destructor.
        mParts.Add(part);
    }

    XMLNodeList* scripts = node->GetChildren("animationScript");
    CompoundObjectAnimationScript* idle = nullptr;
    for (int i = 0; i < scripts->Length(); ++i)
    {
        CompoundObjectAnimationScript* script = new CompoundObjectAnimationScript(this);
        if (!script->Load(scripts->Get(i)))
        {
            // The script has not joined mAnimationScripts yet, so nothing else would free it.
            delete script;
            return false;
        }
        mAnimationScripts.Add(script);
        if (strcmp(script->GetId(), "Idle") == 0)
        {
            // The pointer only records that such a script exists. StartAnimation searches by hash
            // and starts every match, so it is called once, after all scripts are loaded.
            idle = script;
        }
    }
    if (idle != nullptr)
    {
        StartAnimation(Crc32("Idle"), 0.0f);
    }
    return true;
}

void CompoundObject::SetPosition(float x, float y, float z)
{
    // The y given here lasts only while mPositionLocked is set; otherwise UpdateTransform replaces
    // it with the ground height, so 50 over ground at 3 ends up as 3. Load clears the lock, so it
    // has to be set after loading.
    mPosition = Vector3(x, y, z);
    UpdateTransform();
}

void CompoundObject::UpdateTransform()
{
    if (!mPositionLocked)
    {
        float height = 0.0f;
        // Without terrain, or where it gives no height, an unlocked object goes to 0 rather than
        // keeping its old height.
        mPosition.y = GroundHeight(mPosition, &height) ? height : 0.0f;
    }
    // The box restarts as a single point on each call and grows with the parts below. Extending
    // the old box instead would keep covering places the object has left. An object without parts
    // keeps the point.
    mBoundingBox = BoundingBox(mPosition, mPosition);

    Matrix rotation;
    MatrixRotationYawPitchRoll(&rotation, mRotation.y, mRotation.x, mRotation.z);
    for (CompoundObjectPart* part : mParts)
    {
        Vector3 offset;
        // The offset is turned about the object's origin before the position is added: with half a
        // turn of yaw, (2, 0, 0) becomes (-2, 0, 0).
        Vec3TransformCoord(&offset, &part->mRelativePosition, &rotation);
        Vector3 p = mPosition + offset;
        // An independent part stands on the ground under its own spot, which replaces the height
        // from its offset. Where no ground is found it keeps the height worked out above.
        if (part->mPositionType == 1)
        {
            float height;
            if (GroundHeight(p, &height))
            {
                p.y = height;
            }
        }
        // The part has to move before its box is read below, since the move is what brings the box
        // to the new place.
        part->SetPosition(p);
        if (part->mType == CompoundObjectPart::TYPE_PARTICLE_SYSTEM)
        {
            // Parts built by hand may carry the kind code without the class.
            if (ParticleSystem* system = dynamic_cast<ParticleSystem*>(part))
            {
                system->SetRotation(mRotation);
                // Nothing binds a part's attraction sources.
                system->HoldAttractionPointsAtSystem();
            }
        }
        const BoundingBox& box = part->mBoundingBox;
        for (int axis = 0; axis < 3; ++axis)
        {
            mBoundingBox.min[axis] = std::min(mBoundingBox.min[axis], box.min[axis]);
            mBoundingBox.max[axis] = std::max(mBoundingBox.max[axis], box.max[axis]);
        }
    }
    // Only an object already filed in patches is filed again; placing one that is not in any patch
    // does not add it. This comes last because it needs the finished box.
    if (!mPatches.IsEmpty() && mWorld != nullptr)
    {
        mWorld->UpdateObjectPatches(this);
    }
}

bool CompoundObject::Update(float dt)
{
    for (unsigned i = 0; i < mRunningScripts.Size();)
    {
        if (!mRunningScripts[i]->Update(dt))
        {
            // The finished script leaves only the running list. It still belongs to
            // mAnimationScripts, so StartAnimation can reset and run it again. The index stays
            // because the next script moves into this slot.
            mRunningScripts.RemoveAt(i);
        }
        else
        {
            ++i;
        }
    }
    for (unsigned i = 0; i < mParts.Size();)
    {
        CompoundObjectPart* part = mParts[i];
        if (!part->Update(dt))
        {
            // The part leaves the list before its reference is dropped, so mParts never holds a
            // pointer to a part that Release may have destroyed. The object's box keeps its extent
            // until the next UpdateTransform.
            mParts.RemoveAt(i);
            part->Release();
        }
        else
        {
            ++i;
        }
    }
    return true;
}

void CompoundObject::StartAnimation(unsigned hash, float startTime)
{
    for (CompoundObjectAnimationScript* script : mAnimationScripts)
    {
        // A script that is already running is left alone: it is neither restarted nor listed
        // twice, which would make Update advance it twice per tick.
        if (script->GetHash() == hash && !mRunningScripts.Contains(script))
        {
            script->Reset();
            script->StartAt(startTime);
            mRunningScripts.Add(script);
        }
    }
    // The message goes out even when no script matched or the match was already running.
    if (IsServerWorld() && mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendCompoundObjectAnimation(nullptr, this, hash, startTime);
    }
}

void CompoundObject::StopAnimation(unsigned hash)
{
    for (CompoundObjectAnimationScript* script : mRunningScripts)
    {
        if (script->GetHash() == hash)
        {
            // The script stays in mRunningScripts until its own Update returns false, so the list
            // is not changed while this loop walks it, and IsAnimationRunning can still report the
            // script until then.
            script->Stop();
        }
    }
    if (IsServerWorld() && mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendStopObjectAnimation(nullptr, this, hash);
    }
}

void CompoundObject::StartAnimationByName(const char* name, float startTime)
{
    // The name must hash to the same value as the script's own GetHash. A null name is treated as
    // an empty one.
    StartAnimation(Crc32(name != nullptr ? name : ""), startTime);
}

void CompoundObject::StopAnimationByName(const char* name)
{
    StopAnimation(Crc32(name != nullptr ? name : ""));
}

bool CompoundObject::IsAnimationRunning(const char* name) const
{
    if (name == nullptr)
    {
        return false;
    }
    for (CompoundObjectAnimationScript* script : mRunningScripts)
    {
        // This compares the id text itself, case included, where starting and stopping go by hash.
        if (strcmp(script->GetId(), name) == 0)
        {
            return true;
        }
    }
    return false;
}

bool CompoundObject::CanInteract(Creature* creature)
{
    // Every part has a veto, whether or not it is marked interactive, and an object without parts
    // allows the interaction.
    for (CompoundObjectPart* part : mParts)
    {
        if (!part->CanInteract(creature))
        {
            return false;
        }
    }
    return true;
}
