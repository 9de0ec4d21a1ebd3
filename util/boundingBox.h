#pragma once

#include "util/math/vector3.h"

// An axis-aligned box: six floats, the minimum x, y, z then the maximum x, y, z
// (stored in records and files in this order).
struct BoundingBox
{
    Vector3 min;
    Vector3 max;

    BoundingBox() = default;
    BoundingBox(const Vector3& minimum, const Vector3& maximum) : min(minimum), max(maximum) {}

    // halfSize = |max - min| / 2 on each axis; centre = max - halfSize.
    void GetCenterAndHalfSize(Vector3* centre, Vector3* halfSize) const;
    // The mean of min and max on each axis; returns centre.
    Vector3* GetCenter(Vector3* centre) const;
    // The eight corners, top face first: (min x, max y, max z), (max x, max y,
    // max z), (max x, max y, min z), (min x, max y, min z), then the same four
    // with min y. Returns corners.
    Vector3* GetCorners(Vector3* corners) const;
};
static_assert(sizeof(BoundingBox) == 24, "BoundingBox is six packed floats");
