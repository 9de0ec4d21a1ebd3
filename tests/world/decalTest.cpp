/*
 * Checks how a decal is built from a bounding box: terrain cells under the box become fans of
 * triangles just above the ground, and walkable meshes of objects held by the patches go into the
 * same list. The tests call Decal::Build on a flat terrain, then compare the list's counts before
 * reading any vertex. Texture coordinates run from 0 to 1 across the box and pass those limits
 * where geometry sticks out of it.
 */
#include "world/decal.h"
#include "platform/graphics/triangleList.h"
#include "world/compoundObject.h"
#include "world/meshPart.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
constexpr uint32_t kDecalFormat = 0x152;

// Copies the vertex out as raw bytes, so the list's format must lay vertices out as DecalVertex
// does. The index is not checked against mNumVertices.
DecalVertex VertexAt(const TriangleList& list, unsigned i)
{
    DecalVertex v;
    memcpy(&v, list.mVertices + size_t(i) * list.mVertexStride, sizeof(v));
    return v;
}

struct DecalScene
{
    DecalScene() : terrain(nullptr), list(1000, 1000, kDecalFormat)
    {
        terrain.Create(4, 4);
        // Heights are in hundredths of a unit: 150 puts the ground at y 1.5, inside a box from y 0
        // to 2.
        for (uint32_t i = 0; i < terrain.sizeX * terrain.sizeZ; ++i)
            terrain.mHeights[i] = 150;
    }
    Terrain terrain;
    TriangleList list;
};
} // namespace

TEST(Decal, CellsUnderTheBoxAreFannedAboveTheGround)
{
    DecalScene scene;
    // x from 1 to 5 covers cells 0 to 2, z from -5 to -1 rows 0 to 2.
    Decal::Build(&scene.terrain, BoundingBox(Vector3(1, 0, -5), Vector3(5, 2, -1)), &scene.list);
    // Three by three cells, each of five vertices and four triangles: 9 * 5 = 45 and 9 * 4 = 36.
    ASSERT_EQ(scene.list.mNumVertices, 45u);
    ASSERT_EQ(scene.list.mNumTriangles, 36u);
    const DecalVertex corner = VertexAt(scene.list, 0);
    EXPECT_FLOAT_EQ(corner.mPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(corner.mPosition.z, 0.0f);
    // Ground at 1.5 plus a lift of 0.02.
    EXPECT_NEAR(corner.mPosition.y, 1.52f, 1e-5f);
    // The corner at x 0 lies 1 outside a box 4 wide: (0 - 1) / 4 = -0.25.
    EXPECT_FLOAT_EQ(corner.mU, -0.25f);
    EXPECT_FLOAT_EQ(corner.mV, -0.25f);
    EXPECT_EQ(corner.mColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(corner.mNormal.y, 1.0f);
    // Vertex 4 is the cell's centre, shared by its four triangles.
    const uint16_t fan[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    EXPECT_EQ(memcmp(scene.list.mTriangles, fan, sizeof(fan)), 0);
    // The second cell is the next row (z is the inner loop).
    EXPECT_FLOAT_EQ(VertexAt(scene.list, 5).mPosition.z, -2.0f);
}

TEST(Decal, BoxesThatLayNoCells)
{
    // The first two boxes still overlap the grid in part: a box that starts outside it is dropped
    // whole, not clipped.
    const BoundingBox boxes[] = {
        BoundingBox(Vector3(-3, 0, -5), Vector3(5, 2, -1)),  // starts left of the grid
        BoundingBox(Vector3(1, 0, -5), Vector3(5, 2, 3)),    // starts in front of it
        BoundingBox(Vector3(1, 10, -5), Vector3(5, 12, -1)), // floats 8.5 above it, 4 wide
    };
    for (const BoundingBox& box : boxes)
    {
        DecalScene scene;
        Decal::Build(&scene.terrain, box, &scene.list);
        EXPECT_EQ(scene.list.mNumVertices, 0u) << box.min.x << " " << box.max.z << " " << box.min.y;
    }
    // A box of no width gives cells without dividing by zero.
    DecalScene scene;
    Decal::Build(&scene.terrain, BoundingBox(Vector3(3, 0, -3), Vector3(3, 2, -3)), &scene.list);
    ASSERT_EQ(scene.list.mNumVertices, 5u);
    EXPECT_FLOAT_EQ(VertexAt(scene.list, 0).mU, 0.0f);
}

TEST(Decal, FullListTakesNoPartialCell)
{
    DecalScene scene;
    // Room for 12 vertices: two cells take 10 and a third would need 15, so it is left out.
    TriangleList small(100, 12, kDecalFormat);
    Decal::Build(&scene.terrain, BoundingBox(Vector3(1, 0, -5), Vector3(5, 2, -1)), &small);
    EXPECT_EQ(small.mNumVertices, 10u);
    EXPECT_EQ(small.mNumTriangles, 8u);
    Decal::Build(nullptr, BoundingBox(Vector3(1, 0, -5), Vector3(5, 2, -1)), &small);
    Decal::Build(&scene.terrain, BoundingBox(Vector3(1, 0, -5), Vector3(5, 2, -1)), nullptr);
    EXPECT_EQ(small.mNumVertices, 10u);
}

TEST(Decal, WalkableMeshOfAnObjectInSeveralPatchesIsAddedOnce)
{
    DecalScene scene;
    auto* object = new CompoundObject(nullptr);
    auto* part = new MeshPart(nullptr);
    part->mOwner = object;
    object->mParts.Add(part);
    TriangleList walkable(1, 3, 0x002);
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 0, -1};
    memcpy(walkable.mVertices, corners, sizeof(corners));
    const uint16_t triangle[3] = {0, 1, 2};
    memcpy(walkable.mTriangles, triangle, sizeof(triangle));
    walkable.mNumVertices = 3;
    walkable.mNumTriangles = 1;
    part->mWalkableMesh = &walkable;
    part->SetPosition(Vector3(15, 3, -4));
    // This box, not the triangle, decides whether the mesh is taken: the triangle lies flat at y
    // 3, below the decal box's 3.5, but y 2 to 4 overlaps it.
    part->mBoundingBox = BoundingBox(Vector3(14, 2, -5), Vector3(18, 4, -3));
    TerrainPatch* left = scene.terrain.GetPatch(0, 0);
    TerrainPatch* right = scene.terrain.GetPatch(1, 0);
    left->mObjects.Add(object);
    right->mObjects.Add(object);

    // A box over both patches, floating clear of the terrain (only the mesh).
    const BoundingBox box(Vector3(12, 3.5f, -6), Vector3(20, 4, -2));
    for (uint32_t i = 0; i < scene.terrain.sizeX * scene.terrain.sizeZ; ++i)
        scene.terrain.mHeights[i] = -1000;
    Decal::Build(&scene.terrain, box, &scene.list);
    ASSERT_EQ(scene.list.mNumVertices, 3u);
    ASSERT_EQ(scene.list.mNumTriangles, 1u);
    const DecalVertex second = VertexAt(scene.list, 1);
    // Local corner x 1 plus the part's 15 gives 16, and (16 - 12) / 8 gives the U of 0.5 below.
    EXPECT_FLOAT_EQ(second.mPosition.x, 16.0f);
    EXPECT_NEAR(second.mPosition.y, 3.01f, 1e-5f);
    EXPECT_FLOAT_EQ(second.mU, 0.5f);

    // A mesh that does not fit adds nothing at all.
    TriangleList tiny(1, 3, kDecalFormat);
    // The list's capacity equals the mesh's one triangle and three vertices, and even this exact
    // fit is expected to be refused.
    Decal::AddWalkableMesh(part, box, &tiny);
    EXPECT_EQ(tiny.mNumVertices, 0u);

    // Out of the box: nothing.
    scene.list.mNumVertices = scene.list.mNumTriangles = 0;
    part->mBoundingBox = BoundingBox(Vector3(14, 5, -5), Vector3(18, 6, -3));
    Decal::Build(&scene.terrain, box, &scene.list);
    EXPECT_EQ(scene.list.mNumVertices, 0u);

    // The patches outlive the object and the mesh is a local, so these pointers are taken out
    // before the release.
    left->mObjects.Clear();
    right->mObjects.Clear();
    part->mWalkableMesh = nullptr;
    object->Release();
}
