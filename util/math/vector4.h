/*
 * Gives four-component float arithmetic in two styles: operators on the struct and Vec4 functions
 * that take pointers. The operators treat w as an ordinary fourth number, so nothing here divides
 * by it. Vec4Normalize gets its length from Vec4Length, which in turn takes the root of Vec4Dot.
 */
#pragma once

#include "util/math/vector3.h"

#include <cmath>

// A four-component float vector (homogeneous points, shader constants).
// Plain data: 16 bytes, x, y, z, w.
struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    Vector4(float valueX, float valueY, float valueZ, float valueW) : x(valueX), y(valueY), z(valueZ), w(valueW) {}
    Vector4(const Vector3& v, float valueW) : x(v.x), y(v.y), z(v.z), w(valueW) {}
    explicit Vector4(const float* values) : x(values[0]), y(values[1]), z(values[2]), w(values[3]) {}

    // Handing out &x as an array of four floats relies on the packed layout asserted below.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Vector4& operator+=(const Vector4& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    Vector4& operator-=(const Vector4& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    Vector4& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    Vector4& operator/=(float f)
    {
        // One division and four multiplications, so the last bit can differ from dividing each
        // component.
        const float inverse = 1.0f / f;
        return *this *= inverse;
    }

    Vector4 operator+() const { return *this; }
    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    Vector4 operator+(const Vector4& v) const { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector4 operator-(const Vector4& v) const { return Vector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vector4 operator*(float f) const { return Vector4(x * f, y * f, z * f, w * f); }
    Vector4 operator/(float f) const
    {
        const float inverse = 1.0f / f;
        return *this * inverse;
    }
    friend Vector4 operator*(float f, const Vector4& v) { return v * f; }

    // An exact comparison: rounding differences count, and a NaN component makes a vector unequal
    // to itself.
    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4& v) const { return !(*this == v); }
};
static_assert(sizeof(Vector4) == 16, "Vector4 is four packed floats");

inline float Vec4Dot(const Vector4* a, const Vector4* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

inline float Vec4LengthSq(const Vector4* v)
{
    return Vec4Dot(v, v);
}

inline float Vec4Length(const Vector4* v)
{
    return std::sqrt(Vec4Dot(v, v));
}

// A zero vector normalises to zero rather than to NaNs.
inline Vector4* Vec4Normalize(Vector4* out, const Vector4* v)
{
    const float length = Vec4Length(v);
    if (length == 0.0f)
    {
        *out = Vector4();
        return out;
    }
    // The length is already known and each component is read before it is written, so out may be v
    // itself: (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8).
    out->x = v->x / length;
    out->y = v->y / length;
    out->z = v->z / length;
    out->w = v->w / length;
    return out;
}
