#pragma once

#include "util/boundingBox.h"
#include "util/math/vector3.h"

#include <cstdint>

class MeshPart;
class Terrain;
class TriangleList;

// The vertex of decal geometry (36 bytes).
struct DecalVertex
{
    Vector3 mPosition;
    Vector3 mNormal;
    // 0xAARRGGBB.
    uint32_t mColor;
    float mU;
    float mV;
};
static_assert(sizeof(DecalVertex) == 36, "a decal vertex is 36 bytes");

// A flat textured patch laid over the ground under an axis-aligned box: the
// terrain cells and the walkable meshes of the compound objects there. The
// box maps to the texture: u runs along x from the box's minimum, v along
// -z from its maximum. Decals append to a caller's list of 36-byte vertices
// and stop silently when it is full; the caller empties it.
class Decal
{
public:
    static void Build(Terrain* terrain, const BoundingBox& box, TriangleList* list);
    // Appends a part's whole walkable mesh in world space, or nothing when
    // it does not fit.
    static void AddWalkableMesh(MeshPart* part, const BoundingBox& box, TriangleList* list);

private:
    static void BuildInto(Terrain* terrain, const BoundingBox& box, TriangleList* list);
};
