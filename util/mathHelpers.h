#pragma once

#include "util/math/matrix.h"
#include "util/math/vector3.h"

#include <cmath>
#include <cstdint>

// Small helpers on floats and 3D vectors used all over the game code.

inline float VectorLength(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

inline float Distance(const Vector3& a, const Vector3& b)
{
    return std::sqrt(DistanceSquared(a, b));
}

// The angle in radians (0 to pi) between two unit vectors. The dot product is
// clamped first, so rounding never makes equal vectors give NaN.
float AngleBetween(const Vector3& a, const Vector3& b);

// The rotation of an object's angles: yaw = angles.y, pitch = angles.x,
// roll = angles.z (roll first, then pitch, then yaw).
Matrix* RotationMatrixFromAngles(Matrix* out, const Vector3& angles);

inline float Max(float a, float b)
{
    return a > b ? a : b;
}

inline float Abs(float value)
{
    return value < 0.0f ? -value : value;
}

// The smaller of high and the larger of value and low (a NaN value gives low).
inline float Clamp(float value, float low, float high)
{
    const float larger = value > low ? value : low;
    return high < larger ? high : larger;
}

inline float Saturate(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}

// Easing curves in the usual convention: t is the time since the start, d the
// duration, b the start value and c the total change, so a curve gives b at
// t = 0 and b + c at t = d. Effects take them by address as
// float (*)(float t, float b, float c, float d).
class Ease
{
public:
    // Quartic ease-out: fast at first, slowing down towards the end. A
    // duration of 0 or less means the change has already happened: b + c.
    static float QuartOut(float t, float b, float c, float d);
};

// The whole part of value in [0, maximum], for packing floats into wire and
// file integers: below 0 and not-a-number give 0, at or above maximum gives
// maximum (a whole number below 2^32).
inline uint32_t ClampToUnsigned(float value, float maximum)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= maximum)
        return uint32_t(maximum);
    return uint32_t(value);
}
