#pragma once

#include <cmath>

// A three-component float vector: positions, directions, sizes, angles.
// Plain data: 12 bytes, x, y, z (record layouts and wire formats rely on it).
// y is up; the conventions are row vectors and a left-handed frame.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float valueX, float valueY, float valueZ) : x(valueX), y(valueY), z(valueZ) {}
    explicit Vector3(const float* values) : x(values[0]), y(values[1]), z(values[2]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Vector3& operator+=(const Vector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    Vector3& operator/=(float f)
    {
        const float inverse = 1.0f / f;
        x *= inverse;
        y *= inverse;
        z *= inverse;
        return *this;
    }

    Vector3 operator+() const { return *this; }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator*(float f) const { return Vector3(x * f, y * f, z * f); }
    Vector3 operator/(float f) const
    {
        const float inverse = 1.0f / f;
        return Vector3(x * inverse, y * inverse, z * inverse);
    }
    friend Vector3 operator*(float f, const Vector3& v) { return Vector3(f * v.x, f * v.y, f * v.z); }

    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }

    // out = a x b. out may be a or b.
    static Vector3* Cross(Vector3* out, const Vector3& a, const Vector3& b)
    {
        const Vector3 result(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        *out = result;
        return out;
    }

    // Takes a third of amount off every component; components that would go
    // below zero stop at zero (damage split evenly over three parts).
    void SubtractEvenly(float amount)
    {
        const float third = amount * 0.33333334f;
        x -= third;
        y -= third;
        z -= third;
        if (x < 0.0f)
            x = 0.0f;
        if (y < 0.0f)
            y = 0.0f;
        if (z < 0.0f)
            z = 0.0f;
    }
};
static_assert(sizeof(Vector3) == 12, "Vector3 is three packed floats");

inline float Vec3Dot(const Vector3* a, const Vector3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

inline float Vec3LengthSq(const Vector3* v)
{
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

inline float Vec3Length(const Vector3* v)
{
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

// out may be a or b.
inline Vector3* Vec3Cross(Vector3* out, const Vector3* a, const Vector3* b)
{
    return Vector3::Cross(out, *a, *b);
}

// A zero vector normalises to zero rather than to NaNs.
inline Vector3* Vec3Normalize(Vector3* out, const Vector3* v)
{
    const float length = Vec3Length(v);
    if (length == 0.0f)
    {
        out->x = out->y = out->z = 0.0f;
        return out;
    }
    out->x = v->x / length;
    out->y = v->y / length;
    out->z = v->z / length;
    return out;
}

inline Vector3* Vec3Add(Vector3* out, const Vector3* a, const Vector3* b)
{
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
    return out;
}

inline Vector3* Vec3Subtract(Vector3* out, const Vector3* a, const Vector3* b)
{
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    return out;
}

inline Vector3* Vec3Scale(Vector3* out, const Vector3* v, float s)
{
    out->x = v->x * s;
    out->y = v->y * s;
    out->z = v->z * s;
    return out;
}

// out = a + s (b - a).
inline Vector3* Vec3Lerp(Vector3* out, const Vector3* a, const Vector3* b, float s)
{
    out->x = a->x + s * (b->x - a->x);
    out->y = a->y + s * (b->y - a->y);
    out->z = a->z + s * (b->z - a->z);
    return out;
}

// Component-wise minimum and maximum (box bounds).
inline Vector3* Vec3Minimize(Vector3* out, const Vector3* a, const Vector3* b)
{
    out->x = a->x < b->x ? a->x : b->x;
    out->y = a->y < b->y ? a->y : b->y;
    out->z = a->z < b->z ? a->z : b->z;
    return out;
}

inline Vector3* Vec3Maximize(Vector3* out, const Vector3* a, const Vector3* b)
{
    out->x = a->x > b->x ? a->x : b->x;
    out->y = a->y > b->y ? a->y : b->y;
    out->z = a->z > b->z ? a->z : b->z;
    return out;
}
