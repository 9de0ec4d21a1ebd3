/*
 * Turns descriptions of bone poses into keyed tracks and saves finished rigging bytes to disk.
 * Sampled asks the caller's function for the pose at each key, and that function can draw its
 * eased values from Keyframes, while Swing works out its one angle itself. Both start from the
 * bone's rest translation, so a key holds a full translation and not a difference from rest.
 */
#include "tools/content/riggingBuilders.h"

#include "platform/rigging/riggingFile.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace RiggingBuilders
{
Quaternion Turn(float x, float y, float z, float degrees)
{
    Quaternion q;
    Vector3 axis(x, y, z);
    QuaternionRotationAxis(&q, &axis, degrees * kPi / 180.0f);
    return q;
}

Quaternion TurnDegrees(const Vector3& degrees)
{
    Quaternion q;
    QuaternionRotationYawPitchRoll(&q, degrees.y * kPi / 180.0f, degrees.x * kPi / 180.0f, degrees.z * kPi / 180.0f);
    return q;
}

Vector3 RestTranslation(const RiggingSkeletonData& s, const char* bone)
{
    for (const RiggingBoneData& b : s.mBones)
        if (b.mName == bone)
            return b.mTranslation;
    return Vector3(0, 0, 0);
}

float Keyframes(const std::vector<std::pair<float, float>>& points, float f)
{
    if (points.empty())
        return 0;
    if (f <= points.front().first)
        return points.front().second;
    // The points must be sorted by time, as the first one at or after f ends the span. With (0,
    // 0), (0.5, 10), (1, 0) and f 0.25, t is 0.5 and the result is 5.
    for (size_t i = 1; i < points.size(); ++i)
        if (f <= points[i].first)
        {
            const float span = points[i].first - points[i - 1].first;
            const float t = span > 0 ? (f - points[i - 1].first) / span : 1;
            return points[i - 1].second + (points[i].second - points[i - 1].second) * EaseInOut(t);
        }
    return points.back().second;
}

RiggingTrackData Sampled(const RiggingSkeletonData& s, const char* bone, float duration, int keys,
                         const std::function<BonePose(float)>& pose)
{
    RiggingTrackData track;
    track.mBoneName = bone;
    const Vector3 rest = RestTranslation(s, bone);
    for (int k = 0; k < keys; ++k)
    {
        // A single key takes the pose at 0, which also avoids dividing by zero.
        const float f = keys > 1 ? static_cast<float>(k) / static_cast<float>(keys - 1) : 0.0f;
        const BonePose p = pose(f);
        RiggingKey key;
        key.mTime = f * duration;
        key.mTranslation = rest + p.mOffset;
        key.mRotation = TurnDegrees(p.mDegrees);
        track.mKeys.push_back(key);
    }
    return track;
}

RiggingTrackData Swing(const RiggingSkeletonData& s, const char* bone, Vector3 axis, float from, float to,
                       float duration, int keys, bool loop)
{
    RiggingTrackData track;
    track.mBoneName = bone;
    const Vector3 rest = RestTranslation(s, bone);
    for (int k = 0; k < keys; ++k)
    {
        // Needs two keys or more, since the step is divided by keys - 1.
        const float f = static_cast<float>(k) / static_cast<float>(keys - 1);
        // The cosine form goes 0, 1, 0 over the clip: from -20 to 20 in five keys gives -20, 0,
        // 20, 0, -20. An even number of keys steps over the far angle.
        const float s01 = loop ? 0.5f - 0.5f * std::cos(2.0f * kPi * f) : f;
        RiggingKey key;
        key.mTime = f * duration;
        key.mTranslation = rest;
        key.mRotation = Turn(axis.x, axis.y, axis.z, from + (to - from) * s01);
        track.mKeys.push_back(key);
    }
    return track;
}

bool WriteRigging(const std::string& folder, const char* name, const std::vector<unsigned char>& bytes,
                  const char* tool)
{
    const std::string path = folder + "/" + name;
    if (!SaveRiggingFile(path.c_str(), bytes))
    {
        std::fprintf(stderr, "%s: could not write %s\n", tool, path.c_str());
        return false;
    }
    return true;
}
} // namespace RiggingBuilders
