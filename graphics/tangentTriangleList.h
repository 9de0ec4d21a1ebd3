#pragma once

#include <cstdint>

class TriangleList;

// The vertex formats of the normal-mapped meshes.
namespace TangentVertexFormat
{
// position, normal, colour, tangent (x, y, z, handedness), texture coordinate: 52 bytes
constexpr uint32_t Rigid = 0x20252;
// position, normal, bone indices in the colour bytes, tangent, texture
// coordinate, three bone weights: 64 bytes
constexpr uint32_t Skinned = 0x120352;
} // namespace TangentVertexFormat

// A new list in the rigid tangent format with the source's triangles,
// vertices (position, normal, colour, texture coordinate) and bone-weight
// records, tangents computed. The caller owns it; the source is unchanged.
// Null, with a log line, when the source has no position, normal or texture
// coordinate (a source without colour gets white).
TriangleList* ConvertToTangentTriangleList(TriangleList* source);

// The same in the skinned tangent format: the colour bytes carry the first
// bone index (red, 255 for none), the second (green) and the third (blue, 0
// for none), the weights follow the texture coordinate. Null, with a log
// line, also when the source has no bone weights.
TriangleList* ConvertToSkinnedTangentTriangleList(TriangleList* source);
