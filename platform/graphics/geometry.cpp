/*
 * Answers picking questions: where a ray meets a triangle or a box, which ray lies under a screen
 * point, and where a world point falls on the screen. The box tests share one slab test, run in
 * the box's own space once the inverse matrix has carried the ray there. The two screen
 * conversions use the product of the device's view and projection, one through its inverse and one
 * directly. Results go to optional pointers, which stay untouched when a test returns false.
 */
#include "platform/graphics/geometry.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"

#include <algorithm>
#include <cmath>

bool RayTriangleIntersect(const Ray& ray, const float* triangle, Vector3* hit)
{
    Vector3 a(triangle), b(triangle + 3), c(triangle + 6);
    Vector3 edge1 = b - a, edge2 = c - a, p, q;
    Vec3Cross(&p, &ray.mDirection, &edge2);
    float determinant = Vec3Dot(&edge1, &p);
    // Near zero, the ray runs parallel to the triangle's plane or the triangle has no area, and
    // the division below would blow up. Taking the absolute value lets hits from both sides count.
    if (std::fabs(determinant) < 1e-12f)
        return false;
    float inverse = 1.0f / determinant;
    Vector3 s = ray.mOrigin - a;
    float u = Vec3Dot(&s, &p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vec3Cross(&q, &s, &edge1);
    float v = Vec3Dot(&ray.mDirection, &q) * inverse;
    // u and v are weights along the edges from a to b and from a to c. With u = 0.7 and v = 0.5
    // each is in range, but the sum 1.2 puts the point beyond the edge from b to c.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float t = Vec3Dot(&edge2, &q) * inverse;
    if (t < 0.0f)
        return false;
    if (hit != nullptr)
        *hit = ray.mOrigin + ray.mDirection * t;
    return true;
}

namespace
{
// Slab test of a ray (direction of any length) against a box; distances in
// units of the direction.
bool SlabTest(const Vector3& origin, const Vector3& direction, const BoundingBox& box, float& entry, float& exit)
{
    // The stretch of the ray inside the slabs seen so far: at first the whole line, then narrowed
    // by each axis.
    float near = -INFINITY, far = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        float o = (&origin.x)[axis], d = (&direction.x)[axis];
        float minimum = (&box.min.x)[axis], maximum = (&box.max.x)[axis];
        if (std::fabs(d) < 1e-20f)
        {
            // A ray parallel to this slab never crosses its faces, so the origin alone decides and
            // no division by zero happens.
            if (o < minimum || o > maximum)
                return false;
            continue;
        }
        // Origin 5, direction -1 and a slab from 0 to 2 give 5 and 3; the swap puts the nearer
        // face first.
        float t1 = (minimum - o) / d, t2 = (maximum - o) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        if (near > far)
            return false;
    }
    if (far < 0.0f)
        return false;
    entry = std::max(near, 0.0f);
    exit = far;
    return true;
}
} // namespace

bool RayBoxIntersect(const Ray& ray, const BoundingBox& box, const Matrix* boxToWorld, float* entry, float* exit)
{
    Vector3 origin = ray.mOrigin, direction = ray.mDirection;
    if (boxToWorld != nullptr)
    {
        Matrix worldToBox;
        float determinant = 0.0f;
        if (MatrixInverse(&worldToBox, &determinant, boxToWorld) == nullptr)
            return false;
        // Carrying two points over and subtracting them cancels the matrix's translation, which
        // must not bend the direction.
        Vector3 end = ray.mOrigin + ray.mDirection, boxEnd;
        Vec3TransformCoord(&origin, &ray.mOrigin, &worldToBox);
        Vec3TransformCoord(&boxEnd, &end, &worldToBox);
        // The box-space direction keeps the world length in its parameter:
        // a distance t along it is t along the world ray.
        direction = boxEnd - origin;
    }
    float near = 0.0f, far = 0.0f;
    if (!SlabTest(origin, direction, box, near, far))
        return false;
    if (entry != nullptr)
        *entry = near;
    if (exit != nullptr)
        *exit = far;
    return true;
}

bool RayTransformedBoxIntersect(const Ray& ray, const BoundingBox& box, const Matrix& boxToWorld, float* distance)
{
    float entry = 0.0f;
    if (!RayBoxIntersect(ray, box, &boxToWorld, &entry, nullptr))
        return false;
    if (distance != nullptr)
        *distance = entry;
    return true;
}

void MouseToRay(const Device3D* device, float x, float y, float length, int fromEye, Vector3* origin,
                Vector3* direction)
{
    float width = float(device->GetViewportWidth()), height = float(device->GetViewportHeight());
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    Matrix viewProjection, inverse;
    MatrixMultiply(&viewProjection, &device->GetViewMatrix(), &device->GetProjectionMatrix());
    float determinant = 0.0f;
    if (MatrixInverse(&inverse, &determinant, &viewProjection) == nullptr)
        MatrixIdentity(&inverse);
    // Pixels become clip coordinates with y turned upwards: at 800 by 600, pixel (400, 0) becomes
    // (0, 1). Depth 0 is the near plane, 1 the far plane.
    Vector3 screenNear(x / width * 2.0f - 1.0f, 1.0f - y / height * 2.0f, 0.0f);
    Vector3 screenFar(screenNear.x, screenNear.y, 1.0f);
    Vector3 nearPoint, farPoint;
    Vec3TransformCoord(&nearPoint, &screenNear, &inverse);
    Vec3TransformCoord(&farPoint, &screenFar, &inverse);
    Vector3 start = nearPoint;
    if (fromEye != 0)
    {
        const Matrix& eye = device->GetInverseViewMatrix();
        start = Vector3(eye._41, eye._42, eye._43);
    }
    Vector3 along = farPoint - start, unit;
    Vec3Normalize(&unit, &along);
    if (origin != nullptr)
        *origin = start;
    if (direction != nullptr)
        *direction = unit * length;
}

bool Point3DToScreenSpace(const Device3D* device, const Vector3& point, Vector3* screen)
{
    Matrix viewProjection;
    MatrixMultiply(&viewProjection, &device->GetViewMatrix(), &device->GetProjectionMatrix());
    Vector4 clip;
    Vec3Transform(&clip, &point, &viewProjection);
    // At or behind the eye the division by w would fail or mirror the point onto the screen.
    if (clip.w <= 1e-6f)
        return false;
    float width = float(device->GetViewportWidth()), height = float(device->GetViewportHeight());
    if (screen != nullptr)
        *screen =
            Vector3((clip.x / clip.w + 1.0f) * 0.5f * width, (1.0f - clip.y / clip.w) * 0.5f * height, clip.z / clip.w);
    return true;
}

float CalculateBoundingSphere(const TriangleList* list)
{
    return list != nullptr ? list->GetBoundingRadius() : 0.0f;
}
