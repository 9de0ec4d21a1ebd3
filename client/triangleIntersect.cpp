/*
 * Decides whether two triangles in space touch or overlap. A pair is rejected early when one
 * triangle lies wholly on one side of the other's plane. Otherwise each triangle cuts a stretch
 * out of the line shared by both planes, and the two stretches are compared. When a triangle lies
 * in the other's plane, a flat test of edges and containment decides instead.
 */
#include "client/triangleIntersect.h"

#include <cmath>
#include <utility>

namespace
{
// Compared with distances that still carry the normal's length: a right triangle with legs of 10
// has a normal of length 100.
constexpr float kOnPlane = 0.000001f;

float Component(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Signed distances (scaled) of a triangle's corners to a plane, with those
// too close to tell set to 0.
void Distances(const Vector3& normal, float offset, const Vector3 t[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
    {
        out[i] = Dot(normal, t[i]) + offset;
        if (std::fabs(out[i]) < kOnPlane)
            out[i] = 0.0f;
    }
}

// Where a triangle crosses the line of the two planes, as the terms of an
// interval that is compared without dividing; false when the triangle lies
// in the other plane.
bool Interval(const float p[3], const float d[3], float* a, float* b, float* c, float* x0, float* x1)
{
    // The two edges leaving the lone corner meet the other plane at a + b / x0 and a + c / x1.
    // With p = {0, 4, 4} and d = {1, -1, -3} corner 0 is alone: a = 0, b = c = 4, x0 = 2 and x1 =
    // 4, so the crossings are at 2 and 1.
    const float d0d1 = d[0] * d[1];
    const float d0d2 = d[0] * d[2];
    auto from = [&](int lone, int first, int second)
    {
        *a = p[lone];
        *b = (p[first] - p[lone]) * d[lone];
        *c = (p[second] - p[lone]) * d[lone];
        *x0 = d[lone] - d[first];
        *x1 = d[lone] - d[second];
    };
    // Each choice must leave x0 and x1 nonzero and of one sign, because the caller scales by their
    // product and a negative one would reverse the comparison.
    if (d0d1 > 0.0f)
        from(2, 0, 1);
    else if (d0d2 > 0.0f)
        from(1, 0, 2);
    else if (d[1] * d[2] > 0.0f || d[0] != 0.0f)
        from(0, 1, 2);
    else if (d[1] != 0.0f)
        from(1, 0, 2);
    else if (d[2] != 0.0f)
        from(2, 0, 1);
    else
        return false;
    return true;
}

// Does the edge from v0 (direction ax, ay in the axis plane) cross the edge
// u0-u1?
bool EdgesCross(float ax, float ay, const Vector3& v0, const Vector3& u0, const Vector3& u1, int i0, int i1)
{
    const float bx = Component(u0, i0) - Component(u1, i0);
    const float by = Component(u0, i1) - Component(u1, i1);
    const float cx = Component(v0, i0) - Component(u0, i0);
    const float cy = Component(v0, i1) - Component(u0, i1);
    // d / f is the crossing's place along the edge from v0, and e / f its place along u0-u1; both
    // must lie from 0 to 1, ends included. Without dividing, the inequalities turn round when f is
    // negative. Parallel edges give f = 0 and return false.
    const float f = ay * bx - ax * by;
    const float d = by * cx - bx * cy;
    if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f))
    {
        const float e = ax * cy - ay * cx;
        if (f > 0.0f)
            return e >= 0.0f && e <= f;
        return e <= 0.0f && e >= f;
    }
    return false;
}

bool EdgeCrossesTriangle(const Vector3& v0, const Vector3& v1, const Vector3 u[3], int i0, int i1)
{
    const float ax = Component(v1, i0) - Component(v0, i0);
    const float ay = Component(v1, i1) - Component(v0, i1);
    return EdgesCross(ax, ay, v0, u[0], u[1], i0, i1) || EdgesCross(ax, ay, v0, u[1], u[2], i0, i1) ||
           EdgesCross(ax, ay, v0, u[2], u[0], i0, i1);
}

// Works for either winding, since only equal signs matter. A point exactly on an edge line gives a
// zero product and counts as outside.
bool PointInTriangle(const Vector3& p, const Vector3 u[3], int i0, int i1)
{
    float side[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector3& from = u[k];
        const Vector3& to = u[(k + 1) % 3];
        const float a = Component(to, i1) - Component(from, i1);
        const float b = -(Component(to, i0) - Component(from, i0));
        const float c = -a * Component(from, i0) - b * Component(from, i1);
        side[k] = a * Component(p, i0) + b * Component(p, i1) + c;
    }
    return side[0] * side[1] > 0.0f && side[0] * side[2] > 0.0f;
}

bool CoplanarTrianglesMeet(const Vector3& normal, const Vector3 v[3], const Vector3 u[3])
{
    // Project onto the axis plane where the triangles show largest.
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    int i0 = 0, i1 = 1;
    // Drops the axis where the normal is largest: a normal of (0, 5, 0) drops y and keeps x and z.
    if (ax > ay)
    {
        if (ax > az)
        {
            i0 = 1;
            i1 = 2;
        }
    }
    else if (!(az > ay))
    {
        i0 = 0;
        i1 = 2;
    }
    for (int k = 0; k < 3; ++k)
    {
        if (EdgeCrossesTriangle(v[k], v[(k + 1) % 3], u, i0, i1))
            return true;
    }
    // With no edges crossing, the triangles can only meet if one holds the other whole, so one
    // corner of each is enough.
    return PointInTriangle(v[0], u, i0, i1) || PointInTriangle(u[0], v, i0, i1);
}
} // namespace

bool TriangleTriangleIntersect(const Vector3 v[3], const Vector3 u[3])
{
    const Vector3 n1 = Cross(v[1] - v[0], v[2] - v[0]);
    const float d1 = -Dot(n1, v[0]);
    float du[3];
    Distances(n1, d1, u, du);
    // Both products are positive only when all three corners share a side; a corner on the plane
    // gives 0 and keeps the test going.
    if (du[0] * du[1] > 0.0f && du[0] * du[2] > 0.0f)
        return false;

    const Vector3 n2 = Cross(u[1] - u[0], u[2] - u[0]);
    const float d2 = -Dot(n2, u[0]);
    float dv[3];
    Distances(n2, d2, v, dv);
    if (dv[0] * dv[1] > 0.0f && dv[0] * dv[2] > 0.0f)
        return false;

    // Project onto the largest axis of the line where the planes cross.
    const Vector3 line = Cross(n1, n2);
    int axis = 0;
    float largest = std::fabs(line.x);
    if (std::fabs(line.y) > largest)
    {
        largest = std::fabs(line.y);
        axis = 1;
    }
    if (std::fabs(line.z) > largest)
        axis = 2;
    const float vp[3] = {Component(v[0], axis), Component(v[1], axis), Component(v[2], axis)};
    const float up[3] = {Component(u[0], axis), Component(u[1], axis), Component(u[2], axis)};

    float a = 0.0f, b = 0.0f, c = 0.0f, x0 = 0.0f, x1 = 0.0f;
    if (!Interval(vp, dv, &a, &b, &c, &x0, &x1))
        return CoplanarTrianglesMeet(n1, v, u);
    float d = 0.0f, e = 0.0f, f = 0.0f, y0 = 0.0f, y1 = 0.0f;
    if (!Interval(up, du, &d, &e, &f, &y0, &y1))
        return CoplanarTrianglesMeet(n1, v, u);

    const float xx = x0 * x1;
    const float yy = y0 * y1;
    const float xxyy = xx * yy;
    // Both intervals are multiplied by the same positive x0 * x1 * y0 * y1, which turns a + b / x0
    // into a * xxyy + b * x1 * yy and keeps their order.
    float first[2] = {a * xxyy + b * x1 * yy, a * xxyy + c * x0 * yy};
    float second[2] = {d * xxyy + e * xx * y1, d * xxyy + f * xx * y0};
    if (first[0] > first[1])
        std::swap(first[0], first[1]);
    if (second[0] > second[1])
        std::swap(second[0], second[1]);
    // Stretches that share just an end point count as meeting.
    return !(first[1] < second[0] || second[1] < first[0]);
}

bool TriangleRecordIntersect(const float* a, const float* b)
{
    const Vector3 v[3] = {Vector3(a[0], a[1], a[2]), Vector3(a[3], a[4], a[5]), Vector3(a[6], a[7], a[8])};
    const Vector3 u[3] = {Vector3(b[0], b[1], b[2]), Vector3(b[3], b[4], b[5]), Vector3(b[6], b[7], b[8])};
    return TriangleTriangleIntersect(v, u);
}
