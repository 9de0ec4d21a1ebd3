#pragma once

#include "util/boundingBox.h"
#include "util/math/matrix.h"
#include "util/math/plane.h"
#include "util/math/vector3.h"

// A view volume of six planes whose normals point inwards: left, right,
// top, bottom, near, far. Each plane is normalised, so a plane's value at a
// point is the signed distance from it.
class Frustum
{
public:
    static constexpr int kOutside = 0;
    static constexpr int kInside = 1;
    static constexpr int kIntersecting = 2;

    // The planes of a view-projection matrix (row vectors, clip depth 0 to
    // 1): what lies inside is what that matrix puts on screen.
    void Set(const Matrix& viewProjection);
    // Outside as soon as the sphere lies wholly behind one plane, crossing as
    // soon as it straddles one (in plane order); inside otherwise.
    int ClassifySphere(float radius, const Vector3& centre) const;
    // Outside when all corners lie behind one plane, inside when all lie in
    // front of every plane, crossing otherwise.
    int ClassifyBox(const BoundingBox& box) const;

    Plane mPlanes[6];
};
