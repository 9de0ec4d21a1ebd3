/*
 * Builds and frees what a creature is drawn and animated with. LoadCreatureSkeleton fills an empty
 * CreatureModel in a fixed order: the bones, then each base animation with its record through
 * AddAnimation, then the Model instance made from them. LoadBodyPartMesh converts source meshes
 * and textures into files under temporary/ and takes the results from the graphics device, which
 * the part remembers so that its destructor can return them. The destructors free names and
 * records by hand, because the structures hold raw pointers.
 */
#include "creatures/creatureModel.h"

#include "app/application.h"
#include "app/settings.h"
#include "audio/audioSample.h"
#include "creatures/creature.h"
#include "graphics/tangentTriangleList.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/rigging/model.h"
#include "platform/rigging/riggingBaseAnimation.h"
#include "platform/storage/storage.h"
#include "util/exception.h"
#include "util/file.h"
#include "util/log.h"
#include "util/reportOnce.h"
#include "util/string.h"
#include "util/tiger.h"
#include "util/xmlDocument.h"
#include "world/textureMerger.h"

#include <memory>
#include <string>

BodyPart::~BodyPart()
{
    Device3D* device = mDevice;
    // The serial is checked along with the address, since a later device could be allocated where
    // an earlier one stood. A part that never reached the device has a null mDevice and skips the
    // releases.
    if (device != nullptr && Device3D::IsAlive(device, mDeviceSerial))
    {
        if (mMesh != nullptr)
            device->Release(mMesh);
        if (mDiffuse != nullptr)
            device->Release(mDiffuse);
        if (mNormalSpecular != nullptr)
            device->Release(mNormalSpecular);
    }
    delete[] mName;
}

Body::~Body()
{
    // The body owns its parts, so a part must not be listed in two bodies.
    for (BodyPart* part : mParts)
        delete part;
    mParts.FreeBuffer();
    delete[] mId;
}

SoundEntry::~SoundEntry()
{
    delete[] mName;
    // The last release takes the sample out of the audio manager's cache.
    for (AudioSample* sample : mSamples)
        sample->Release();
    mSamples.FreeBuffer();
}

CreatureModel::~CreatureModel()
{
    // The instance was made from this object, so it goes while the base class still stands:
    // BaseModel's destructor runs only after this body.
    delete mModel;
    for (AnimationInfo* info : mAnimations)
    {
        // AnimationInfo has no destructor, so its name is freed here. The id table points at the
        // same records and must not delete them again.
        delete[] info->mName;
        delete info;
    }
    mAnimations.FreeBuffer();
}

// Takes ownership of the record. Its base animation must already be loaded under the same id,
// because the blocking list is filled from GetBaseAnimation at this moment; changing mBlocking
// later does not update that list.
void CreatureModel::AddAnimation(AnimationInfo* info)
{
    mAnimations.Add(info);
    // A record with a negative id is still owned and can be found by name, but not by id.
    if (info->mId < 0)
        return;
    const size_t id = size_t(info->mId);
    // Ids index the table directly, with null in the gaps: id 5 added to an empty table makes six
    // entries, of which 0 to 4 are null.
    if (id >= mAnimationsById.size())
        mAnimationsById.resize(id + 1, nullptr);
    // A second record of an id stays in mAnimations, yet neither its id entry nor its blocking
    // flag takes effect.
    if (mAnimationsById[id] != nullptr)
        return;
    mAnimationsById[id] = info;
    const RiggingBaseAnimation* base = GetBaseAnimation(info->mId);
    if (info->mBlocking && base != nullptr)
        mBlockingBases.push_back(base);
}

AnimationInfo* CreatureModel::FindAnimation(int id) const
{
    // The sign is tested before the cast, as a negative id would turn into a huge index.
    return id >= 0 && size_t(id) < mAnimationsById.size() ? mAnimationsById[size_t(id)] : nullptr;
}

bool CreatureModel::IsBlocking(const RiggingBaseAnimation* base) const
{
    if (base == nullptr)
        return false;
    // Compares addresses alone and reads nothing from the base animations, which keeps the
    // question cheap for a short list.
    for (const RiggingBaseAnimation* blocking : mBlockingBases)
        if (blocking == base)
            return true;
    return false;
}

void CreatureModel::PrefetchLookups() const
{
    // Only the start of the id table is asked for, while the loop below covers the whole blocking
    // list.
    if (!mAnimationsById.empty())
        __builtin_prefetch(mAnimationsById.data());
    // Eight pointers of eight bytes fill one 64-byte cache line, so one hint per eight entries is
    // enough.
    for (size_t i = 0; i < mBlockingBases.size(); i += 8)
        __builtin_prefetch(mBlockingBases.data() + i);
}

AnimationInfo* CreatureModel::FindAnimation(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Searches in the order of adding, so the first of several equal names wins.
    for (AnimationInfo* info : mAnimations)
        if (String::TextEqualsNoCase(info->mName, name))
            return info;
    return nullptr;
}

// Returns false when the file, its single skeleton element or the bones fail, and then mModel is
// not set. An animation that fails is logged and left out, and the load still succeeds.
bool LoadCreatureSkeleton(CreatureModel* model, const char* fileName)
{
    XMLDocument document;
    if (fileName == nullptr || !document.Load(fileName))
        return false;
    XMLNodeList* skeletons = document.GetChildren("skeleton");
    // Exactly one skeleton element is accepted; none or two make the load fail.
    if (skeletons->Length() != 1)
        return false;
    const char* skeletonFile = skeletons->Get(0)->GetAttribute("file");
    if (!model->LoadBaseSkeleton(skeletonFile, false))
    {
        LogError("Failed to load skeleton \"%s\"", skeletonFile);
        return false;
    }
    XMLNodeList* animations = document.GetChildren("animation");
    for (int i = 0; i < animations->Length(); ++i)
    {
        XMLNode* element = animations->Get(i);
        const char* file = element->GetAttribute("file");
        const int id = model->LoadBaseAnimation(file, RIGGING_ANIMATION_SHARED);
        if (id == -1)
        {
            LogError("Failed to load animation \"%s\"", file);
            continue;
        }
        AnimationInfo* info = new AnimationInfo;
        info->mName = StringDuplicate(element->GetAttribute("name"));
        info->mId = id;
        const char* type = element->GetAttribute("type");
        // A type that is neither word leaves both flags false.
        info->mCycle = String::TextEqualsNoCase(type, "Cycle");
        info->mBlocking = String::TextEqualsNoCase(type, "Action");
        // The attribute, when present, overrides the type: an "Action" with isBlocking false does
        // not block, and a "Cycle" with it true does.
        if (element->AttributeExists("isBlocking"))
            info->mBlocking = element->GetAttributeBool("isBlocking");
        RiggingBaseAnimation* base = model->GetBaseAnimation(id);
        info->mDuration = base != nullptr ? base->GetDuration() : 0.0f;
        model->AddAnimation(info);
    }
    // Comes last, so the instance is built from a model that already has its bones and animations.
    model->mModel = new Model(model);
    return true;
}

namespace
{
// The name depends on the source's path and not on its contents, so an edited source keeps its
// cache name and callers must compare file times as well.
String CacheName(const char* source, const char* extension)
{
    String name("temporary/");
    name.Append(HexDigestString(source).GetText());
    name.Append(extension);
    return name;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}
} // namespace

// Returns false only when the mesh cannot be had. A texture that fails is logged and left null,
// and the result is still true.
bool LoadBodyPartMesh(Creature* creature, BodyPart* part, const char* triangleList, const char* shaderDiffuse,
                      const char* shaderNormal, const char* /*shaderTeam*/, const char* shaderSpecular, bool skinned)
{
    // Success with the part untouched, so server code need not treat this as an error.
    if (!creature->IsRunningOnClient())
        return true;
    Device3D* device = gApplication.mDevice;
    const char* id = creature->mId != nullptr ? creature->mId : "";
    if (device == nullptr || IsEmpty(triangleList))
    {
        LogError("Failed to triangleList item or bodyPart for \"%s\", message: %s", id,
                 device == nullptr ? "no graphics device" : "no mesh file");
        return false;
    }

    const String meshName = CacheName(triangleList, ".itlb");
    try
    {
        // A body remade since its conversion is converted again: the cache
        // would otherwise show the old shape for good.
        if (!GetStorage()->Exists(meshName.GetText()) || IsFileOutdated(meshName.GetText(), triangleList, nullptr))
        {
            TriangleList* source = device->GetTriangleList(triangleList);
            if (source == nullptr)
                throw Exception(0, device->GetLastError(), triangleList, "Creature");
            std::unique_ptr<TriangleList> converted(skinned ? ConvertToSkinnedTangentTriangleList(source)
                                                            : ConvertToTangentTriangleList(source));
            // The source goes back before the result is checked, so a conversion that gives null
            // does not keep it held.
            device->Release(source);
            if (!converted)
                throw Exception(0, "the mesh cannot be converted", triangleList, "Creature");
            if (!converted->Save(meshName.GetText()))
                throw Exception(0, "the converted mesh cannot be saved", meshName.GetText(), "Creature");
        }
        part->mSkinned = skinned;
        // The device and its serial are stored before anything is taken, because the destructor
        // needs both to give back the mesh and the textures.
        part->mDevice = device;
        part->mDeviceSerial = device->GetSerial();
        // The mesh is read from the cache file even when it was converted a moment ago, so both
        // routes end with the same kind of mesh held by the device.
        part->mMesh = device->GetTriangleList(meshName.GetText());
        if (part->mMesh == nullptr)
            throw Exception(0, device->GetLastError(), meshName.GetText(), "Creature");
    }
    catch (const Exception& exception)
    {
        LogError("Failed to triangleList item or bodyPart for \"%s\", message: %s", id, exception.GetMessage());
        return false;
    }

    // Without a diffuse path the normal and specular paths are ignored too, and the part keeps
    // null textures.
    if (IsEmpty(shaderDiffuse))
        return true;
    // The merge below needs two inputs, so a missing one is replaced by a stock texture.
    if (IsEmpty(shaderNormal))
        shaderNormal = "system/textures/noNormal.dds";
    if (IsEmpty(shaderSpecular))
        shaderSpecular = "system/textures/black.dds";

    // The merged textures are made again when missing or older than a
    // source. Both sides are game paths: their times are read where the
    // storage finds them, not beside the current folder.
    const String diffuseName = CacheName(shaderDiffuse, ".dds");
    if (IsGeneratedFileStale(diffuseName.GetText(), shaderDiffuse))
        MergeTextureARGB(device, shaderDiffuse, diffuseName.GetText());
    // Both paths go into the name: one normal map used with two specular maps gives two merged
    // files.
    String joined(shaderNormal);
    joined.Append(shaderSpecular);
    const String normalName = CacheName(joined.GetText(), ".dds");
    if (IsGeneratedFileStale(normalName.GetText(), shaderNormal, shaderSpecular))
        MergeTextureRGBAlpha(device, shaderSpecular, shaderNormal, normalName.GetText());

    // The device names the file once; the item or body part it was for is
    // told once as well.
    part->mDiffuse = device->GetTexture(diffuseName.GetText());
    if (part->mDiffuse == nullptr && IsFirstReport((std::string("diffuse of ") + id).c_str()))
        LogError("Failed to load diffuse texture for item or bodyPart for \"%s\", message: %s", id,
                 device->GetLastError());
    // At quality 0 the texture stays null, which matches the drawing code: it binds the second
    // texture only above 0.
    if (gSettings.mShaderQuality > 0)
    {
        part->mNormalSpecular = device->GetTexture(normalName.GetText());
        // The prefix differs from the diffuse report's, so both failures can be told for one id.
        if (part->mNormalSpecular == nullptr && IsFirstReport((std::string("normal of ") + id).c_str()))
            LogError("Failed to load normal texture for item or bodyPart for \"%s\", message: %s", id,
                     device->GetLastError());
    }
    return true;
}
