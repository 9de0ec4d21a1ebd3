#pragma once

#include "util/boundingBox.h"
#include "util/math/matrix.h"
#include "util/math/vector3.h"

class Device3D;
class TriangleList;

// A pick ray: an origin and a unit direction, six floats in that order.
struct Ray
{
    Vector3 mOrigin;
    Vector3 mDirection;
};
static_assert(sizeof(Ray) == 24, "a ray is six packed floats");

// True when the ray meets the triangle (nine floats: three corners) at or in
// front of its origin, from either side; the point goes to hit when given.
bool RayTriangleIntersect(const Ray& ray, const float* triangle, Vector3* hit);
// True when the ray meets the box at or in front of its origin. The entry and
// exit distances along the ray go to entry and exit when given; an origin
// inside the box enters at distance 0. With a matrix, the box is taken in the
// space that matrix maps to the world (distances stay world distances).
bool RayBoxIntersect(const Ray& ray, const BoundingBox& box, const Matrix* boxToWorld, float* entry, float* exit);
// The same with the box in the space of the matrix; distance is the entry distance.
bool RayTransformedBoxIntersect(const Ray& ray, const BoundingBox& box, const Matrix& boxToWorld,
                                float* distance = nullptr);
// The ray under a screen point (pixels from the top left) through the
// device's view and projection. The direction has the given length (1 for a
// unit direction); with fromEye 1 the origin is the eye, with 0 the point on
// the near plane.
void MouseToRay(const Device3D* device, float x, float y, float length, int fromEye, Vector3* origin,
                Vector3* direction);
// A world point in screen pixels (x, y from the top left, z the depth from 0
// to 1); false when it lies behind the eye.
bool Point3DToScreenSpace(const Device3D* device, const Vector3& point, Vector3* screen);
// The radius of the smallest sphere round the origin holding every used
// vertex of the list.
float CalculateBoundingSphere(const TriangleList* list);
