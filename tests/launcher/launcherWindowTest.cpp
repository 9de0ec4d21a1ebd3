/*
 * Opens a real launcher window, shows one frame with the bar at 0.4, and saves the window's
 * content as a BMP to compare it with the frame at chosen pixels. The screen saver has to be held
 * back while the window is open and allowed again once it is closed. Without a display the test is
 * skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/launcherDrawing.h"
#include "launcherTestFiles.h"
#include "platform/graphics/launcherWindow.h"

namespace
{
uint32_t Read32(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}

// The red, green and blue of pixel (x, y) of an uncompressed 24- or 32-bit BMP.
uint32_t BmpPixel(const Bytes& bmp, unsigned x, unsigned y)
{
    const uint32_t offset = Read32(bmp, 10);
    const int32_t width = static_cast<int32_t>(Read32(bmp, 18));
    const int32_t height = static_cast<int32_t>(Read32(bmp, 22));
    const unsigned bytesPerPixel = (bmp[28] | (bmp[29] << 8)) / 8;
    // Rows are padded to a multiple of four bytes: 401 pixels of three bytes take 1203, stored as
    // 1204.
    const size_t row = (size_t(width) * bytesPerPixel + 3) & ~size_t(3);
    // A positive height means bottom-up rows: with 300 rows, y 0 is stored row 299. A negative one
    // means top-down.
    const size_t storedRow = height > 0 ? size_t(height - 1 - int32_t(y)) : y;
    const size_t at = offset + storedRow * row + size_t(x) * bytesPerPixel;
    return uint32_t(bmp[at]) | (uint32_t(bmp[at + 1]) << 8) | (uint32_t(bmp[at + 2]) << 16);
}

TEST(LauncherWindow, ShowsTheBackgroundWithTheProgressBarPartWay)
{
    if (!LauncherWindowOpen("Launcher - Downloading Mirelune", kLauncherFrameWidth, kLauncherFrameHeight))
        GTEST_SKIP() << "no display";
    EXPECT_FALSE(ScreenSaverAllowed());
    std::vector<unsigned char> bitmap = MakeBackgroundBitmap();
    LauncherFrame background;
    ASSERT_TRUE(LoadBackground(bitmap.data(), bitmap.size(), background));
    LauncherFrame frame = background;
    DrawProgressDisplay(frame, 0.4);
    EXPECT_TRUE(LauncherWindowUpdate(frame.data()));
    EXPECT_FALSE(LauncherWindowCloseRequested());

    const auto shot = MakeTestFolder("window") / "launcherWindow.bmp";
    ASSERT_TRUE(LauncherWindowSaveBmp(shot.c_str()));
    LauncherWindowClose();
    EXPECT_TRUE(ScreenSaverAllowed());

    const Bytes bmp = ReadBytes(shot);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(Read32(bmp, 18), kLauncherFrameWidth);
    // What is on screen is the frame: the bar up to x 42 + 126, the picture
    // beyond it, the frames around it.
    for (auto [x, y] : {std::pair{42u, 232u}, {168u, 240u}, {169u, 240u}, {300u, 240u}, {40u, 230u}, {200u, 100u}})
        EXPECT_EQ(BmpPixel(bmp, x, y), frame[size_t(y) * kLauncherFrameWidth + x] & 0xFFFFFFu) << x << "," << y;
    // The bar's edge must be visible; with equal colours, the checks above could not place it.
    EXPECT_NE(BmpPixel(bmp, 168, 240), BmpPixel(bmp, 169, 240));
}
} // namespace
