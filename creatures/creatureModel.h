#pragma once

#include "platform/rigging/baseModel.h"
#include "util/array.h"

#include <cstdint>
#include <vector>

class AudioSample;
class Bone;
class Creature;
class Device3D;
class Model;
class RiggingBaseAnimation;
class Texture;
class TriangleList;

// One drawable piece of a body: a mesh that follows one bone (rigid) or the
// whole skeleton (skinned), with its cached textures. Destroying it gives the
// mesh and textures back to the device they came from, while that device
// lives: a device that has gone freed them itself, and a newer one never
// held them.
class BodyPart
{
public:
    BodyPart() = default;
    ~BodyPart();
    BodyPart(const BodyPart&) = delete;
    BodyPart& operator=(const BodyPart&) = delete;

    char* mName = nullptr;
    TriangleList* mMesh = nullptr;
    Bone* mBone = nullptr;
    Texture* mDiffuse = nullptr;
    Texture* mNormalSpecular = nullptr;
    bool mAttachedItem = false;
    bool mSkinned = false;
    // The device the mesh and textures were taken from.
    Device3D* mDevice = nullptr;
    uint64_t mDeviceSerial = 0;
};

// A look of the creature; SetTeam picks the body whose id names the team.
class Body
{
public:
    Body() = default;
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    char* mId = nullptr;
    // Drawn in this order.
    Array<BodyPart*> mParts;
};

// Interchangeable samples of one sound name.
class SoundEntry
{
public:
    SoundEntry() = default;
    // A sample whose last holder is this entry leaves the audio manager's
    // cache (and its byte total) before it is released.
    ~SoundEntry();
    SoundEntry(const SoundEntry&) = delete;
    SoundEntry& operator=(const SoundEntry&) = delete;

    char* mName = nullptr;
    Array<AudioSample*> mSamples;
    int mLastIndex = 0;
    bool mFromCommonMap = false;
};

struct AnimationInfo
{
    char* mName = nullptr;
    int mId = -1;
    bool mCycle = false;
    float mDuration = 0.0f;
    // Locks the creature's movement while it plays.
    bool mBlocking = false;
};

// The skeleton with its animations and the animated instance made of them.
class CreatureModel : public BaseModel
{
public:
    CreatureModel() = default;
    ~CreatureModel() override;

    Model* mModel = nullptr;
    // The skinning matrices of the pose as the programs read them (four
    // registers a bone, in the skeleton's order), and the frame of the
    // renderer they were worked out for (0: none kept). The passes of one
    // frame draw one pose, so they share them.
    std::vector<float> mBonePalette;
    uint64_t mBonePaletteFrame = 0;
    // One per animation of the skeleton file, in file order (owned).
    Array<AnimationInfo*> mAnimations;

    // Appends an animation and files it under its id.
    void AddAnimation(AnimationInfo* info);
    // Null for an unknown id; the first added of an id wins.
    AnimationInfo* FindAnimation(int id) const;
    // Whether the animation of this model's that the base animation plays is
    // one that blocks (false for null).
    bool IsBlocking(const RiggingBaseAnimation* base) const;
    // Asks the caches for the tables the two above read.
    void PrefetchLookups() const;
    // Names compared without regard to case; null when none matches.
    AnimationInfo* FindAnimation(const char* name) const;

private:
    // The animations by id: every playing animation of every creature asks
    // whether it blocks on every tick, and a search through the records
    // would read one block per animation.
    std::vector<AnimationInfo*> mAnimationsById;
    // The base animations of the blocking ones, so that the question needs
    // neither the base animation's nor the record's block.
    std::vector<const RiggingBaseAnimation*> mBlockingBases;
};

// Reads a skeleton file (a "skeleton" element naming the bone file and
// "animation" elements) into an empty model and makes its instance.
bool LoadCreatureSkeleton(CreatureModel* model, const char* fileName);

// Fills a part's mesh, textures and skinned flag from the converted and
// merged files cached in temporary/, making them first when they are missing
// or older than their sources. A server creature loads nothing.
bool LoadBodyPartMesh(Creature* creature, BodyPart* part, const char* triangleList, const char* shaderDiffuse,
                      const char* shaderNormal, const char* shaderTeam, const char* shaderSpecular, bool skinned);
