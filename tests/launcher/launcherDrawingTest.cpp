/*
 * Checks the launcher's software drawing by reading single pixels back out of a frame in memory,
 * so no window is needed. Filled makes an even frame, the drawing calls change it in place, and At
 * picks out the pixel to compare. The last test turns a bitmap file held in memory into a frame.
 */
#include <gtest/gtest.h>

#include "launcher/launcherDrawing.h"

namespace
{
LauncherFrame Filled(uint32_t pixel)
{
    return LauncherFrame(size_t(kLauncherFrameWidth) * kLauncherFrameHeight, pixel);
}

uint32_t At(const LauncherFrame& frame, unsigned x, unsigned y)
{
    return frame[size_t(y) * kLauncherFrameWidth + x];
}

TEST(LauncherDrawing, BlendsColoursByTheirAlpha)
{
    // The top byte of a colour is its alpha. 0xBF is 191, so green 221 over black gives 221 * 191
    // / 255 = 165.5, and the expected 165 shows that the result is rounded down.
    struct Case
    {
        uint32_t colour, pixel, result;
    } cases[] = {
        {0xBFEBDDB9u, 0x00000000u, 0x00B0A58Au}, // the bar over black: 176, 165, 138
        {0xBFEBDDB9u, 0x00FFFFFFu, 0x00F0E5CAu}, // over white: 240, 229, 202
        {0xBFEBDDB9u, 0x7F000000u, 0x7FB0A58Au}, // the pixel's alpha stays
        {0xFF352C14u, 0x00FFFFFFu, 0xFF352C14u}, // opaque replaces all four bytes
        {0x00123456u, 0x00654321u, 0x00654321u}, // transparent changes nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendPixel(c.colour, c.pixel), c.result) << std::hex << c.colour << " over " << c.pixel;
}

TEST(LauncherDrawing, TheProgressBarGrowsFromOnePixelToFullWidth)
{
    struct Case
    {
        // The last column is 42 + 316 * fraction, so 0.5 ends at 42 + 158 = 200. Fractions outside
        // 0 to 1 are clamped, hence 7.0 ends where 1.0 does.
        double fraction;
        unsigned lastBarX;
    } cases[] = {{0.0, 42}, {0.5, 200}, {1.0, 358}, {7.0, 358}, {-1.0, 42}};
    for (const Case& c : cases)
    {
        LauncherFrame frame = Filled(0);
        DrawProgressDisplay(frame, c.fraction);
        EXPECT_EQ(At(frame, c.lastBarX, 240), 0x00B0A58Au) << c.fraction;
        EXPECT_EQ(At(frame, c.lastBarX + 1, 240), 0u) << c.fraction;
        EXPECT_EQ(At(frame, 42, 232), 0x00B0A58Au);
        EXPECT_EQ(At(frame, 42, 249), 0u);
        // The two frames around it, each corner drawn once.
        EXPECT_EQ(At(frame, 40, 230), 0xFF352C14u);
        EXPECT_EQ(At(frame, 360, 250), 0xFF352C14u);
        EXPECT_EQ(At(frame, 39, 229), 0xFF675A34u);
        EXPECT_EQ(At(frame, 361, 251), 0xFF675A34u);
        EXPECT_EQ(At(frame, 41, 231), 0u);
    }
}

TEST(LauncherDrawing, OutlinesBlendEachCornerOnce)
{
    LauncherFrame frame = Filled(0);
    DrawRectangleOutline(frame, 10, 10, 20, 15, 0x80FFFFFFu);
    // One blend over black gives 128 per channel; a second would brighten a corner to about 191,
    // which is how a doubled corner would show.
    const uint32_t once = BlendPixel(0x80FFFFFFu, 0);
    for (auto [x, y] : {std::pair{10u, 10u}, {20u, 10u}, {10u, 15u}, {20u, 15u}, {15u, 10u}, {10u, 12u}})
        EXPECT_EQ(At(frame, x, y), once) << x << "," << y;
    EXPECT_EQ(At(frame, 15, 12), 0u);
    // Nothing for reversed corners, and nothing outside the frame.
    FillRectangle(frame, 5, 5, 4, 9, 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 5, 5), 0u);
    FillRectangle(frame, 398, 298, 1000, 1000, 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 399, 299), 0xFFFFFFFFu);
}

TEST(LauncherDrawing, TheBackgroundLoadsBottomUpFromItsBitmap)
{
    std::vector<unsigned char> bitmap = MakeBackgroundBitmap();
    // Mark the first stored pixel (the bottom-left one) and the last (top right).
    bitmap[54] = 0x01, bitmap[55] = 0x02, bitmap[56] = 0x03;
    // Each pixel is stored blue, green, red. A row takes 400 * 3 = 1200 bytes, already a multiple
    // of four, so no padding follows and the file's last three bytes are a pixel.
    bitmap[bitmap.size() - 3] = 0x0A, bitmap[bitmap.size() - 2] = 0x0B, bitmap[bitmap.size() - 1] = 0x0C;
    LauncherFrame frame;
    ASSERT_TRUE(LoadBackground(bitmap.data(), bitmap.size(), frame));
    EXPECT_EQ(At(frame, 0, 299), 0x00030201u);
    EXPECT_EQ(At(frame, 399, 0), 0x000C0B0Au);

    // Cut short, another size or another depth: refused, the frame untouched.
    LauncherFrame untouched = {1, 2, 3};
    EXPECT_FALSE(LoadBackground(bitmap.data(), bitmap.size() - 1, untouched));
    std::vector<unsigned char> wide = bitmap;
    wide[18] = 0x91; // width 401
    EXPECT_FALSE(LoadBackground(wide.data(), wide.size(), untouched));
    std::vector<unsigned char> deep = bitmap;
    deep[28] = 32;
    EXPECT_FALSE(LoadBackground(deep.data(), deep.size(), untouched));
    EXPECT_EQ(untouched, (LauncherFrame{1, 2, 3}));
}
} // namespace
