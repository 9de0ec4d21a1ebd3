/*
 * Checks the window functions twice, once on a headless window that needs no display and once on a
 * real one, skipped where no window system is available. Both tests create a window, change its
 * size, read the client size back and destroy it.
 */
#include "platform/graphics/window.h"

#include <gtest/gtest.h>

namespace
{
// The headless record keeps what the shell sets, so that the code above it
// runs the same without a display.
TEST(Window, HeadlessRecordKeepsSizeAndState)
{
    Window* window = CreateProgramWindow("title", 10, 20, 640, 480, true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsHeadlessWindow(window));
    EXPECT_EQ(GetNativeWindow(window), nullptr);
    unsigned width = 0, height = 0;
    GetWindowClientSize(window, width, height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    SetWindowOuterSize(window, 806, 625);
    GetWindowClientSize(window, width, height);
    EXPECT_EQ(width, 806u) << "a headless window has no frame";
    EXPECT_EQ(height, 625u);
    EXPECT_FALSE(IsWindowMinimized(window));
    MinimizeWindow(window);
    EXPECT_TRUE(IsWindowMinimized(window));
    DestroyProgramWindow(window);
    // Nothing is expected of the null call except that it returns.
    DestroyProgramWindow(nullptr);
}

TEST(Window, OnADisplayTheClientAreaHasTheAskedSize)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    Window* window = CreateProgramWindow("title", 0, 0, 320, 200, false);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsHeadlessWindow(window));
    unsigned width = 0, height = 0;
    GetWindowClientSize(window, width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 200u);
    WindowFrameSizes frame = MeasureWindowFrame();
    // The outer size includes the frame, so adding the measured borders on both sides to 400 by
    // 300 must leave exactly that much client area.
    SetWindowOuterSize(window, 400 + frame.mLeft + frame.mRight, 300 + frame.mTop + frame.mBottom);
    GetWindowClientSize(window, width, height);
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 300u);
    int screenWidth = 0, screenHeight = 0;
    GetScreenWorkArea(screenWidth, screenHeight);
    EXPECT_GT(screenWidth, 0);
    EXPECT_GT(screenHeight, 0);
    DestroyProgramWindow(window);
}
} // namespace
