#pragma once

// Meshes of the plain vertex format (position, normal, white colour, texture
// coordinate) for the mesh tool: a Wavefront OBJ model, a sky dome and a box.

#include "tools/content/meshBuilder.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace MeshFiles
{
struct PlainMesh
{
    std::vector<MeshBuilder::PlainVertex> mVertices;
    std::vector<uint16_t> mIndices;
};

// A Wavefront OBJ model (v, vt, vn, f; polygons become fans, texture
// coordinates turn to a top-left origin). False with the reason when a face
// names an element that is not there or the model needs more than 65536
// vertices.
bool ObjMesh(std::istream& in, PlainMesh& mesh, std::string& error);

// A dome of that radius seen from inside, from the horizon (rings of
// elevation) to the zenith, its texture running round once. False with the
// reason unless radius > 0, rings >= 1 and segments >= 3 (and the vertices
// fit).
bool DomeMesh(float radius, int rings, int segments, PlainMesh& mesh, std::string& error);

// A box of that size round the origin, each face textured once.
PlainMesh BoxMesh(float sx, float sy, float sz);
} // namespace MeshFiles
