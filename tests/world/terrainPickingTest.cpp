/*
 * Tests ray picking on the terrain and the editor's brush strokes, in the scene set up by the
 * EditorScene fixture. Picks are compared with values worked out by hand or with BruteForcePick,
 * which tries every cell and so does not depend on the walk's choice of cells. The brush tests
 * fill a stamp with strengths, apply strokes at a sample and read back heights, painted layers,
 * the undo stack and the pause left in gLevelEditor. Where a test strokes again, it sets that
 * pause to zero first.
 */
#include "platform/graphics/geometry.h"
#include "world/editorAction.h"
#include "world/terrainBrush.h"
#include "world/terrainPatch.h"

#include "editorScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The nearest hit over every cell of the grid: what the walk must find.
bool BruteForcePick(const Terrain& terrain, Vector3 from, Vector3 to, Vector3* point)
{
    Vector3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // With a direction of length 1, the distance of a hit is in world units and can be held
    // against the segment's length. The two ends must differ, since the scale divides by the
    // distance between them.
    Ray ray{from, d * (1.0f / length)};
    // Carried from cell to cell, so that it ends up with the nearest hit of all.
    TerrainHit hit;
    float scratch[18];
    for (uint32_t z = 0; z < terrain.sizeZ; ++z)
        for (uint32_t x = 0; x < terrain.sizeX; ++x)
            terrain.TestCellHit(x, z, ray, hit, scratch);
    // The ray runs on past the segment's end, so a hit beyond that counts as a miss. On a miss the
    // caller's point is left as it was.
    if (!hit.mHit || hit.mBestDistanceSquared > length * length)
        return false;
    *point = from + ray.mDirection * std::sqrt(hit.mBestDistanceSquared);
    return true;
}

// Gives heights from 0 to 160 in steps of 40. Sample (1, 1) gets 18 % 5 * 40 = 120, or 1.2 units.
// A step in x adds 7 and a step in z adds 11, neither a multiple of 5, so direct neighbours always
// differ in height.
void Bumps(Terrain& terrain)
{
    for (uint32_t z = 0; z < terrain.sizeZ; ++z)
        for (uint32_t x = 0; x < terrain.sizeX; ++x)
            terrain.mHeights[terrain.SampleIndex(x, z)] = int16_t((x * 7 + z * 11) % 5 * 40);
}
} // namespace

TEST_F(EditorScene, VerticalPickMeetsTheGroundUnderIt)
{
    // A tilted plane: there the two picking triangles and the bilinear
    // height agree.
    for (uint32_t z = 0; z < mTerrain->sizeZ; ++z)
        for (uint32_t x = 0; x < mTerrain->sizeX; ++x)
            mTerrain->mHeights[mTerrain->SampleIndex(x, z)] = int16_t(10 * x + 20 * z);
    Vector3 point(-1.0f, -1.0f, -1.0f);
    ASSERT_TRUE(mTerrain->PickRay(Vector3(9.3f, 50.0f, -13.7f), Vector3(9.3f, -50.0f, -13.7f), &point));
    // The point lies at samples 4.65 and 6.85, where the plane is 46.5 + 137 = 183.5 high, or
    // 1.835 units.
    float ground = 0.0f;
    const Vector3 below(9.3f, 0.0f, -13.7f);
    ASSERT_TRUE(mTerrain->GetHeight(&below, &ground));
    EXPECT_NEAR(point.x, 9.3f, 1e-3f);
    EXPECT_NEAR(point.z, -13.7f, 1e-3f);
    EXPECT_NEAR(point.y, ground, 1e-3f);

    // A miss leaves the point alone: off the grid, pointing up, and a
    // segment of no length.
    const Vector3 untouched(1.0f, 2.0f, 3.0f);
    point = untouched;
    EXPECT_FALSE(mTerrain->PickRay(Vector3(9.0f, 50.0f, -13.0f), Vector3(9.0f, 60.0f, -13.0f), &point));
    EXPECT_FALSE(mTerrain->PickRay(Vector3(-9.0f, 50.0f, 13.0f), Vector3(-9.0f, -50.0f, 13.0f), &point));
    EXPECT_FALSE(mTerrain->PickRay(Vector3(9.0f, 5.0f, -13.0f), Vector3(9.0f, 5.0f, -13.0f), &point));
    EXPECT_EQ(point, untouched);
}

TEST_F(EditorScene, GrazingPicksFindTheNearestHit)
{
    Bumps(*mTerrain);
    // Shallow segments at many headings, some starting outside the grid, some
    // crossing cell corners exactly (the 45-degree ones).
    const struct
    {
        Vector3 from;
        Vector3 to;
    } cases[] = {
        {{-10.0f, 2.5f, -5.0f}, {70.0f, 0.5f, -5.0f}},     {{1.0f, 1.9f, -1.0f}, {61.0f, 0.1f, -61.0f}},
        {{3.0f, 1.7f, -1.0f}, {63.0f, 0.2f, -61.0f}},      {{60.0f, 2.2f, -2.5f}, {2.0f, 0.0f, -50.0f}},
        {{5.0f, 1.9f, 10.0f}, {13.0f, 0.0f, -60.0f}},      {{0.5f, 1.5f, -63.5f}, {63.5f, 1.4f, -0.5f}},
        {{31.0f, 30.0f, -31.0f}, {33.0f, -30.0f, -33.0f}},
    };
    for (const auto& c : cases)
    {
        Vector3 expected(0, 0, 0), found(0, 0, 0);
        const bool hit = BruteForcePick(*mTerrain, c.from, c.to, &expected);
        // The walk and the full search must agree on misses too; the points are compared only
        // after a hit.
        ASSERT_EQ(mTerrain->PickRay(c.from, c.to, &found), hit) << c.from.x << " " << c.from.z;
        if (hit)
        {
            EXPECT_NEAR(found.x, expected.x, 1e-2f);
            EXPECT_NEAR(found.y, expected.y, 1e-2f);
            EXPECT_NEAR(found.z, expected.z, 1e-2f);
        }
    }
}

TEST_F(EditorScene, DiagonalStepTestsBothCornerCells)
{
    // Over flat ground, a descending ray crosses from cell (1, 1) to (2, 2)
    // just beside their shared corner, through a sliver of cell (2, 1),
    // where it meets the ground. The walk's own positions land in (1, 1),
    // (2, 2) and (3, 3) only.
    Vector3 point(0, 0, 0);
    // The ray reaches height 0 after 1.05 / 4 = 0.2625 of its length, at x = 3 + 4 * 0.2625 = 4.05
    // and z = -3 - 3.6 * 0.2625 = -3.945. It is in cell (2, 1) only from 0.25, where it crosses x
    // = 4, to about 0.278, where it crosses z = -4.
    ASSERT_TRUE(mTerrain->PickRay(Vector3(3.0f, 1.05f, -3.0f), Vector3(7.0f, -2.95f, -6.6f), &point));
    EXPECT_NEAR(point.x, 4.05f, 1e-3f);
    EXPECT_NEAR(point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(point.z, -3.945f, 1e-3f);
}

TEST_F(EditorScene, SegmentPatchesFollowTheSegment)
{
    // Four patches of 16 units span x from 0 to 64, so the segment starts before the grid, ends
    // beyond it and stays in row 0.
    Array<TerrainPatch*>& patches = mTerrain->GetPatchesAlongSegment(Vector3(-8, 0, -8), Vector3(100, 0, -8));
    ASSERT_GE(patches.Size(), 4u);
    for (uint32_t column = 0; column < 4; ++column)
        EXPECT_TRUE(patches.Contains(mTerrain->GetPatch(column, 0))) << column;
    for (TerrainPatch* patch : patches)
        EXPECT_EQ(patch->mRow, 0u);
    // A segment of no length and one passing wholly beside the grid both give an empty list.
    EXPECT_TRUE(mTerrain->GetPatchesAlongSegment(Vector3(5, 0, -5), Vector3(5, 0, -5)).IsEmpty());
    EXPECT_TRUE(mTerrain->GetPatchesAlongSegment(Vector3(-50, 0, 5), Vector3(-10, 0, 50)).IsEmpty());
}

TEST_F(EditorScene, BrushStrengthFollowsTheStampToTheRegionEdge)
{
    // Every stamp cell a distinct strength, so a shifted or transposed
    // stamp or an off-by-one region shows.
    BrushStamp& stamp = gLevelEditor.mStamps[0];
    // The strengths run from 1 to 31 * 3 + 31 * 5 + 1 = 249, so none is zero or overflows its
    // byte. Rows and columns have different factors, which is what exposes swapped axes.
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            stamp.mLevels[0][r][c] = uint8_t(r * 3 + c * 5 + 1);
    const uint32_t hx = 16, hz = 17;
    const Vector3 point = SamplePoint(hx, hz);
    ApplyTerrainBrush(mTerrain, &point, BRUSH_RAISE);
    for (uint32_t z = 0; z < mTerrain->sizeZ; ++z)
        for (uint32_t x = 0; x < mTerrain->sizeX; ++x)
        {
            // The stroke covers 15 samples before the point and 14 after it. The bounds are
            // written as sums because the coordinates are unsigned and a difference could wrap.
            // The first stamp index follows x and the second z: the sample under the point uses
            // [15][15], which is 121.
            const bool inside = x + 15 >= hx && x < hx + 15 && z + 15 >= hz && z < hz + 15;
            const int expected = inside ? stamp.mLevels[0][x - hx + 15][z - hz + 15] : 0;
            ASSERT_EQ(mTerrain->RawHeight(x, z), expected) << x << "," << z;
        }
    // Lowering by the same stamp takes it all back.
    gLevelEditor.mBrushPause = 0.0f;
    ApplyTerrainBrush(mTerrain, &point, BRUSH_LOWER);
    for (uint32_t i = 0; i < mTerrain->sizeX * mTerrain->sizeZ; ++i)
        ASSERT_EQ(mTerrain->mHeights[i], 0);
}

TEST_F(EditorScene, BrushRegionIsClippedAtTheGridEdges)
{
    FillStamp(1);
    const struct
    {
        uint32_t hx;
        uint32_t x0;
        uint32_t x1;
    } cases[] = {{3, 0, 18}, {30, 15, 32}};
    // At 3 the stroke would cover -12 to 17 and is cut at 0; at 30 it would cover 15 to 44 and is
    // cut at the grid's 32 samples. x1 is one past the last sample.
    for (const auto& c : cases)
    {
        gLevelEditor.mBrushPause = 0.0f;
        // Starts each case from fresh heights, without what the previous case raised.
        mTerrain->Create(4, 4);
        const Vector3 point = SamplePoint(c.hx, 16);
        ApplyTerrainBrush(mTerrain, &point, BRUSH_RAISE);
        for (uint32_t x = 0; x < mTerrain->sizeX; ++x)
            EXPECT_EQ(mTerrain->RawHeight(x, 16), x >= c.x0 && x < c.x1 ? 1 : 0) << c.hx << " " << x;
        // The action just before the cursor is the one this stroke recorded. Its columns must be
        // clipped like the heights, or undo would cover a different region from the stroke.
        auto* snapshot = static_cast<HeightMapEditAction*>(
            gLevelEditor.mUndoStack.GetAction(gLevelEditor.mUndoStack.GetCursor() - 1));
        EXPECT_EQ(snapshot->mColumnBegin, c.x0);
        EXPECT_EQ(snapshot->mColumnEnd, c.x1);
    }
}

TEST_F(EditorScene, HeightsStopAtTheEndsOfTheirRange)
{
    FillStamp(200);
    mTerrain->mHeights[mTerrain->SampleIndex(8, 8)] = 32700;
    mTerrain->mHeights[mTerrain->SampleIndex(9, 8)] = -32700;
    const Vector3 point = SamplePoint(8, 8);
    ApplyTerrainBrush(mTerrain, &point, BRUSH_RAISE);
    // 32700 + 200 would be 32900, more than a 16-bit height can hold.
    EXPECT_EQ(mTerrain->RawHeight(8, 8), 32767);
    gLevelEditor.mBrushPause = 0.0f;
    // The raise has already lifted sample (9, 8) to -32500, so it takes two strokes to reach the
    // limit: -32700, then -32900, which stops at -32768.
    for (int i = 0; i < 2; ++i)
    {
        ApplyTerrainBrush(mTerrain, &point, BRUSH_LOWER);
        gLevelEditor.mBrushPause = 0.0f;
    }
    EXPECT_EQ(mTerrain->RawHeight(9, 8), -32768);
}

TEST_F(EditorScene, SmoothingFlatGroundChangesNothing)
{
    // A height below zero also checks the average of negative values: five times -250, divided by
    // 5, must give -250 again.
    for (uint32_t i = 0; i < mTerrain->sizeX * mTerrain->sizeZ; ++i)
        mTerrain->mHeights[i] = -250;
    FillStamp(50);
    const std::vector<uint8_t> before = EditedLayers();
    const Vector3 point = SamplePoint(12, 12);
    ApplyTerrainBrush(mTerrain, &point, BRUSH_SMOOTH);
    EXPECT_EQ(EditedLayers(), before);
    EXPECT_EQ(gLevelEditor.mFlattenHeight, -250);
    // The step is recorded, and a second stroke that changes nothing again
    // is not recorded twice.
    EXPECT_EQ(gLevelEditor.mUndoStack.GetCount(), 1u);
    gLevelEditor.mBrushPause = 0.0f;
    ApplyTerrainBrush(mTerrain, &point, BRUSH_SMOOTH);
    EXPECT_EQ(gLevelEditor.mUndoStack.GetCount(), 1u);
}

TEST_F(EditorScene, SmoothingPullsASpikeTowardsItsNeighbours)
{
    // At full strength a sample moves all the way to its target, the mean of itself and its four
    // direct neighbours. The stroke works in place, so later samples read heights it has already
    // changed.
    FillStamp(255);
    mTerrain->mHeights[mTerrain->SampleIndex(12, 12)] = 300;
    const Vector3 point = SamplePoint(12, 12);
    ApplyTerrainBrush(mTerrain, &point, BRUSH_SMOOTH);
    // The samples before it in the stroke (left and above) were already
    // pulled up to 300 / 5; the spike's own target then is (300 + 60 + 60) / 5.
    EXPECT_EQ(mTerrain->RawHeight(11, 12), 60);
    EXPECT_EQ(mTerrain->RawHeight(12, 11), 60);
    EXPECT_EQ(mTerrain->RawHeight(12, 12), 84);
}

TEST_F(EditorScene, PaintAndWalkableStrokesNeedAStrengthOfTwo)
{
    BrushStamp& stamp = gLevelEditor.mStamps[0];
    // Strength 1 on the stroke's row, 2 on the next one.
    const uint32_t hx = 16, hz = 16;
    for (int r = 0; r < 32; ++r)
    {
        // The second stamp index runs along z with 15 at the stroke's centre, so column 15 lands
        // on hz and column 16 on hz + 1.
        stamp.mLevels[0][r][15] = 1;
        stamp.mLevels[0][r][16] = 2;
    }
    gLevelEditor.mColourIndex = 200;
    gLevelEditor.mMaterial = 6;
    const Vector3 point = SamplePoint(hx, hz);
    const struct
    {
        int type;
        const uint8_t* layer;
        uint8_t before;
        uint8_t painted;
        bool keepsPause;
    } cases[] = {
        {BRUSH_PAINT_COLOUR, mTerrain->mColors, 10, 200, false},
        {BRUSH_PAINT_COLOUR_AND_MATERIAL, mTerrain->mMaterials, 1, 6, false},
        {BRUSH_WALKABLE, mTerrain->mWalkable, 0, 1, true},
        {BRUSH_NOT_WALKABLE, mTerrain->mWalkable, 1, 0, true},
    };
    for (const auto& c : cases)
    {
        const uint32_t n = mTerrain->sizeX * mTerrain->sizeZ;
        // The layer is filled with a value other than the painted one, so a sample the stroke
        // leaves alone can be told from one it changes.
        memset(const_cast<uint8_t*>(c.layer), c.before, n);
        gLevelEditor.mBrushPause = 0.0f;
        ApplyTerrainBrush(mTerrain, &point, c.type);
        EXPECT_EQ(c.layer[mTerrain->SampleIndex(hx, hz)], c.before) << c.type;
        EXPECT_EQ(c.layer[mTerrain->SampleIndex(hx, hz + 1)], c.painted) << c.type;
        EXPECT_EQ(c.layer[mTerrain->SampleIndex(hx, hz + 2)], c.before) << c.type;
        // Walkable strokes leave a pause behind; paint strokes do not.
        EXPECT_EQ(gLevelEditor.mBrushPause > 0.0f, c.keepsPause) << c.type;
    }
}

TEST_F(EditorScene, BrushOffTheGridRecordsNothing)
{
    FillStamp(5);
    // The grid lies at positive x and negative z, so this point is off it in both directions. The
    // stroke must leave neither an undo step nor a pause.
    const Vector3 point(-5.0f, 0.0f, 5.0f);
    ApplyTerrainBrush(mTerrain, &point, BRUSH_RAISE);
    EXPECT_EQ(gLevelEditor.mUndoStack.GetCount(), 0u);
    EXPECT_EQ(gLevelEditor.mBrushPause, 0.0f);
}
