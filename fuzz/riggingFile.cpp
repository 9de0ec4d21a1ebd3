// Reads arbitrary bytes as a skeleton or an animation file (content can be
// modded) and poses a skeleton with what was read.

#include "platform/rigging/riggingFile.h"
#include "platform/rigging/riggingBaseAnimation.h"
#include "platform/rigging/skeleton.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RiggingSkeletonData skeleton;
    std::string error;
    if (ReadRiggingSkeleton(data, size, &skeleton, &error))
    {
        // Keeps to the order of declaration: skeleton is declared first and so outlives posed,
        // which is built from its address.
        Skeleton posed(&skeleton);
        for (Bone* bone : posed.GetVectorBone())
            posed.SetLocalPose(bone->GetId(), bone->GetTranslation(), bone->GetRotation());
        posed.CalculateState();
        return 0;
    }

    // Reached only when the bytes were refused as a skeleton, so one input exercises one of the
    // two posing paths at most.
    auto animation = std::make_shared<RiggingAnimationData>();
    if (!ReadRiggingAnimation(data, size, animation.get(), &error))
        return 0;
    // Makes one bone per track under the track's own name, so the animation has a matching
    // skeleton whatever names the file holds.
    RiggingSkeletonData bones;
    for (const RiggingTrackData& track : animation->mTracks)
        bones.mBones.push_back({track.mBoneName, -1, Vector3(), Quaternion(0, 0, 0, 1)});
    RiggingBaseAnimation bound(0, "fuzz", animation, &bones);
    Vector3 translation;
    Quaternion rotation;
    // Samples before the start, at it, midway, at the end and far beyond: a duration of 2 gives
    // -1, 0, 1, 2 and 1e9.
    for (unsigned t = 0; t < bound.GetNumTracks(); ++t)
        for (float time : {-1.0f, 0.0f, bound.GetDuration() * 0.5f, bound.GetDuration(), 1e9f})
            bound.Sample(t, time, &translation, &rotation);
    return 0;
}
