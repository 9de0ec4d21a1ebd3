/*
 * Two-component float arithmetic in two styles: operators that work on values, and Vec2 functions
 * that read through pointers, write to out and return it so that calls can be nested. In the
 * functions that write a vector, out may be one of the inputs, because no component is read after
 * it has been overwritten. Nothing here checks pointers for null.
 */
#pragma once

#include <cmath>

// A two-component float vector (texture coordinates, screen positions,
// shader constants). Plain data: 8 bytes, x then y.
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float valueX, float valueY) : x(valueX), y(valueY) {}
    explicit Vector2(const float* values) : x(values[0]), y(values[1]) {}

    // Lets a vector be passed as a float array or indexed as v[0] and v[1], which relies on y
    // following x directly in memory.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Vector2& operator+=(const Vector2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2& operator*=(float f)
    {
        x *= f;
        y *= f;
        return *this;
    }
    Vector2& operator/=(float f)
    {
        // One division serves both components, so the last bit can differ from dividing each one.
        // A zero f is not caught.
        const float inverse = 1.0f / f;
        x *= inverse;
        y *= inverse;
        return *this;
    }

    Vector2 operator+() const { return *this; }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator*(float f) const { return Vector2(x * f, y * f); }
    Vector2 operator/(float f) const
    {
        const float inverse = 1.0f / f;
        return Vector2(x * inverse, y * inverse);
    }
    friend Vector2 operator*(float f, const Vector2& v) { return Vector2(f * v.x, f * v.y); }

    // Exact comparison without a tolerance: values that differ only by rounding are unequal.
    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
};
static_assert(sizeof(Vector2) == 8, "Vector2 is two packed floats");

inline float Vec2Dot(const Vector2* a, const Vector2* b)
{
    return a->x * b->x + a->y * b->y;
}

inline float Vec2LengthSq(const Vector2* v)
{
    // Saves the square root when lengths are only compared: (3, 4) gives 25.
    return v->x * v->x + v->y * v->y;
}

inline float Vec2Length(const Vector2* v)
{
    return std::sqrt(v->x * v->x + v->y * v->y);
}

// A zero vector normalises to zero rather than to NaNs.
inline Vector2* Vec2Normalize(Vector2* out, const Vector2* v)
{
    const float length = Vec2Length(v);
    // Catches components so small that their squares underflow to zero, as well as a true zero
    // vector.
    if (length == 0.0f)
    {
        out->x = out->y = 0.0f;
        return out;
    }
    out->x = v->x / length;
    out->y = v->y / length;
    return out;
}

inline Vector2* Vec2Add(Vector2* out, const Vector2* a, const Vector2* b)
{
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    return out;
}

inline Vector2* Vec2Subtract(Vector2* out, const Vector2* a, const Vector2* b)
{
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    return out;
}

inline Vector2* Vec2Scale(Vector2* out, const Vector2* v, float s)
{
    out->x = v->x * s;
    out->y = v->y * s;
    return out;
}

inline Vector2* Vec2Lerp(Vector2* out, const Vector2* a, const Vector2* b, float s)
{
    // s is not clamped: from 2 to 10, s = 0.25 gives 4 and s = 1.5 runs on to 14.
    out->x = a->x + s * (b->x - a->x);
    out->y = a->y + s * (b->y - a->y);
    return out;
}
