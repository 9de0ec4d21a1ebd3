/*
 * Generates the HUD content in memory and checks it against the cell table kHudCells, which ends
 * at an entry with a null name. MadeSheet picks the sheet out of the generated files and decodes
 * it row by row, so that pixel x, y sits at y * kSheetSize + x. Named finds a cell's rectangle,
 * and the tests look up those pixels or compare frame files with it. No test keeps state for
 * another, so they run in any order.
 */
#include "tools/content/hudSheet.h"

#include "platform/graphics/ddsImage.h"
#include "support/committedContent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using ContentHud::Cell;
using ContentHud::kHudCells;
using ContentHud::kSheetSize;

namespace
{
// Decodes only the first mip level. The checks are EXPECT because the fatal ASSERT forms need a
// function that returns void.
std::vector<uint32_t> MadeSheet()
{
    for (const ContentFiles::OutputFile& file : ContentHud::MakeAll())
    {
        if (file.mPath != "system/textures/gameGUI.dds")
            continue;
        DdsImage image;
        std::string error;
        EXPECT_TRUE(ParseDds(file.mBytes.data(), file.mBytes.size(), image, error)) << error;
        EXPECT_EQ(image.mWidth, kSheetSize);
        EXPECT_EQ(image.mHeight, kSheetSize);
        std::vector<uint32_t> pixels(size_t(kSheetSize) * kSheetSize);
        DecodeToArgb(image.mFormat, image.mWidth, image.mHeight, image.mLevels[0].data(), pixels.data());
        return pixels;
    }
    ADD_FAILURE() << "no gameGUI.dds in the set";
    // A transparent sheet of full size keeps the callers' indexing in range after the failure is
    // recorded.
    return std::vector<uint32_t>(size_t(kSheetSize) * kSheetSize);
}

// A miss is recorded as a failure and gives the first cell, since a reference has to name
// something.
const Cell& Named(const std::string& name)
{
    for (const Cell* c = kHudCells; c->mName != nullptr; ++c)
        if (name == c->mName)
            return *c;
    ADD_FAILURE() << "no cell " << name;
    return kHudCells[0];
}
} // namespace

TEST(HudSheet, IsReproducibleAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentHud::MakeAll, "makeHudTextures");
}

// A cell painted over another would show the wrong art in one of the two
// places that read them; a pixel painted outside every cell is a stray.
TEST(HudSheet, CellsLieApartInsideTheSheetAndNothingIsPaintedBetweenThem)
{
    // Holds for each pixel the table index of the cell that covers it, or -1 for none.
    std::vector<int> owner(size_t(kSheetSize) * kSheetSize, -1);
    int index = 0;
    for (const Cell* c = kHudCells; c->mName != nullptr; ++c, ++index)
    {
        // These must stop the test, because the loops below index owner without a check. Right and
        // bottom edges are exclusive, so a cell may end exactly at kSheetSize.
        ASSERT_GE(c->mX, 0) << c->mName;
        ASSERT_GE(c->mY, 0) << c->mName;
        ASSERT_LE(c->mX + c->mWidth, int(kSheetSize)) << c->mName;
        ASSERT_LE(c->mY + c->mHeight, int(kSheetSize)) << c->mName;
        for (int y = c->mY; y < c->mY + c->mHeight; ++y)
            for (int x = c->mX; x < c->mX + c->mWidth; ++x)
            {
                int& at = owner[size_t(y) * kSheetSize + size_t(x)];
                // The message is built only on failure, when the pixel already has an owner, so
                // kHudCells is never indexed with -1.
                ASSERT_EQ(at, -1) << c->mName << " overlaps " << kHudCells[at].mName << " at " << x << ", " << y;
                at = index;
            }
    }
    const std::vector<uint32_t> pixels = MadeSheet();
    for (size_t i = 0; i < pixels.size(); ++i)
        if (owner[i] == -1)
        {
            // Only alpha, the top byte, counts: colour left under a fully transparent pixel
            // passes.
            ASSERT_EQ(pixels[i] >> 24, 0u)
                << "painted outside the cells at " << i % kSheetSize << ", " << i / kSheetSize;
        }
}

// Bars are cut, not squeezed, so a fill must be opaque from its left edge to
// its right one; and the fills that tell a creature's state apart must not
// look alike.
TEST(HudSheet, FillsAreOpaqueEdgeToEdgeAndTellTheirStatesApart)
{
    // Takes x relative to the cell, on its middle row: a cell 9 pixels high is read at its row 4.
    const std::vector<uint32_t> pixels = MadeSheet();
    auto middle = [&](const Cell& c, int x)
    { return pixels[size_t(c.mY + c.mHeight / 2) * kSheetSize + size_t(c.mX + x)]; };
    const char* fills[] = {"healthFill",  "allyHealthFill", "poisonedHealthFill", "bleedingHealthFill", "manaFill",
                           "staminaFill", "plateManaFill",  "plateStaminaFill",   "allyRowHealthFill"};
    for (const char* name : fills)
    {
        const Cell& c = Named(name);
        EXPECT_EQ(middle(c, 0) >> 24, 0xFFu) << name;
        EXPECT_EQ(middle(c, c.mWidth - 1) >> 24, 0xFFu) << name;
    }
    // Sums the differences of blue, green and red, leaving alpha out. 0xFFC02020 against
    // 0xFF20C020 gives 0 + 160 + 160 = 320. The casts to int come before the subtraction, which
    // would wrap in unsigned arithmetic.
    auto distance = [](uint32_t a, uint32_t b)
    {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        return d;
    };
    const char* apart[] = {"healthFill", "poisonedHealthFill", "bleedingHealthFill", "manaFill", "staminaFill"};
    // Comparing the names as text takes each pair once and no name with itself: ten pairs from
    // five names.
    for (const char* a : apart)
        for (const char* b : apart)
            if (std::string(a) < b)
            {
                // Column 20 is read in both cells, so each has to be wider than 20 pixels to be
                // sampled inside itself.
                EXPECT_GT(distance(middle(Named(a), 20), middle(Named(b), 20)), 90) << a << " and " << b;
            }
}

// The frames drawn from the sheet: every piece of the frame file lies inside
// the sheet cell the frame is made for.
TEST(HudSheet, FrameFilesReadTheirOwnCells)
{
    const struct
    {
        const char* path;
        const char* cell;
    } frames[] = {{"system/castingBarBehind.xml", "castingBarBehind"},
                  {"system/castingBar.xml", "castingBar"},
                  {"system/frontEndBox.xml", "frontEndBox"}};
    const std::vector<ContentFiles::OutputFile> files = ContentHud::MakeAll();
    for (const auto& frame : frames)
    {
        const ContentFiles::OutputFile* file = nullptr;
        for (const ContentFiles::OutputFile& f : files)
            if (f.mPath == frame.path)
                file = &f;
        ASSERT_NE(file, nullptr) << frame.path;
        const std::string text(file->mBytes.begin(), file->mBytes.end());
        ASSERT_NE(text.find("system/textures/gameGUI.dds"), std::string::npos) << frame.path;
        const Cell& c = Named(frame.cell);
        int pieces = 0;
        // The 9 skips the word texture and its own =" so that the scan starts inside that
        // attribute's value. The assert above ensures the word is found. Each later =" must open a
        // rectangle, so an attribute of another kind after the texture fails the test.
        for (size_t at = text.find("=\"", text.find("texture") + 9); at != std::string::npos;
             at = text.find("=\"", at + 1))
        {
            int x, y, w, h;
            // For left="640,128,8,16" the text from at + 2 gives x 640, y 128, w 8 and h 16.
            ASSERT_EQ(std::sscanf(text.c_str() + at + 2, "%d,%d,%d,%d", &x, &y, &w, &h), 4) << frame.path;
            EXPECT_GE(x, c.mX) << frame.path;
            EXPECT_GE(y, c.mY) << frame.path;
            EXPECT_LE(x + w, c.mX + c.mWidth) << frame.path;
            EXPECT_LE(y + h, c.mY + c.mHeight) << frame.path;
            EXPECT_GT(w * h, 0) << frame.path;
            ++pieces;
        }
        // The loop checks only the pieces it finds, so the count is what catches a missing one.
        EXPECT_EQ(pieces, 9) << frame.path;
    }
}

// A cell of the table that was never painted draws as nothing wherever the
// interface names it.
TEST(HudSheet, EveryNamedCellHasPixels)
{
    const std::vector<uint32_t> pixels = MadeSheet();
    for (const Cell* c = kHudCells; c->mName != nullptr; ++c)
    {
        int lit = 0;
        for (int y = c->mY; y < c->mY + c->mHeight; ++y)
            for (int x = c->mX; x < c->mX + c->mWidth; ++x)
                lit += (pixels[size_t(y) * kSheetSize + size_t(x)] >> 24) != 0 ? 1 : 0;
        // One pixel with any alpha above zero is enough.
        EXPECT_GT(lit, 0) << c->mName;
    }
}
