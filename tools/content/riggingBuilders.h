#pragma once

// Builders of skeletons and animation tracks shared by the rigging tools
// (makeRigging, makeBeasts): bone turns, keyed tracks sampled from a pose
// function, easing, and writing the files.

#include "platform/rigging/riggingFile.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace RiggingBuilders
{
constexpr float kPi = 3.14159265f;

Quaternion Turn(float x, float y, float z, float degrees);

// A turn given as angles in degrees about the bone's x (pitch: nose down for
// a positive angle on a bone pointing along +z), y (yaw) and z (roll) axes.
Quaternion TurnDegrees(const Vector3& degrees);

// The rest translation of a bone of the skeleton (zero when it has none of
// that name).
Vector3 RestTranslation(const RiggingSkeletonData& s, const char* bone);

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
float Keyframes(const std::vector<std::pair<float, float>>& points, float f);

// The pose of one bone at a moment: turn in degrees (see TurnDegrees) and a
// move away from the rest translation.
struct BonePose
{
    Vector3 mDegrees = Vector3(0, 0, 0);
    Vector3 mOffset = Vector3(0, 0, 0);
};

// A track of keys evenly spaced over the duration, each taken from the pose
// function at its fraction 0..1 of the clip.
RiggingTrackData Sampled(const RiggingSkeletonData& s, const char* bone, float duration, int keys,
                         const std::function<BonePose(float)>& pose);

// A track that swings a bone about an axis between two angles over the
// duration, in the given number of keys; a looping swing goes there and back
// (starting and ending alike), another goes once from one angle to the other.
RiggingTrackData Swing(const RiggingSkeletonData& s, const char* bone, Vector3 axis, float from, float to,
                       float duration, int keys, bool loop);

// Writes the bytes to folder/name, telling the tool's name on failure.
bool WriteRigging(const std::string& folder, const char* name, const std::vector<unsigned char>& bytes,
                  const char* tool);
} // namespace RiggingBuilders
