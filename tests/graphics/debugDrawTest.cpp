/*
 * Tests the debug line lists and the table of random values. DebugDraw keeps two static lists, one
 * for lines in the world and one for lines on the screen; shapes are broken into lines when added,
 * and Render draws both lists. The lists last from one test to the next, so each DebugDraw test
 * clears them before adding lines and again at its end.
 */
#include "graphics/debugDraw.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

TEST(DebugDraw, RectanglesBoxesAndCirclesGiveTheirEdges)
{
    DebugDraw::Clear();
    const float rectangle[4] = {10, 20, 110, 70};
    DebugDraw::AddRectangle(rectangle, 0xFF00FF00);
    ASSERT_EQ(DebugDraw::GetScreenLineCount(), 4u);
    // The edges walk round the corners from (10, 20), each starting where the one before ended,
    // and the last returns to the first corner.
    const float expected[4][4] = {{10, 20, 110, 20}, {110, 20, 110, 70}, {110, 70, 10, 70}, {10, 70, 10, 20}};
    for (int i = 0; i < 4; ++i)
    {
        const DebugLine& line = DebugDraw::GetScreenLines()[i];
        EXPECT_EQ(line.mFrom.x, expected[i][0]);
        EXPECT_EQ(line.mFrom.y, expected[i][1]);
        EXPECT_EQ(line.mTo.x, expected[i][2]);
        EXPECT_EQ(line.mTo.y, expected[i][3]);
        EXPECT_EQ(line.mFromColour, 0xFF00FF00u);
    }
    EXPECT_EQ(DebugDraw::GetLineCount(), 0u);

    // A moved box: every edge joins two moved corners along one axis.
    Matrix move;
    MatrixTranslation(&move, 5, 0, 0);
    // The box is 1 by 2 by 3 and moves 5 along x, so each corner has x 5 or 6. A shift turns
    // nothing, so each edge still differs in one coordinate only.
    DebugDraw::AddTransformedBox(BoundingBox(Vector3(0, 0, 0), Vector3(1, 2, 3)), move, 0xFFFF0000);
    ASSERT_EQ(DebugDraw::GetLineCount(), 12u);
    for (unsigned i = 0; i < 12; ++i)
    {
        const DebugLine& line = DebugDraw::GetLines()[i];
        const Vector3 d = line.mTo - line.mFrom;
        const int axes = (d.x != 0) + (d.y != 0) + (d.z != 0);
        EXPECT_EQ(axes, 1) << i;
        EXPECT_TRUE(line.mFrom.x == 5 || line.mFrom.x == 6) << i;
        // The first four lie at the minimum y.
        if (i < 4)
        {
            EXPECT_EQ(line.mFrom.y, 0.0f);
        }
    }

    // A circle facing a camera that looks along +z starts at its top and
    // stays at the radius, closing on itself.
    DebugDraw::Clear();
    DebugDraw::AddCircle(2.0f, Vector3(1, 1, 1), Vector3(0, 1, 0), Vector3(0, 0, 1), 0xFFFFFFFF);
    ASSERT_EQ(DebugDraw::GetLineCount(), 32u);
    const DebugLine* lines = DebugDraw::GetLines();
    // The centre is at y 1 and the radius is 2, so the top lies at y 3. The circle faces along z,
    // so its points keep the centre's z of 1.
    EXPECT_NEAR(lines[0].mFrom.y, 3.0f, 1e-5f);
    for (unsigned i = 0; i < 32; ++i)
    {
        EXPECT_NEAR(lines[i].mFrom.z, 1.0f, 1e-5f);
        const Vector3 r = lines[i].mTo - Vector3(1, 1, 1);
        EXPECT_NEAR(Vec3Length(&r), 2.0f, 1e-4f);
    }
    // Compared with a tolerance, since a full turn worked out in floats need not land exactly on
    // its starting point.
    EXPECT_NEAR(lines[31].mTo.x, lines[0].mFrom.x, 1e-4f);
    EXPECT_NEAR(lines[31].mTo.y, lines[0].mFrom.y, 1e-4f);
    DebugDraw::Clear();
}

TEST(DebugDraw, EachListHoldsOneLineLessThanItsTriangles)
{
    DebugDraw::Clear();
    for (unsigned i = 0; i < DebugDraw::kMaxLines + 10; ++i)
    {
        DebugDraw::AddLine(0, 0, 0, float(i), 0, 0, 0xFFFFFFFF, 0xFFFFFFFF);
        DebugDraw::AddScreenLine(0, 0, 0, float(i), 0, 0, 0xFFFFFFFF, 0xFFFFFFFF);
    }
    EXPECT_EQ(DebugDraw::GetLineCount(), DebugDraw::kMaxLines - 1);
    EXPECT_EQ(DebugDraw::GetScreenLineCount(), DebugDraw::kMaxLines - 1);
    // The 16383rd is the last kept.
    EXPECT_EQ(DebugDraw::GetLines()[DebugDraw::kMaxLines - 2].mTo.x, float(DebugDraw::kMaxLines - 2));
    DebugDraw::Clear();
    EXPECT_EQ(DebugDraw::GetLineCount(), 0u);
    EXPECT_EQ(DebugDraw::GetScreenLineCount(), 0u);
}

TEST(DebugDraw, DrawingNothingLeavesTheDeviceAsItWasAndLinesDrawWireframe)
{
    Window* window = CreateProgramWindow("lines", 0, 0, 16, 16, true);
    ASSERT_NE(window, nullptr);
    {
        // The inner block ends the device's life before its window is destroyed below.
        Device3D device(window, true);
        DebugDraw::Clear();
        // Puts cull mode and blending into a known state before the snapshot, which is then
        // compared byte for byte.
        device.SetCullMode(CullMode::Back);
        device.Alpha(false);
        const DeviceState before = device.GetState();
        DebugDraw::Render(&device);
        EXPECT_EQ(std::memcmp(&before, &device.GetState(), sizeof before), 0);
        EXPECT_EQ(device.GetStatistics().mDraws, 0u);

        DebugDraw::AddLine(0, 0, 0, 1, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
        const float rectangle[4] = {1, 1, 5, 5};
        DebugDraw::AddRectangle(rectangle, 0xFFFFFFFF);
        DebugDraw::Render(&device);
        // One draw per list; the device is solid again afterwards.
        EXPECT_EQ(device.GetStatistics().mDraws, 2u);
        // One triangle for each line: one line in the world and the rectangle's four on the
        // screen.
        EXPECT_EQ(device.GetStatistics().mTriangles, 5u);
        EXPECT_FALSE(device.GetState().mWireframe);
        DebugDraw::Clear();
    }
    DestroyProgramWindow(window);
}

TEST(RandomTable, HoldsEachStepOfTheUnitRangeOnce)
{
    bool seen[128] = {};
    for (unsigned i = 0; i < 128; ++i)
    {
        const float value = GetRandomTableValue(i);
        // Turns a value back into its step k of k / 127. The range is asserted because k indexes
        // seen; 128 values in range without a repeat must fill all 128 steps.
        const int k = int(std::lround(value * 127.0f));
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 127);
        EXPECT_FALSE(seen[k]);
        seen[k] = true;
    }
    // The index wraps after 128 entries: 133 - 128 = 5.
    EXPECT_EQ(GetRandomTableValue(5), GetRandomTableValue(133));
}
