/*
 * Tests how terrain patches turn height, colour, material and shadow samples into vertices, and
 * how these reach the device buffers. A patch needs a slot before its base pass: Render(0) writes
 * five vertices per cell into that slot of the base list, Render(1) appends layers for cells of
 * mixed material, and Render(2) appends grass near the viewer. The helpers build a flat terrain,
 * set samples and work out expected texture coordinates independently of the patch. The last tests
 * call the device-loss callback by hand and compare the buffer's bytes with the lists that fill
 * it.
 */
#include "world/terrainPatch.h"
#include "world/terrain.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/indexBuffer.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexBuffer.h"
#include "platform/graphics/window.h"
#include "support/assertions.h"
#include "util/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Builds a flat terrain with its vertex lists but no device buffers. The normals match the flat
// ground, so a test that changes heights and looks at normals computes them again.
std::unique_ptr<Terrain> MakeTerrain(uint32_t patchesX, uint32_t patchesZ)
{
    auto terrain = std::make_unique<Terrain>(nullptr);
    terrain->Create(patchesX, patchesZ);
    terrain->CreateGeometryLists();
    // The red of an entry is its index, so a wrong colour index shows. Entry 10 is 0xFF0AF505: red
    // 10, green 245, blue 5.
    for (unsigned i = 0; i < 256; ++i)
        terrain->mPalette[i] = 0xFF000000u | (i << 16) | ((255 - i) << 8) | (i / 2);
    terrain->ComputeNormals(0, 0, terrain->sizeX, terrain->sizeZ);
    return terrain;
}

// Changes the sample and nothing derived from it; the test that reads mMaterialPresent calls
// UpdateMaterialFlags afterwards.
void SetMaterial(Terrain& terrain, uint32_t x, uint32_t z, uint8_t material)
{
    terrain.mMaterials[terrain.SampleIndex(x, z)] = material;
}

// Gives a patch a slot the way the renderer does.
void Slot(Terrain& terrain, TerrainPatch* patch, int slot)
{
    // The link runs both ways: the terrain finds the patch by slot, and the patch finds its part
    // of the base list by mVisibilityID. Setting one side alone would leave the two disagreeing.
    terrain.mSlots[slot] = patch;
    patch->mVisibilityID = slot;
}

// A slot holds 8 by 8 cells of five vertices, 320 in all, so slot 3 starts at vertex 960. The cast
// relies on the list's stride being that of TerrainVertex, which the layout test checks.
const TerrainVertex* BaseVertices(const Terrain& terrain, int slot)
{
    return reinterpret_cast<const TerrainVertex*>(terrain.mBaseList->mVertices) + 320 * slot;
}

uint32_t Alpha(uint32_t colour)
{
    return colour >> 24;
}

// The tiles stand in three columns, chosen by the remainder of the material by 3, and an odd cell
// moves on by 0.125 within the tile. Material 5 in an odd cell gives 2 * 0.3330078125 +
// 0.041015625 + 0.125 = 0.83203125.
float TileU(unsigned material, bool odd)
{
    return float(material % 3) * 0.3330078125f + 0.041015625f + (odd ? 0.125f : 0.0f);
}

// The whole-number division picks the row and must come before the conversion to float. Material 5
// is in row 1, which gives 0.3740234375 for an even cell.
float TileV(unsigned material, bool odd)
{
    return float(material / 3) * 0.3330078125f + 0.041015625f + (odd ? 0.125f : 0.0f);
}
} // namespace

TEST(TerrainGeometry, VertexLayoutIsTheOneTheListsAreDrawnWith)
{
    auto terrain = MakeTerrain(1, 1);
    const TriangleList& base = *terrain->mBaseList;
    // The list finds components by name and offset. A field moved in the struct but not in the
    // list's layout would be read from the wrong bytes.
    EXPECT_EQ(base.mVertexStride, sizeof(TerrainVertex));
    EXPECT_EQ(base.GetVertexComponentOffset("position"), int(offsetof(TerrainVertex, mPosition)));
    EXPECT_EQ(base.GetVertexComponentOffset("normal"), int(offsetof(TerrainVertex, mNormal)));
    EXPECT_EQ(base.GetVertexComponentOffset("diffuse"), int(offsetof(TerrainVertex, mColor)));
    EXPECT_EQ(base.GetVertexComponentOffset("tangent"), int(offsetof(TerrainVertex, mTangent)));
    EXPECT_EQ(base.GetVertexComponentOffset("textureCoordinate"), int(offsetof(TerrainVertex, mU)));
    const TriangleList& grass = *terrain->mGrassList;
    EXPECT_EQ(grass.mVertexStride, sizeof(GrassVertex));
    EXPECT_EQ(grass.GetVertexComponentOffset("position"), int(offsetof(GrassVertex, mPosition)));
    EXPECT_EQ(grass.GetVertexComponentOffset("diffuse"), int(offsetof(GrassVertex, mColor)));
    EXPECT_EQ(grass.GetVertexComponentOffset("textureCoordinate"), int(offsetof(GrassVertex, mU)));

    // Fans of four triangles around every cell's centre; the base list is
    // always wholly in use, the others start empty.
    EXPECT_EQ(base.mNumTriangles, 24576u);
    // The list covers 96 slots: 96 * 64 cells * 5 vertices is 30720, and four triangles per cell
    // make 24576.
    EXPECT_EQ(base.mNumVertices, 30720u);
    // Twelve indices per cell put cell 2 at index 24, with corners 10 to 13 and centre 14. The
    // last triangle goes from 13 back to 10 to close the fan.
    const uint16_t fan[12] = {10, 11, 14, 11, 12, 14, 12, 13, 14, 13, 10, 14};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(base.mTriangles[24 + i], fan[i]);
    EXPECT_EQ(terrain->mBlendList->mNumVertices, 0u);
    // Six indices per quad put quad 2 at index 12, over vertices 8 to 11.
    const uint16_t quad[6] = {8, 9, 10, 10, 11, 8};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grass.mTriangles[12 + i], quad[i]);
    // Every quad the grass vertices can hold has its two triangles.
    const uint16_t* last = grass.mTriangles + 6 * (30720 / 4 - 1);
    // The last of the 7680 quads begins at vertex 30716; its fifth index is its fourth corner,
    // 30719.
    EXPECT_EQ(last[0], 30716);
    EXPECT_EQ(last[4], 30719);
}

TEST(TerrainGeometry, BasePassWritesFiveVerticesPerCellIntoItsSlot)
{
    auto terrain = MakeTerrain(2, 2);
    TerrainPatch* patch = terrain->GetPatch(1, 1);
    // Cell (9, 8): the second cell of patch (1, 1), odd x, even z.
    terrain->mHeights[terrain->SampleIndex(9, 8)] = 100;
    terrain->mHeights[terrain->SampleIndex(10, 8)] = 300;
    terrain->mColors[terrain->SampleIndex(9, 8)] = 10;
    terrain->mColors[terrain->SampleIndex(10, 8)] = 20;
    terrain->mColors[terrain->SampleIndex(10, 9)] = 30;
    terrain->mColors[terrain->SampleIndex(9, 9)] = 41;
    terrain->mShadows[terrain->SampleIndex(10, 9)] = 1.0f;
    SetMaterial(*terrain, 9, 8, 5);
    SetMaterial(*terrain, 10, 8, 7);
    SetMaterial(*terrain, 10, 9, 5);
    SetMaterial(*terrain, 9, 9, 6);
    // The normals are stored per sample, so they have to be computed again now that the heights
    // have changed.
    terrain->ComputeNormals(0, 0, terrain->sizeX, terrain->sizeZ);
    Slot(*terrain, patch, 3);
    patch->Render(0);

    const TerrainVertex* cell = BaseVertices(*terrain, 3) + 5;
    // Samples are 2 units apart, heights count in hundredths and z runs negative, so sample (9, 8)
    // with height 100 lies at (18, 1, -16). The centre takes the mean height of the corners: (1 +
    // 3 + 0 + 0) / 4 = 1.
    EXPECT_EQ(cell[0].mPosition, Vector3(18.0f, 1.0f, -16.0f));
    EXPECT_EQ(cell[1].mPosition, Vector3(20.0f, 3.0f, -16.0f));
    EXPECT_EQ(cell[2].mPosition, Vector3(20.0f, 0.0f, -18.0f));
    EXPECT_EQ(cell[3].mPosition, Vector3(18.0f, 0.0f, -18.0f));
    EXPECT_EQ(cell[4].mPosition, Vector3(19.0f, 1.0f, -17.0f));
    EXPECT_EQ(cell[0].mColor, terrain->mPalette[10]);
    EXPECT_EQ(cell[3].mColor, terrain->mPalette[41]);
    EXPECT_EQ(cell[2].mShadow, 1.0f);
    EXPECT_FLOAT_EQ(cell[4].mShadow, 0.25f);
    // The normal is the decoded byte triple of the sample.
    const uint8_t* bytes = terrain->mNormals + 3 * terrain->SampleIndex(9, 8);
    // A byte of 128 decodes to 0, 255 to 1 and 1 to -1.
    EXPECT_FLOAT_EQ(cell[0].mNormal.x, (float(bytes[0]) - 128.0f) / 127.0f);
    EXPECT_FLOAT_EQ(cell[0].mNormal.y, (float(bytes[1]) - 128.0f) / 127.0f);
    // The mean of unit normals that differ is shorter than 1, so the centre's normal has to be
    // scaled back to unit length.
    EXPECT_NEAR(Vec3Length(&cell[4].mNormal), 1.0f, 1e-5f);
    // The smallest corner material (5) picks the tile; odd x takes the
    // tile's second column.
    const float u = TileU(5, true), v = TileV(5, false);
    EXPECT_FLOAT_EQ(cell[0].mU, u);
    EXPECT_FLOAT_EQ(cell[0].mV, v);
    EXPECT_FLOAT_EQ(cell[2].mU, u + 0.125f);
    EXPECT_FLOAT_EQ(cell[2].mV, v + 0.125f);
    EXPECT_FLOAT_EQ(cell[3].mU, u);
    EXPECT_FLOAT_EQ(cell[4].mU, u + 0.0625f);
    EXPECT_FLOAT_EQ(cell[4].mV, v + 0.0625f);
    // The centre colour averages the corners channel by channel.
    unsigned red = 0;
    // The reds are the colour indices 10, 20, 30 and 41, so the sum is 101 and the whole-number
    // division gives 25. Dividing packed colours as one number would let low bits of one channel
    // spill into the next.
    for (int k = 0; k < 4; ++k)
        red += (cell[k].mColor >> 16) & 0xFF;
    EXPECT_EQ((cell[4].mColor >> 16) & 0xFF, red / 4);
    EXPECT_EQ(Alpha(cell[4].mColor), 255u);
    // Another slot's vertices are untouched.
    EXPECT_EQ(BaseVertices(*terrain, 2)[5].mPosition, Vector3());
}

TEST(TerrainGeometry, WalkableColoursShowRedAndWhite)
{
    auto terrain = MakeTerrain(1, 1);
    // Samples (0, 0) and (1, 1) are corners 0 and 2 of the first cell, so white and red alternate
    // round it.
    terrain->mWalkable[terrain->SampleIndex(0, 0)] = 1;
    terrain->mWalkable[terrain->SampleIndex(1, 1)] = 1;
    terrain->mShowWalkable = true;
    TerrainPatch* patch = terrain->GetPatch(0, 0);
    Slot(*terrain, patch, 0);
    patch->Render(0);
    const TerrainVertex* cell = BaseVertices(*terrain, 0);
    EXPECT_EQ(cell[0].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(cell[1].mColor, 0xFFFF0000u);
    EXPECT_EQ(cell[2].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(cell[3].mColor, 0xFFFF0000u);
    // Red is 255 at all four corners, while green and blue average (255 + 0 + 255 + 0) / 4 = 127,
    // or 0x7F.
    EXPECT_EQ(cell[4].mColor, 0xFFFF7F7Fu);
}

TEST(TerrainGeometry, BlendPassAddsOneLayerPerMaterialOfAMixedCell)
{
    auto terrain = MakeTerrain(1, 1);
    TerrainPatch* patch = terrain->GetPatch(0, 0);
    Slot(*terrain, patch, 0);

    // All corners of material 0: no layers.
    patch->Render(0);
    patch->Render(1);
    EXPECT_EQ(terrain->mBlendList->mNumVertices, 0u);
    EXPECT_EQ(terrain->mBlendList->mNumTriangles, 0u);

    // Cell (3, 0) with corners 0, 1, 1, 4 in the order (x, z), (x + 1, z),
    // (x + 1, z + 1), (x, z + 1).
    SetMaterial(*terrain, 4, 0, 1);
    SetMaterial(*terrain, 4, 1, 1);
    SetMaterial(*terrain, 3, 1, 4);
    patch->Render(0);
    patch->Render(1);
    // Cell (4, 0) shares the corners at x = 4 and is mixed as well (1, 0, 0, 1).
    const TriangleList& blend = *terrain->mBlendList;
    const TerrainVertex* layers = reinterpret_cast<const TerrainVertex*>(blend.mVertices);
    // Cells 2 (corners 0, 0, 4, 0), 3 (0, 1, 1, 4) and 4 (1, 0, 0, 1) mix, and
    // so do the cells of row 1 below them: count the layers of cell 3.
    const TerrainVertex* base = BaseVertices(*terrain, 0) + 5 * 3;
    // Each row is one layer, in rising order of material. A corner is opaque in the layer of its
    // own material and clear in the others. The centre gets 64 for each corner with that material,
    // so material 1 with two corners gets 128.
    const uint32_t cornerAlphas[3][4] = {{255, 0, 0, 0}, {0, 255, 255, 0}, {0, 0, 0, 255}};
    const uint32_t centreAlphas[3] = {64, 128, 64};
    const unsigned materials[3] = {0, 1, 4};
    // Cell 2 has two layers (0, 4), so cell 3's three layers start at vertex 10.
    const TerrainVertex* cell3 = layers + 10;
    for (int layer = 0; layer < 3; ++layer)
    {
        const TerrainVertex* v = cell3 + 5 * layer;
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(Alpha(v[c].mColor), cornerAlphas[layer][c]) << layer << " " << c;
            // At the corners a layer repeats the base cell's colour and position, so it lies
            // exactly on the same surface.
            EXPECT_EQ(v[c].mColor & 0xFFFFFF, base[c].mColor & 0xFFFFFF);
            EXPECT_EQ(v[c].mPosition, base[c].mPosition);
        }
        EXPECT_EQ(Alpha(v[4].mColor), centreAlphas[layer]) << layer;
        // A layer takes the tile of its own material, where the base pass uses the smallest one
        // among the corners. Here x = 3 is odd and z = 0 even.
        EXPECT_FLOAT_EQ(v[0].mU, TileU(materials[layer], true));
        EXPECT_FLOAT_EQ(v[0].mV, TileV(materials[layer], false));
    }
    EXPECT_EQ(blend.mNumVertices % 5, 0u);
    EXPECT_EQ(blend.mNumTriangles, blend.mNumVertices / 5 * 4);

    // A second patch appends; the list never goes past its room.
    terrain->mBlendList->mNumVertices = 30710;
    patch->Render(1);
    // One layer brings 30710 to 30715; a second would fill all 30720 vertices and is not added.
    // The triangle count follows from the vertices, 6143 * 4 = 24572, although the test set only
    // the vertex count.
    EXPECT_EQ(terrain->mBlendList->mNumVertices, 30715u);
    EXPECT_EQ(terrain->mBlendList->mNumTriangles, 30715u / 5 * 4);
}

TEST(TerrainGeometry, DetailsStandOnGrassAndAreDrawnNearTheCamera)
{
    // An inner patch, so both ends of every tuft lie on the grid.
    auto terrain = MakeTerrain(3, 3);
    TerrainPatch* patch = terrain->GetPatch(1, 1);
    // Material 0 everywhere: every detail is hidden.
    SeedRand15(7);
    patch->GenerateDetails();
    // A negative size marks a detail as hidden; it keeps its place in mDetails.
    for (const TerrainDetail& detail : patch->mDetails)
        ASSERT_LT(detail.mSize, 0.0f);

    // Grass on the patch: the same seed gives the same details, now shown,
    // each within the patch, 0.75 to 1.5 high, on an atlas cell.
    for (uint32_t i = 0; i < terrain->sizeX * terrain->sizeZ; ++i)
        terrain->mMaterials[i] = 1;
    SeedRand15(7);
    patch->GenerateDetails();
    unsigned shown = 0;
    for (const TerrainDetail& detail : patch->mDetails)
    {
        // mA and mB are the two ends of a tuft's foot, so their midpoint must lie within the
        // patch: 16 to 32 units in x, and the same range negated in z.
        const Vector3 middle = (detail.mA + detail.mB) * 0.5f;
        ASSERT_GE(middle.x, 16.0f);
        ASSERT_LT(middle.x, 32.0f);
        ASSERT_LE(middle.z, -16.0f);
        ASSERT_GT(middle.z, -32.0f);
        ASSERT_GE(detail.mSize, 0.75f);
        ASSERT_LT(detail.mSize, 1.5f);
        // Multiples of 0.25 are exact in a float, so the remainder can be compared with zero
        // directly.
        ASSERT_EQ(std::fmod(detail.mU, 0.25f), 0.0f);
        shown += detail.mSize > 0.0f;
    }
    EXPECT_EQ(shown, 300u);

    // A dip below height 0 hides what stands in it until an edit re-seats it.
    for (uint32_t i = 0; i < terrain->sizeX * terrain->sizeZ; ++i)
        terrain->mHeights[i] = -50;
    patch->ReheightDetails();
    for (const TerrainDetail& detail : patch->mDetails)
        ASSERT_LT(detail.mSize, 0.0f);
    for (uint32_t i = 0; i < terrain->sizeX * terrain->sizeZ; ++i)
        terrain->mHeights[i] = 20;
    patch->ReheightDetails();
    // Reheighting shows a detail again as well as hiding it: height 20 is 0.2 units, no longer
    // below 0.
    EXPECT_GT(patch->mDetails[0].mSize, 0.0f);
    EXPECT_FLOAT_EQ(patch->mDetails[0].mA.y, 0.2f);

    // The camera 79.5 units from the patch corner (16, -16) sees 250 tufts
    // of four vertices; at 80.5 it sees none.
    terrain->mViewerPosition = Vector3(16.0f, 5.0f, -16.0f - 79.5f);
    patch->Render(2);
    const TriangleList& grass = *terrain->mGrassList;
    // 250 of the 300 tufts are drawn, with 250 * 4 = 1000 vertices and 250 * 2 = 500 triangles.
    ASSERT_EQ(grass.mNumVertices, 1000u);
    EXPECT_EQ(grass.mNumTriangles, 500u);
    const GrassVertex* quad = reinterpret_cast<const GrassVertex*>(grass.mVertices);
    const TerrainDetail& first = patch->mDetails[0];
    // Vertex 0 is mA raised by the tuft's size and vertex 2 is mB on the ground, so they are
    // opposite corners of the quad. The top is opaque, and alpha 0 at vertex 3 lets the foot fade
    // out.
    EXPECT_EQ(quad[0].mPosition, Vector3(first.mA.x, first.mA.y + first.mSize, first.mA.z));
    EXPECT_EQ(quad[2].mPosition, first.mB);
    EXPECT_EQ(Alpha(quad[0].mColor), 255u);
    EXPECT_EQ(Alpha(quad[3].mColor), 0u);
    EXPECT_FLOAT_EQ(quad[1].mU, first.mU + 0.25f);
    EXPECT_FLOAT_EQ(quad[2].mV, first.mV + 0.25f);

    // The grass pass appends, so without this the 1000 vertices of the last draw would still be
    // counted.
    terrain->mGrassList->mNumVertices = 0;
    terrain->mViewerPosition = Vector3(16.0f, 5.0f, -16.0f - 80.5f);
    patch->Render(2);
    EXPECT_EQ(grass.mNumVertices, 0u);
}

TEST(TerrainGeometry, BoundsMaterialFlagsAndSlots)
{
    auto terrain = MakeTerrain(2, 2);
    TerrainPatch* patch = terrain->GetPatch(0, 0);
    // The patch reads its own samples and the first row and column of its
    // neighbours; (9, 0) lies outside it.
    terrain->mHeights[terrain->SampleIndex(8, 8)] = -250;
    terrain->mHeights[terrain->SampleIndex(3, 3)] = 700;
    terrain->mHeights[terrain->SampleIndex(9, 0)] = 9000;
    SetMaterial(*terrain, 8, 8, 6);
    SetMaterial(*terrain, 9, 0, 3);
    // The samples were written straight into the arrays, so the box and the flags must be brought
    // up to date by hand.
    patch->UpdateBounds();
    patch->UpdateMaterialFlags();
    EXPECT_FLOAT_EQ(patch->mBox.min.y, -2.5f);
    EXPECT_FLOAT_EQ(patch->mBox.max.y, 7.0f);
    EXPECT_EQ(patch->mBox.max.x, 16.0f);
    EXPECT_EQ(patch->mBox.min.z, -16.0f);
    EXPECT_EQ(patch->mTerrainBox.min.y, patch->mBox.min.y);
    EXPECT_FLOAT_EQ(patch->mCenter.y, 2.25f);
    // Half the extents are 8, 4.75 and 8, so the sphere just reaches the corners of the box.
    EXPECT_FLOAT_EQ(patch->mRadius, std::sqrt(64.0f + 64.0f + 4.75f * 4.75f));
    EXPECT_EQ(patch->mMaterialPresent[0], 1);
    EXPECT_EQ(patch->mMaterialPresent[6], 1);
    EXPECT_EQ(patch->mMaterialPresent[3], 0);

    // A released patch that is queued again gets its old slot back.
    Slot(*terrain, patch, 5);
    patch->mQueued = 1;
    terrain->InvalidateRegion(0, 0, 7, 7);
    EXPECT_EQ(patch->mVisibilityID, -1);
    EXPECT_EQ(patch->mPreviousVisibilityID, 5);
    EXPECT_EQ(patch->mQueued, 0);
    EXPECT_EQ(terrain->mSlots[5], nullptr);
    // The patch has no slot by now, and a second release must not overwrite the remembered 5 with
    // -1.
    patch->ReleaseSlot();
    EXPECT_EQ(patch->mPreviousVisibilityID, 5);
}

TEST(TerrainGeometryDeathTest, BasePassWithoutASlotIsAProgrammingError)
{
    SKIP_WITHOUT_ASSERTIONS();
    auto terrain = MakeTerrain(1, 1);
    // A new patch has no slot, so its mVisibilityID is -1 and the base pass has nowhere to write.
    // The text is a pattern looked for in the dying process's error output.
    EXPECT_DEATH(terrain->GetPatch(0, 0)->Render(0), "mVisibilityID != -1");
}

TEST(TerrainGeometry, BuffersAreMadeAndRefilledAfterADeviceLoss)
{
    Window* window = CreateProgramWindow("terrain", 0, 0, 64, 48, true);
    ASSERT_NE(window, nullptr);
    {
        // The inner block ends the terrain and then the device before their window is destroyed.
        Device3D device(window, true);
        auto terrain = MakeTerrain(1, 1);
        terrain->CreateGraphics(&device);
        ASSERT_NE(terrain->mVertexBuffer, nullptr);
        EXPECT_EQ(terrain->mVertexBuffer->GetStride(), 52u);
        // One buffer serves two lists: of its 61440 vertices the first 30720 are the base list's
        // and the rest the blend list's. That is why the blend comparison below starts at 30720 *
        // 52 bytes.
        EXPECT_EQ(terrain->mVertexBuffer->GetCount(), 61440u);
        EXPECT_EQ(terrain->mGrassVertexBuffer->GetStride(), 24u);
        EXPECT_EQ(terrain->mVertexBuffer->GetVertexDeclaration(), 0x310252u);
        EXPECT_EQ(terrain->mGrassVertexBuffer->GetVertexDeclaration(), 0x142u);
        EXPECT_EQ(terrain->mBaseIndexBuffer->GetData()[5], terrain->mBaseList->mTriangles[5]);
        // The last index of the list: 24576 * 3 - 1 = 73727.
        EXPECT_EQ(terrain->mBaseIndexBuffer->GetData()[73727], terrain->mBaseList->mTriangles[73727]);

        TerrainPatch* patch = terrain->GetPatch(0, 0);
        // Makes the cells beside this sample mixed. With an empty blend list the comparison below
        // would cover zero bytes and prove nothing.
        SetMaterial(*terrain, 1, 0, 2);
        Slot(*terrain, patch, 0);
        patch->Render(0);
        patch->Render(1);
        terrain->mVertexBuffer->GetOnDeviceLostCallback()(terrain->mVertexBuffer);
        const uint8_t* written = terrain->mVertexBuffer->GetData();
        EXPECT_EQ(0, memcmp(written, terrain->mBaseList->mVertices, 320 * 52));
        EXPECT_EQ(0,
                  memcmp(written + 30720 * 52, terrain->mBlendList->mVertices, terrain->mBlendList->mNumVertices * 52));
        EXPECT_EQ(terrain->mBlendIndexBuffer->GetData()[4], terrain->mBlendList->mTriangles[4]);
    }
    DestroyProgramWindow(window);
}

TEST(TerrainGeometry, EveryTerrainRefillsItsOwnBuffersAfterADeviceLoss)
{
    Window* window = CreateProgramWindow("terrains", 0, 0, 64, 48, true);
    ASSERT_NE(window, nullptr);
    {
        Device3D device(window, true);
        // Two terrains with buffers at once (a client world beside a
        // character preview, or the next level loading before the last goes).
        auto first = MakeTerrain(1, 1);
        auto second = MakeTerrain(1, 1);
        first->CreateGraphics(&device);
        second->CreateGraphics(&device);
        second->mHeights[second->SampleIndex(1, 1)] = 500;
        for (Terrain* terrain : {first.get(), second.get()})
        {
            Slot(*terrain, terrain->GetPatch(0, 0), 0);
            terrain->GetPatch(0, 0)->Render(0);
        }
        // The changed height must make the lists differ, or a refill from the wrong terrain would
        // go unnoticed.
        ASSERT_NE(0, memcmp(first->mBaseList->mVertices, second->mBaseList->mVertices, 320 * 52));

        const std::vector<uint8_t> zeros(320 * 52, 0);
        auto refilledFromItsOwnList = [&](Terrain* terrain)
        {
            // Clearing slot 0's 320 vertices first means that a match comes from the callback, not
            // from an earlier fill. The callback is given only the buffer and must still reach the
            // right terrain's list.
            terrain->mVertexBuffer->Write(0, zeros.data(), 320);
            terrain->mVertexBuffer->GetOnDeviceLostCallback()(terrain->mVertexBuffer);
            return memcmp(terrain->mVertexBuffer->GetData(), terrain->mBaseList->mVertices, 320 * 52) == 0;
        };
        EXPECT_TRUE(refilledFromItsOwnList(first.get()));
        EXPECT_TRUE(refilledFromItsOwnList(second.get()));
        // The end of one terrain must leave the other's callback working.
        second.reset();
        EXPECT_TRUE(refilledFromItsOwnList(first.get()));
    }
    DestroyProgramWindow(window);
}
