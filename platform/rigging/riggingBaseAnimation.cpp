/*
 * Matches animation tracks to bones by name once, at construction, then samples a track's keys by
 * binary search. The keys are shared and read-only; only the track-to-bone table belongs to this
 * object.
 */
#include "platform/rigging/riggingBaseAnimation.h"

#include "platform/rigging/riggingFile.h"

#include <algorithm>

RiggingBaseAnimation::RiggingBaseAnimation(int id, const char* fileName,
                                           std::shared_ptr<const RiggingAnimationData> data,
                                           const RiggingSkeletonData* skeleton)
    : mId(id), mFileName(fileName ? fileName : ""), mData(std::move(data))
{
    for (const RiggingTrackData& track : mData->mTracks)
    {
        // Stays -1 without a skeleton or a matching bone, so mTrackBones keeps one entry for each
        // track.
        int bone = -1;
        if (skeleton)
            for (size_t i = 0; i < skeleton->mBones.size() && bone < 0; ++i)
                if (skeleton->mBones[i].mName == track.mBoneName)
                    bone = static_cast<int>(i);
        mTrackBones.push_back(bone);
    }
}

float RiggingBaseAnimation::GetDuration() const
{
    return mData->mDuration;
}

void RiggingBaseAnimation::Sample(unsigned track, float time, Vector3* translation, Quaternion* rotation) const
{
    // Never empty for data read from a file, since ReadRiggingAnimation refuses a track without
    // keys; front() and back() rely on it.
    const std::vector<RiggingKey>& keys = mData->mTracks[track].mKeys;
    // The first key later than the time.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const RiggingKey& key) { return t < key.mTime; });
    if (next == keys.begin())
    {
        *translation = keys.front().mTranslation;
        *rotation = keys.front().mRotation;
        return;
    }
    if (next == keys.end())
    {
        *translation = keys.back().mTranslation;
        *rotation = keys.back().mRotation;
        return;
    }
    const RiggingKey& a = *(next - 1);
    const RiggingKey& b = *next;
    const float span = b.mTime - a.mTime;
    // Keys at 1.0 and 3.0 sampled at 1.5 give s = 0.25. Where keys share a time, the search has
    // passed them all, so a is the last of them.
    const float s = span > 0.0f ? (time - a.mTime) / span : 1.0f;
    Vec3Lerp(translation, &a.mTranslation, &b.mTranslation, s);
    QuaternionSlerp(rotation, &a.mRotation, &b.mRotation, s);
}
