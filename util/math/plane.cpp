/*
 * Builds planes, rescales them, intersects lines with them and transforms them by a matrix. Three
 * points are first reduced to a unit normal and one point, which PlaneFromPointNormal turns into
 * the four coefficients.
 */
#include "util/math/plane.h"

#include "util/math/matrix.h"

#include <cmath>

Plane* PlaneFromPointNormal(Plane* out, const Vector3* point, const Vector3* normal)
{
    const Vector3 n = *normal;
    out->a = n.x;
    out->b = n.y;
    out->c = n.z;
    // This d makes PlaneDotCoord zero at point: normal (0, 1, 0) through (0, 5, 0) gives d = -5.
    out->d = -Vec3Dot(point, &n);
    return out;
}

Plane* PlaneFromPoints(Plane* out, const Vector3* p1, const Vector3* p2, const Vector3* p3)
{
    const Vector3 edge1 = *p2 - *p1;
    const Vector3 edge2 = *p3 - *p1;
    Vector3 normal;
    Vec3Cross(&normal, &edge1, &edge2);
    Vec3Normalize(&normal, &normal);
    return PlaneFromPointNormal(out, p1, &normal);
}

Plane* PlaneNormalize(Plane* out, const Plane* p)
{
    const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    if (length == 0.0f)
    {
        *out = Plane();
        return out;
    }
    const float inverse = 1.0f / length;
    return PlaneScale(out, p, inverse);
}

Vector3* PlaneIntersectLine(Vector3* out, const Plane* p, const Vector3* v1, const Vector3* v2)
{
    const Vector3 direction = *v2 - *v1;
    const float along = PlaneDotNormal(p, &direction);
    if (along == 0.0f)
        return nullptr;
    // Solves PlaneDotCoord(v1) + t * along = 0. t is not clamped, so the hit may lie outside the
    // stretch from v1 to v2.
    const float t = -PlaneDotCoord(p, v1) / along;
    *out = *v1 + direction * t;
    return out;
}

Plane* PlaneTransform(Plane* out, const Plane* p, const Matrix* m)
{
    const Vector4 v(p->a, p->b, p->c, p->d);
    Vector4 result;
    Vec4Transform(&result, &v, m);
    *out = Plane(result.x, result.y, result.z, result.w);
    return out;
}
