/*
 * Derives centre, half size and corners from the two extreme points of a box and writes them
 * through the caller's pointers, which must not be null.
 */
#include "util/boundingBox.h"

#include <cmath>

void BoundingBox::GetCenterAndHalfSize(Vector3* centre, Vector3* halfSize) const
{
    const Vector3 half(std::fabs((max.x - min.x) * 0.5f), std::fabs((max.y - min.y) * 0.5f),
                       std::fabs((max.z - min.z) * 0.5f));
    // For x from 2 to 6, half is 2 and middle is 6 - 2 = 4.
    const Vector3 middle = max - half;
    *halfSize = half;
    *centre = middle;
}

Vector3* BoundingBox::GetCenter(Vector3* centre) const
{
    *centre = Vector3((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    return centre;
}

// The caller provides room for eight vectors.
Vector3* BoundingBox::GetCorners(Vector3* corners) const
{
    corners[0] = Vector3(min.x, max.y, max.z);
    corners[1] = Vector3(max.x, max.y, max.z);
    corners[2] = Vector3(max.x, max.y, min.z);
    corners[3] = Vector3(min.x, max.y, min.z);
    corners[4] = Vector3(min.x, min.y, max.z);
    corners[5] = Vector3(max.x, min.y, max.z);
    corners[6] = Vector3(max.x, min.y, min.z);
    corners[7] = Vector3(min.x, min.y, min.z);
    return corners;
}
