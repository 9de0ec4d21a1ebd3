/*
 * Takes six planes out of a matrix and sorts spheres and boxes against them. Set has to run before
 * either test, and both go through the planes in the order Set stores them.
 */
#include "world/frustum.h"

void Frustum::Set(const Matrix& m)
{
    // With row vectors clip x is the product with the matrix's first column, so "x is at least -w"
    // becomes column 4 plus column 1. Near uses column 3 alone, as depth starts at 0.
    const float rows[6][4] = {{m._14 + m._11, m._24 + m._21, m._34 + m._31, m._44 + m._41},
                              {m._14 - m._11, m._24 - m._21, m._34 - m._31, m._44 - m._41},
                              {m._14 - m._12, m._24 - m._22, m._34 - m._32, m._44 - m._42},
                              {m._14 + m._12, m._24 + m._22, m._34 + m._32, m._44 + m._42},
                              {m._13, m._23, m._33, m._43},
                              {m._14 - m._13, m._24 - m._23, m._34 - m._33, m._44 - m._43}};
    for (int i = 0; i < 6; ++i)
    {
        const Plane plane(rows[i]);
        // Without unit normals the distances could not be compared with a radius.
        PlaneNormalize(&mPlanes[i], &plane);
    }
}

int Frustum::ClassifySphere(float radius, const Vector3& centre) const
{
    for (const Plane& plane : mPlanes)
    {
        const float distance = plane.a * centre.x + plane.b * centre.y + plane.c * centre.z + plane.d;
        if (distance < -radius)
            return kOutside;
        if (distance < radius && -distance < radius)
            return kIntersecting;
    }
    return kInside;
}

int Frustum::ClassifyBox(const BoundingBox& box) const
{
    int planesWithAll = 0;
    for (const Plane& plane : mPlanes)
    {
        int inFront = 0;
        // The bits of i choose the corner: 5 is max x, min y, max z.
        for (int i = 0; i < 8; ++i)
        {
            const float x = (i & 1) ? box.max.x : box.min.x;
            const float y = (i & 2) ? box.max.y : box.min.y;
            const float z = (i & 4) ? box.max.z : box.min.z;
            if (plane.a * x + plane.b * y + plane.c * z + plane.d >= 0.0f)
                ++inFront;
        }
        if (inFront == 0)
            return kOutside;
        if (inFront == 8)
            ++planesWithAll;
    }
    return planesWithAll == 6 ? kInside : kIntersecting;
}
