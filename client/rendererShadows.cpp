#include "app/settings.h"
#include "client/renderer.h"
#include "util/math/vector3.h"

#include <cmath>

ShadowState gShadowState;

void ComputeShadowSplits(float out[4], float nearDepth, float farDepth)
{
    const float ratio = farDepth / nearDepth;
    out[3] = farDepth;
    for (int k = 1; k <= 3; ++k)
    {
        const float fraction = float(k) / 4.0f;
        const float logarithmic = nearDepth * std::pow(ratio, fraction);
        const float even = nearDepth + (farDepth - nearDepth) * fraction;
        out[k - 1] = (logarithmic + even) * 0.5f;
    }
}

void GetFrustumSliceCorners(float fov, float, float nearDepth, float farDepth, Vector3 out[8])
{
    // The height is that of the unit forward vector pitched up by the whole
    // angle, and the width always 4/3 of it.
    const float s = std::sin(fov);
    const float depths[2] = {nearDepth, farDepth};
    for (int i = 0; i < 2; ++i)
    {
        const float d = depths[i];
        const float h = s * d, w = 4.0f / 3.0f * s * d;
        out[4 * i + 0] = Vector3(-w, h, d);
        out[4 * i + 1] = Vector3(w, h, d);
        out[4 * i + 2] = Vector3(w, -h, d);
        out[4 * i + 3] = Vector3(-w, -h, d);
    }
}

BoundingBox EmptyBox()
{
    return BoundingBox(Vector3(1e9f, 1e9f, 1e9f), Vector3(-1e9f, -1e9f, -1e9f));
}

void ExpandBoxByPoint(BoundingBox& box, const Vector3& point)
{
    box.min.x = std::fmin(box.min.x, point.x);
    box.min.y = std::fmin(box.min.y, point.y);
    box.min.z = std::fmin(box.min.z, point.z);
    box.max.x = std::fmax(box.max.x, point.x);
    box.max.y = std::fmax(box.max.y, point.y);
    box.max.z = std::fmax(box.max.z, point.z);
}

void ExpandBoxByBox(BoundingBox& box, const BoundingBox& other)
{
    ExpandBoxByPoint(box, other.min);
    ExpandBoxByPoint(box, other.max);
}

void ComputeLightMatrices(const Matrix& inverseView, const BoundingBox& casters, float nearDepth, float farDepth,
                          Matrix* view, Matrix* projection, Matrix* viewProjection)
{
    Vector3 light(-gSettings.mLightPosition[0], -gSettings.mLightPosition[1], -gSettings.mLightPosition[2]);
    if (Vec3Length(&light) < 1e-6f)
        light = Vector3(0, -1, 0);
    Vec3Normalize(&light, &light);
    // Any axis across the light gives an up vector; x unless the light runs
    // along it, where the cross product would vanish.
    Vector3 across(1, 0, 0), a, b, up;
    if (std::fabs(light.x) > 0.99f)
        across = Vector3(0, 0, 1);
    Vec3Cross(&a, &light, &across);
    Vec3Normalize(&a, &a);
    Vec3Cross(&b, &a, &light);
    Vec3Cross(&up, &b, &light);
    const Vector3 eye(-light.x, -light.y, -light.z), at(0, 0, 0);
    MatrixLookAtLH(view, &eye, &at, &up);

    Vector3 corners[8];
    GetFrustumSliceCorners(3.14159265f / 4.0f, 4.0f / 3.0f, nearDepth, farDepth, corners);
    BoundingBox slice = EmptyBox();
    for (const Vector3& corner : corners)
    {
        Vector3 world, inLight;
        Vec3TransformCoord(&world, &corner, &inverseView);
        Vec3TransformCoord(&inLight, &world, view);
        ExpandBoxByPoint(slice, inLight);
    }
    BoundingBox box = slice;
    // Without a caster the slice alone decides: the intersection with an
    // empty box would turn the projection inside out.
    if (casters.min.x <= casters.max.x && casters.min.y <= casters.max.y && casters.min.z <= casters.max.z)
    {
        Vector3 casterCorners[8];
        casters.GetCorners(casterCorners);
        BoundingBox inLightBox = EmptyBox();
        for (const Vector3& corner : casterCorners)
        {
            Vector3 inLight;
            Vec3TransformCoord(&inLight, &corner, view);
            ExpandBoxByPoint(inLightBox, inLight);
        }
        box.min.x = std::fmax(slice.min.x, inLightBox.min.x);
        box.min.y = std::fmax(slice.min.y, inLightBox.min.y);
        box.max.x = std::fmin(slice.max.x, inLightBox.max.x);
        box.max.y = std::fmin(slice.max.y, inLightBox.max.y);
        box.min.z = std::fmin(slice.min.z, inLightBox.min.z);
        box.max.z = std::fmax(slice.max.z, inLightBox.max.z);
        // Casters and slice apart: nothing can shadow the slice, keep the
        // slice's own box rather than an inverted one.
        if (box.min.x >= box.max.x || box.min.y >= box.max.y)
            box = slice;
    }
    MatrixOrthoOffCenterLH(projection, box.min.x, box.max.x, box.min.y, box.max.y, box.min.z, box.max.z);
    MatrixMultiply(viewProjection, view, projection);
}
