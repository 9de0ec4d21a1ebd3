#pragma once

#include "util/math/vector3.h"
#include "util/math/vector4.h"

struct Matrix;

// The plane a x + b y + c z + d = 0; (a, b, c) is the normal. Plain data:
// 16 bytes, a, b, c, d.
struct Plane
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    Plane() = default;
    Plane(float valueA, float valueB, float valueC, float valueD) : a(valueA), b(valueB), c(valueC), d(valueD) {}
    explicit Plane(const float* values) : a(values[0]), b(values[1]), c(values[2]), d(values[3]) {}

    operator float*() { return &a; }
    operator const float*() const { return &a; }

    Plane operator+() const { return *this; }
    Plane operator-() const { return Plane(-a, -b, -c, -d); }
    Plane operator*(float f) const { return Plane(a * f, b * f, c * f, d * f); }
    Plane operator/(float f) const { return *this * (1.0f / f); }
    friend Plane operator*(float f, const Plane& p) { return p * f; }

    bool operator==(const Plane& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const Plane& p) const { return !(*this == p); }
};
static_assert(sizeof(Plane) == 16, "Plane is four packed floats");

// a x + b y + c z + d w.
inline float PlaneDot(const Plane* p, const Vector4* v)
{
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}

// The signed distance (times the normal's length) of a point: a x + b y + c z + d.
inline float PlaneDotCoord(const Plane* p, const Vector3* v)
{
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

// a x + b y + c z (directions).
inline float PlaneDotNormal(const Plane* p, const Vector3* v)
{
    return p->a * v->x + p->b * v->y + p->c * v->z;
}

inline Plane* PlaneScale(Plane* out, const Plane* p, float s)
{
    out->a = p->a * s;
    out->b = p->b * s;
    out->c = p->c * s;
    out->d = p->d * s;
    return out;
}

// The plane through point with the given normal (used as it is, not normalised).
Plane* PlaneFromPointNormal(Plane* out, const Vector3* point, const Vector3* normal);
// The plane through three points with the normal (p2 - p1) x (p3 - p1)
// normalised.
Plane* PlaneFromPoints(Plane* out, const Vector3* p1, const Vector3* p2, const Vector3* p3);
// Scales the plane so that its normal has unit length; a zero normal gives the
// zero plane. out may be p.
Plane* PlaneNormalize(Plane* out, const Plane* p);
// The point where the line through v1 and v2 meets the plane; null, with out
// untouched, when the line is parallel to it.
Vector3* PlaneIntersectLine(Vector3* out, const Plane* p, const Vector3* v1, const Vector3* v2);
// (a, b, c, d) x m. To move a plane by a transform, pass the inverse transpose
// of that transform. out may be p.
Plane* PlaneTransform(Plane* out, const Plane* p, const Matrix* m);
