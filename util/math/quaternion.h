#pragma once

#include "util/math/vector3.h"

// A rotation quaternion x, y, z (the vector part) and w. Plain data:
// 16 bytes in that order (particle nodes and recordings store it as is).
struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Quaternion() = default;
    Quaternion(float valueX, float valueY, float valueZ, float valueW) : x(valueX), y(valueY), z(valueZ), w(valueW) {}
    explicit Quaternion(const float* values) : x(values[0]), y(values[1]), z(values[2]), w(values[3]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Quaternion& operator+=(const Quaternion& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }
    Quaternion& operator-=(const Quaternion& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
        return *this;
    }
    // this followed by q (QuaternionMultiply order).
    Quaternion& operator*=(const Quaternion& q);
    Quaternion& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    Quaternion& operator/=(float f) { return *this *= 1.0f / f; }

    Quaternion operator+() const { return *this; }
    Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
    Quaternion operator+(const Quaternion& q) const { return Quaternion(x + q.x, y + q.y, z + q.z, w + q.w); }
    Quaternion operator-(const Quaternion& q) const { return Quaternion(x - q.x, y - q.y, z - q.z, w - q.w); }
    // this followed by q (QuaternionMultiply order).
    Quaternion operator*(const Quaternion& q) const;
    Quaternion operator*(float f) const { return Quaternion(x * f, y * f, z * f, w * f); }
    Quaternion operator/(float f) const { return *this * (1.0f / f); }
    friend Quaternion operator*(float f, const Quaternion& q) { return q * f; }

    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};
static_assert(sizeof(Quaternion) == 16, "Quaternion is four packed floats");

struct Matrix;

inline Quaternion* QuaternionIdentity(Quaternion* out)
{
    out->x = out->y = out->z = 0.0f;
    out->w = 1.0f;
    return out;
}

inline bool QuaternionIsIdentity(const Quaternion* q)
{
    return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}

inline float QuaternionDot(const Quaternion* a, const Quaternion* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

inline float QuaternionLengthSq(const Quaternion* q)
{
    return QuaternionDot(q, q);
}

inline float QuaternionLength(const Quaternion* q)
{
    return std::sqrt(QuaternionDot(q, q));
}

inline Quaternion* QuaternionConjugate(Quaternion* out, const Quaternion* q)
{
    out->x = -q->x;
    out->y = -q->y;
    out->z = -q->z;
    out->w = q->w;
    return out;
}

// A zero quaternion normalises to zero rather than to NaNs.
Quaternion* QuaternionNormalize(Quaternion* out, const Quaternion* q);
// The conjugate over the squared length; a zero quaternion gives zero.
Quaternion* QuaternionInverse(Quaternion* out, const Quaternion* q);
// The rotation q1 followed by the rotation q2. out may be q1 or q2.
Quaternion* QuaternionMultiply(Quaternion* out, const Quaternion* q1, const Quaternion* q2);
// Rotation by angle radians about axis (normalised here; a zero axis gives
// the identity).
Quaternion* QuaternionRotationAxis(Quaternion* out, const Vector3* axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
Quaternion* QuaternionRotationYawPitchRoll(Quaternion* out, float yaw, float pitch, float roll);
// The rotation part of m (which must be a pure rotation for an exact result).
Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix* m);
// Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc.
Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* q1, const Quaternion* q2, float t);
// The axis (the vector part, not normalised) and the angle 2 acos(w) in radians.
void QuaternionToAxisAngle(const Quaternion* q, Vector3* axis, float* angle);
