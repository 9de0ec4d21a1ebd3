/*
 * Checks the markers that line a ring inside a terrain's edge: their number, their place and
 * height, the limit of the batch and the state they are drawn with. BoundaryLines keeps one shared
 * batch, which the fixture creates before a test and destroys after it. The tests fill that batch
 * through Rebuild or AddLine and then read its counts and raw vertices through GetBatch.
 */
#include "world/boundaryLines.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "world/terrain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace
{
class BoundaryLinesTest : public testing::Test
{
protected:
    void SetUp() override { BoundaryLines::Create(); }
    void TearDown() override
    {
        BoundaryLines::Destroy();
        EXPECT_EQ(BoundaryLines::GetBatch(), nullptr);
        BoundaryLines::Destroy(); // twice is harmless
    }

    static void Position(unsigned vertex, float out[3])
    {
        const TriangleList* batch = BoundaryLines::GetBatch();
        // Vertices are raw bytes, so the step is the batch's own stride, and the position must be
        // the first three floats of a vertex.
        memcpy(out, batch->mVertices + vertex * batch->mVertexStride, 3 * sizeof(float));
    }
};

TEST_F(BoundaryLinesTest, MarkerCountsFollowTheTerrainSize)
{
    struct Case
    {
        uint32_t patchesX, patchesZ;
        unsigned markers;
    };
    // A patch is 8 samples wide and the ring keeps 64 samples from the edge. 32 x 20 patches make
    // 256 x 160 samples, so the ring spans columns 64 to 191 and rows 64 to 95: sides of 128 and
    // 32, less 4 for the shared corners. 16 patches make 128 samples, which the two margins use
    // up.
    const Case cases[] = {
        {32, 32, 2 * 128 + 2 * 128 - 4}, {16, 16, 0}, {32, 16, 0}, {32, 20, 2 * 128 + 2 * 32 - 4}, {128, 128, 3580},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.patchesX << " x " << c.patchesZ);
        Terrain terrain(nullptr);
        terrain.Create(c.patchesX, c.patchesZ);
        BoundaryLines::Rebuild(&terrain);
        const TriangleList* batch = BoundaryLines::GetBatch();
        EXPECT_EQ(batch->mNumTriangles, c.markers);
        EXPECT_EQ(batch->mNumVertices, 3 * c.markers);
    }
}

TEST_F(BoundaryLinesTest, MarkersStandOnTheRingAtTheSampleHeights)
{
    Terrain terrain(nullptr);
    terrain.Create(32, 20); // 256 x 160 samples
    terrain.mHeights[64 * 256 + 64] = 250;
    BoundaryLines::Rebuild(&terrain);
    const TriangleList* batch = BoundaryLines::GetBatch();
    ASSERT_GT(batch->mNumTriangles, 0u);

    // The first marker: column 64 of row 64, one unit tall, a degenerate
    // triangle (p1, p1, p2) in opaque white.
    float p1[3], p1again[3], p2[3];
    Position(0, p1);
    Position(1, p1again);
    Position(2, p2);
    // Samples are 2 units apart, rows run towards negative z and 100 height steps make a unit, so
    // sample (64, 64) at 250 stands at (128, 2.5, -128).
    EXPECT_FLOAT_EQ(p1[0], 128.0f);
    EXPECT_FLOAT_EQ(p1[1], 2.5f);
    EXPECT_FLOAT_EQ(p1[2], -128.0f);
    EXPECT_EQ(memcmp(p1, p1again, sizeof(p1)), 0);
    EXPECT_FLOAT_EQ(p2[1], 3.5f);
    EXPECT_EQ(batch->mTriangles[0], 0);
    EXPECT_EQ(batch->mTriangles[2], 2);
    uint32_t colour = 0;
    memcpy(&colour, batch->mVertices + 2 * batch->mVertexStride + 24, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);

    // Every marker lies on rows 64 or 95 or on columns 64 or 191.
    std::set<std::pair<int, int>> seen;
    for (unsigned t = 0; t < batch->mNumTriangles; ++t)
    {
        float p[3];
        Position(3 * t, p);
        const int column = int(p[0] / 2.0f), row = int(-p[2] / 2.0f);
        EXPECT_TRUE(row == 64 || row == 95 || column == 64 || column == 191) << row << " " << column;
        // Inserting a pair twice fails, so a corner drawn for both its row and its column would
        // show here.
        EXPECT_TRUE(seen.insert({row, column}).second);
    }

    // A rebuild starts from an empty batch.
    BoundaryLines::Rebuild(&terrain);
    // Still 316, not 632, and read through the pointer taken before the second rebuild.
    EXPECT_EQ(batch->mNumTriangles, 2 * 128 + 2 * 32 - 4u);
}

TEST_F(BoundaryLinesTest, FullBatchDropsFurtherMarkers)
{
    for (int i = 0; i < 4000; ++i)
    {
        BoundaryLines::AddLine(float(i), 0, 0, float(i), 1, 0, 0xFFFFFFFF, 0xFFFFFFFF);
    }
    const TriangleList* batch = BoundaryLines::GetBatch();
    EXPECT_EQ(batch->mNumTriangles, 3583u);
    EXPECT_EQ(batch->mNumVertices, 3 * 3583u);
    float last[3];
    // Marker 3582 is the last that fits; finding its own x there shows that later lines did not
    // overwrite it.
    Position(3 * 3582, last);
    EXPECT_EQ(last[0], 3582.0f);
}

TEST_F(BoundaryLinesTest, RenderDrawsTheBatchAsUnlitBlendedLines)
{
    Window* window = CreateProgramWindow("border", 0, 0, 32, 32, true);
    ASSERT_NE(window, nullptr);
    {
        // The device lives in an inner block so that it is gone before its window is destroyed.
        auto device = std::make_unique<Device3D>(window, true);
        device->ResetStatistics();
        BoundaryLines::Render(device.get()); // empty: nothing
        EXPECT_EQ(device->GetStatistics().mDraws, 0u);

        Terrain terrain(nullptr);
        terrain.Create(32, 32);
        BoundaryLines::Rebuild(&terrain);
        // Switched on first, so that finding it off afterwards is the work of Render.
        device->Lighting(true);
        BoundaryLines::Render(device.get());
        EXPECT_EQ(device->GetStatistics().mDraws, 1u);
        EXPECT_EQ(device->GetStatistics().mTriangles, 508u);
        const DeviceState& state = device->GetState();
        EXPECT_FALSE(state.mLighting);
        EXPECT_FALSE(state.mWireframe);
        EXPECT_FALSE(state.mAlphaBlend);
    }
    DestroyProgramWindow(window);
}
} // namespace
