#pragma once

#include "util/math/quaternion.h"

#include <memory>
#include <string>
#include <vector>

struct RiggingAnimationData;
struct RiggingSkeletonData;

// An animation file bound to the skeleton of one base model: each track
// drives the bone of its name (tracks for bones the skeleton lacks are
// ignored).
class RiggingBaseAnimation
{
public:
    RiggingBaseAnimation(int id, const char* fileName, std::shared_ptr<const RiggingAnimationData> data,
                         const RiggingSkeletonData* skeleton);

    int GetId() const { return mId; }
    const char* GetFileName() const { return mFileName.c_str(); }
    // Seconds at speed 1.
    float GetDuration() const;

    unsigned GetNumTracks() const { return static_cast<unsigned>(mTrackBones.size()); }
    // The bone a track drives, or -1.
    int GetTrackBone(unsigned track) const { return mTrackBones[track]; }
    // The pose a track gives at a time (clamped to the first and last keys;
    // between keys translations are linear and rotations spherical).
    void Sample(unsigned track, float time, Vector3* translation, Quaternion* rotation) const;

private:
    int mId;
    std::string mFileName;
    std::shared_ptr<const RiggingAnimationData> mData;
    std::vector<int> mTrackBones;
};
