#pragma once

#include "util/math/vector3.h"

// True when two triangles in space meet: the interval test along the line
// where their planes cross, without divisions; distances to a plane below
// a millionth count as on it, and triangles in one plane are tested in the
// axis plane where they show largest.
bool TriangleTriangleIntersect(const Vector3 a[3], const Vector3 b[3]);
// The same for two records of nine floats, three corners each.
bool TriangleRecordIntersect(const float* a, const float* b);
