/*
 * Lays a decal over the ground in a box by copying ground geometry into a triangle list. Build
 * checks its arguments and times BuildInto, which first appends the walkable meshes of object
 * parts overlapping the box, then four triangles for each terrain cell under it. Both go through
 * WriteVertex, so one mapping of the box on x and z textures them alike. Geometry goes after what
 * the list already holds and is not clipped, so texture coordinates can fall outside 0 to 1.
 */
#include "world/decal.h"

#include "platform/graphics/triangleList.h"
#include "platform/system/time.h"
#include "util/array.h"
#include "util/math/matrix.h"
#include "world/compoundObject.h"
#include "world/meshPart.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/worldId.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// Texture coordinates of a point under the box; a box of no width or depth
// maps that axis to 0 instead of dividing by zero.
void BoxUV(const BoundingBox& box, const Vector3& position, float* u, float* v)
{
    // U grows with x, but v runs against z: in a box from z 2 to 6, a point at z 5 gets v = (6 -
    // 5) / 4 = 0.25.
    const float width = std::fabs(box.max.x - box.min.x);
    const float depth = std::fabs(box.max.z - box.min.z);
    *u = width > 0.0f ? (position.x - box.min.x) / width : 0.0f;
    *v = depth > 0.0f ? (box.max.z - position.z) / depth : 0.0f;
}

void WriteVertex(TriangleList* list, unsigned index, const BoundingBox& box, const Vector3& position)
{
    DecalVertex vertex;
    vertex.mPosition = position;
    vertex.mNormal = Vector3(0.0f, 1.0f, 0.0f);
    vertex.mColor = kOpaqueWhite;
    BoxUV(box, position, &vertex.mU, &vertex.mV);
    // The list's stride may be larger than this vertex; the checks in Build and AddWalkableMesh
    // keep it from being smaller.
    memcpy(list->mVertices + size_t(index) * list->mVertexStride, &vertex, sizeof(vertex));
}

bool Overlaps(const BoundingBox& a, const BoundingBox& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (a.max[axis] < b.min[axis] || b.max[axis] < a.min[axis])
            return false;
    }
    return true;
}

// The cell range [first, end) of a box side along one axis: a negative
// start leaves it empty.
void CellRange(float low, float high, uint32_t cap, int64_t* first, int64_t* end)
{
    *first = int64_t(std::trunc(low * 0.5f));
    // Cells are 2 units wide, and a partly covered last cell counts: 3 to 7 gives first 1 and end
    // 4, while 3 to 6 gives end 3.
    const int64_t last = int64_t(std::trunc(high * 0.5f));
    *end = last + (high > 2.0f * float(last) ? 1 : 0);
    *end = std::min<int64_t>(*end, cap);
    if (*first < 0)
        *end = *first;
}

float CornerHeight(const Terrain& terrain, Vector3 corner)
{
    float height = corner.y;
    terrain.GetHeight(&corner, &height);
    return height;
}
} // namespace

void Decal::AddWalkableMesh(MeshPart* part, const BoundingBox& box, TriangleList* list)
{
    const TriangleList* mesh = part->mWalkableMesh;
    // A mesh goes in whole or not at all. Indices are 16 bits wide, so the list can address no
    // more than 0x10000 vertices.
    if (mesh == nullptr || list->mVertexStride < sizeof(DecalVertex) ||
        list->mNumVertices + mesh->mNumVertices >= list->mMaxVertices ||
        list->mNumTriangles + mesh->mNumTriangles >= list->mMaxTriangles ||
        list->mNumVertices + mesh->mNumVertices > 0x10000)
    {
        return;
    }
    const int positionOffset = mesh->GetVertexComponentOffset("position");
    if (positionOffset < 0)
    {
        return;
    }
    Matrix world;
    part->GetWorldMatrix(&world);
    const unsigned base = list->mNumVertices;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i)
    {
        Vector3 local, position;
        memcpy(&local, mesh->mVertices + size_t(i) * mesh->mVertexStride + positionOffset, sizeof(local));
        Vec3TransformCoord(&position, &local, &world);
        // Raised a little so that the decal does not lie in the same plane as the mesh it covers.
        position.y += 0.01f;
        WriteVertex(list, base + i, box, position);
    }
    uint16_t* out = list->mTriangles + size_t(list->mNumTriangles) * 3;
    for (unsigned i = 0; i < mesh->mNumTriangles * 3; ++i)
    {
        // The mesh counts its vertices from 0, so its indices move up by those already in the
        // list: with base 100, index 3 becomes 103.
        out[i] = uint16_t(mesh->mTriangles[i] + base);
    }
    list->mNumVertices += mesh->mNumVertices;
    list->mNumTriangles += mesh->mNumTriangles;
}

void Decal::Build(Terrain* terrain, const BoundingBox& box, TriangleList* list)
{
    if (terrain == nullptr || list == nullptr || list->mVertexStride < sizeof(DecalVertex))
    {
        return;
    }
    const uint64_t start = ReadTimeStampCounter();
    BuildInto(terrain, box, list);
    gRendererStatistics.mDecalTicks += ReadTimeStampCounter() - start;
}

void Decal::BuildInto(Terrain* terrain, const BoundingBox& box, TriangleList* list)
{
    // Objects filed in several patches along the way give their meshes once.
    static thread_local Array<CompoundObject*> added;
    // The array outlives the call, one per thread, so the previous decal's objects must go first.
    added.Clear();
    for (TerrainPatch* patch : terrain->GetPatchesAlongSegment(box.min, box.max))
    {
        for (WorldObject* object : patch->mObjects)
        {
            if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
                continue;
            auto* compound = static_cast<CompoundObject*>(object);
            if (added.Contains(compound))
                continue;
            bool any = false;
            for (CompoundObjectPart* part : compound->mParts)
            {
                if (part->mType != CompoundObjectPart::TYPE_MESH)
                    continue;
                auto* mesh = static_cast<MeshPart*>(part);
                if (mesh->mWalkableMesh != nullptr && Overlaps(part->GetBoundingBox(), box))
                {
                    AddWalkableMesh(mesh, box, list);
                    any = true;
                }
            }
            if (any)
                added.Add(compound);
        }
    }

    if (terrain->mHeights == nullptr)
    {
        return;
    }
    int64_t x0, x1, z0, z1;
    CellRange(box.min.x, box.max.x, terrain->sizeX, &x0, &x1);
    // Rows of cells run against world z, so the side is negated and its ends swapped: z from -7 to
    // -3 becomes 3 to 7, cells 1 to 3.
    CellRange(-box.max.z, -box.min.z, terrain->sizeZ, &z0, &z1);
    // A box floating far above the ground lays nothing on it.
    const float ground = std::max(CornerHeight(*terrain, box.min), CornerHeight(*terrain, box.max));
    // For a box 4 by 6 with its bottom at y 20, the limit is 20 - 6 = 14: if the higher of the two
    // corner heights is below that, no cells are laid.
    if (ground < box.min.y - std::max(box.max.x - box.min.x, box.max.z - box.min.z))
    {
        return;
    }
    for (int64_t x = x0; x < x1; ++x)
    {
        for (int64_t z = z0; z < z1; ++z)
        {
            const unsigned v = list->mNumVertices;
            // When the next cell no longer fits, the cells already laid stay in the list.
            if (v + 5 > list->mMaxVertices || list->mNumTriangles + 4 > list->mMaxTriangles || v + 5 > 0x10000)
            {
                return;
            }
            // Four corners and a shared fifth point, v + 4, make four triangles: for v = 10 they
            // are 10 11 14, 11 12 14, 12 13 14 and 13 10 14.
            const uint16_t fan[12] = {uint16_t(v),     uint16_t(v + 1), uint16_t(v + 4), uint16_t(v + 1),
                                      uint16_t(v + 2), uint16_t(v + 4), uint16_t(v + 2), uint16_t(v + 3),
                                      uint16_t(v + 4), uint16_t(v + 3), uint16_t(v),     uint16_t(v + 4)};
            memcpy(list->mTriangles + size_t(list->mNumTriangles) * 3, fan, sizeof(fan));
            float quad[15];
            terrain->GetCellQuad(uint32_t(x), uint32_t(z), quad);
            for (unsigned k = 0; k < 5; ++k)
            {
                WriteVertex(list, v + k, box, Vector3(quad[3 * k], quad[3 * k + 1] + 0.02f, quad[3 * k + 2]));
            }
            list->mNumVertices += 5;
            list->mNumTriangles += 4;
        }
    }
}
