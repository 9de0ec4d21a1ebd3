/*
 * Maintains a sphere in the world that can show an object and hand a named effect to the creatures
 * inside it. Update loads the object on its first run with a world, then, for areas with a
 * lifetime, counts down and periodically renews the effect on whoever is inside. Creatures that
 * leave are not tracked: their effect simply runs out once it is no longer renewed. The area owns
 * its visual object and takes it out of the world when it is destroyed.
 */
#include "creatures/effectArea.h"

#include "creatures/creature.h"
#include "creatures/effect.h"
#include "skills/skillFactories.h"
#include "util/log.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/liveCounts.h"
#include "world/world.h"

// The team, effect and object names are copied and freed by the destructor. kindName is kept as
// the pointer given, so its text must outlive the area.
EffectArea::EffectArea(World* world, const char* kindName, float x, float y, float z, float radius, float value,
                       const char* teamName, const char* effectName, const char* objectFile, float rotation)
    : WorldObject(world), mKindName(kindName), mTeamName(teamName != nullptr ? StringDuplicate(teamName) : nullptr),
      mEffectName(effectName != nullptr ? StringDuplicate(effectName) : nullptr),
      mObjectFile(objectFile != nullptr ? StringDuplicate(objectFile) : nullptr), mVisualObject(nullptr),
      mRadius(radius), mCentre(x, y, z), mValue(value), mLifetime(-1.0f), mRefreshCountdown(0.0f), mRotation(rotation)
{
    mWorldId.SetType(WorldId::EFFECT_AREA);
    UpdateBounds();
    ++gLiveEffectAreas;
}

EffectArea::~EffectArea()
{
    delete[] mTeamName;
    delete[] mEffectName;
    delete[] mObjectFile;
    if (mVisualObject != nullptr)
    {
        // Removing an object added at run time from a server world tells
        // the clients to destroy it; an object the world already let go
        // was announced then.
        World* world = mVisualObject->mWorld;
        if (world != nullptr && mVisualObject->mInWorld)
        {
            world->RemoveObject(mVisualObject);
        }
        mVisualObject->Release();
        mVisualObject = nullptr;
    }
    --gLiveEffectAreas;
}

void EffectArea::UpdateBounds()
{
    const Vector3 half(mRadius, mRadius, mRadius);
    // The box is the cube around the sphere, and has to be recomputed whenever the centre or
    // radius changes.
    mBoundingBox = BoundingBox(mCentre - half, mCentre + half);
}

void EffectArea::SetPosition(float x, float y, float z)
{
    mCentre = Vector3(x, y, z);
    UpdateBounds();
    // Patches are refreshed only for an area that already lies in some, and after the bounds have
    // moved.
    if (mWorld != nullptr && !mPatches.IsEmpty())
    {
        mWorld->UpdateObjectPatches(this);
    }
}

bool EffectArea::Update(float dt)
{
    // The visual object doubles as the marker that loading is done, so this runs once per area.
    if (mObjectFile != nullptr && mVisualObject == nullptr && mWorld != nullptr)
    {
        auto* object = new CompoundObject(mWorld);
        if (!object->LoadFile(mObjectFile))
        {
            // Tried once: an object file that does not load shows nothing.
            LogWarning("Effect area \"%s\" could not load its object \"%s\"", mKindName != nullptr ? mKindName : "",
                       mObjectFile);
            object->Release();
            delete[] mObjectFile;
            mObjectFile = nullptr;
        }
        else
        {
            // It keeps the given height instead of following the ground.
            object->mPositionLocked = true;
            object->mRotation.y = mRotation;
            object->SetPosition(mCentre.x, mCentre.y, mCentre.z);
            mVisualObject = object;
            mWorld->AddObject(object);
        }
    }

    // Exactly -1 means without end. Such an area returns before the refresh, so it shows its
    // object but hands out no effects here.
    if (mLifetime == -1.0f)
    {
        return true;
    }

    mRefreshCountdown -= dt;
    mLifetime -= dt;
    // The countdown starts at 0, so the first timed update with a positive dt already hands out
    // effects.
    if (mRefreshCountdown < 0.0f)
    {
        mRefreshCountdown = kRefreshInterval;
        if (mEffectName != nullptr && mWorld != nullptr)
        {
            // The result list is the world's own and is refilled by the next
            // query: take a copy before handing out effects, which may ask
            // the world again.
            Array<Creature*> inside;
            for (Creature* creature : mWorld->GetCreaturesInRange(Sphere(mCentre, mRadius), nullptr))
            {
                inside.Add(creature);
            }
            for (Creature* creature : inside)
            {
                if (!creature->IsAlive() || creature->mInanimate)
                {
                    continue;
                }
                // A creature that already has the effect gets its clock restarted instead of a
                // second copy, whoever gave it the first one.
                Effect* existing = creature->GetEffect(mEffectName, nullptr);
                if (existing != nullptr)
                {
                    existing->mElapsed = 0.0f;
                    existing->mPreviousElapsed = 0.0f;
                    continue;
                }
                Effect* effect = CreateEffect(mEffectName, creature);
                if (effect == nullptr)
                {
                    continue;
                }
                // Set before the effect is added, since a new Effect has duration -1 and would
                // never run out.
                effect->mDuration = kEffectDuration;
                effect->mEndsOnDeath = true;
                effect->mTimed = true;
                creature->AddEffect(effect);
                // Gives up the creation reference; from here the creature keeps the effect alive.
                effect->Release();
            }
            inside.FreeBuffer();
        }
    }
    // A lifetime of exactly 0 still counts as running: 1 second in steps of 0.5 goes 0.5, 0, -0.5
    // and ends on the third update.
    return !(mLifetime < 0.0f);
}
