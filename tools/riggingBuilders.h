#pragma once

// Builders of skeletons and animation tracks shared by the rigging tools
// (makeRigging, makeBeasts): bone turns, keyed tracks sampled from a pose
// function, easing, and writing the files.

#include "platform/rigging/riggingFile.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace RiggingBuilders
{
constexpr float kPi = 3.14159265f;

inline Quaternion Turn(float x, float y, float z, float degrees)
{
    Quaternion q;
    Vector3 axis(x, y, z);
    QuaternionRotationAxis(&q, &axis, degrees * kPi / 180.0f);
    return q;
}

// A turn given as angles in degrees about the bone's x (pitch: nose down for
// a positive angle on a bone pointing along +z), y (yaw) and z (roll) axes.
inline Quaternion TurnDegrees(const Vector3& degrees)
{
    Quaternion q;
    QuaternionRotationYawPitchRoll(&q, degrees.y * kPi / 180.0f, degrees.x * kPi / 180.0f, degrees.z * kPi / 180.0f);
    return q;
}

// The rest translation of a bone of the skeleton (zero when it has none of
// that name).
inline Vector3 RestTranslation(const RiggingSkeletonData& s, const char* bone)
{
    for (const RiggingBoneData& b : s.mBones)
        if (b.mName == bone)
            return b.mTranslation;
    return Vector3(0, 0, 0);
}

// Smooth in and out between 0 and 1.
inline float EaseInOut(float t)
{
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// Sharp start, soft landing.
inline float EaseOut(float t)
{
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return 1 - (1 - t) * (1 - t);
}

// Soft start, sharp end.
inline float EaseIn(float t)
{
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t;
}

// A value that moves through the given (time, value) points in order,
// easing in and out between each two; times are fractions 0..1 of the clip.
inline float Keyframes(const std::vector<std::pair<float, float>>& points, float f)
{
    if (points.empty())
        return 0;
    if (f <= points.front().first)
        return points.front().second;
    for (size_t i = 1; i < points.size(); ++i)
        if (f <= points[i].first)
        {
            const float span = points[i].first - points[i - 1].first;
            const float t = span > 0 ? (f - points[i - 1].first) / span : 1;
            return points[i - 1].second + (points[i].second - points[i - 1].second) * EaseInOut(t);
        }
    return points.back().second;
}

// The pose of one bone at a moment: turn in degrees (see TurnDegrees) and a
// move away from the rest translation.
struct BonePose
{
    Vector3 mDegrees = Vector3(0, 0, 0);
    Vector3 mOffset = Vector3(0, 0, 0);
};

// A track of keys evenly spaced over the duration, each taken from the pose
// function at its fraction 0..1 of the clip.
inline RiggingTrackData Sampled(const RiggingSkeletonData& s, const char* bone, float duration, int keys,
                                const std::function<BonePose(float)>& pose)
{
    RiggingTrackData track;
    track.mBoneName = bone;
    const Vector3 rest = RestTranslation(s, bone);
    for (int k = 0; k < keys; ++k)
    {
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

// A track that swings a bone about an axis between two angles over the
// duration, in the given number of keys; a looping swing goes there and back
// (starting and ending alike), another goes once from one angle to the other.
inline RiggingTrackData Swing(const RiggingSkeletonData& s, const char* bone, Vector3 axis, float from, float to,
                              float duration, int keys, bool loop)
{
    RiggingTrackData track;
    track.mBoneName = bone;
    const Vector3 rest = RestTranslation(s, bone);
    for (int k = 0; k < keys; ++k)
    {
        const float f = static_cast<float>(k) / static_cast<float>(keys - 1);
        const float s01 = loop ? 0.5f - 0.5f * std::cos(2.0f * kPi * f) : f;
        RiggingKey key;
        key.mTime = f * duration;
        key.mTranslation = rest;
        key.mRotation = Turn(axis.x, axis.y, axis.z, from + (to - from) * s01);
        track.mKeys.push_back(key);
    }
    return track;
}

// Writes the bytes to folder/name, telling the tool's name on failure.
inline bool WriteRigging(const std::string& folder, const char* name, const std::vector<unsigned char>& bytes,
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
