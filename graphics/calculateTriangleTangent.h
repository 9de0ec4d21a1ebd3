#pragma once

class TriangleList;

// Fills the "tangent" component of every used vertex of the list in place
// from its positions, normals and texture coordinates: per vertex, the sum of
// the u directions of the triangles that use it, made perpendicular to the
// stored normal and normalised, and (when the tangent has a fourth float) the
// handedness of the texture mapping, +1 or -1. Nothing else changes.
//
// The list must have all four components (an assertion otherwise). Triangles
// whose texture coordinates span no area, or that name a vertex beyond the
// used ones, add nothing; a vertex left without a usable direction gets some
// unit vector perpendicular to its normal, so shaders never see a zero or
// NaN tangent.
void CalculateTriangleTangent(TriangleList* list);
