#pragma once

#include "util/math/vector3.h"

class TriangleList;

// Points compared with a tolerance of 0.001 per component, x first, then y,
// then z: a component decides only when it differs by more than that.
bool ShadowVolumePointLess(const Vector3& a, const Vector3& b);
// True when the points differ exactly in some component and a is not less.
bool ShadowVolumePointAfter(const Vector3& a, const Vector3& b);
// Edges ordered by their first points, then (first points exactly equal) by
// their second points.
bool ShadowVolumeEdgeLess(const Vector3& aFirst, const Vector3& aSecond, const Vector3& bFirst, const Vector3& bSecond);

// The mesh as a shadow volume: positions and face normals (format 18), every
// triangle with vertices of its own face's normal, and where two faces meet
// at an edge with different normals a degenerate quad joining the two copies
// of the edge, so that extruding the vertices along their normals closes the
// volume. Faces with equal normals share their edge's vertices. Edges left
// without a partner (an open mesh) are counted into edgesLeft when given.
// Null for a mesh without positions or triangles. The caller owns the result.
TriangleList* BuildShadowVolumeMesh(const TriangleList* mesh, unsigned* edgesLeft = nullptr);
