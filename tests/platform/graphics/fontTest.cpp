/*
 * Tests fonts from description file to pixels: measuring strings, generating triangles, drawing
 * coloured text and refusing bad descriptions. A font is loaded from an XML description or
 * straight from a face file, after which GetStringSize, GenerateTriangleData and RenderString2
 * work from the same glyph data. Some tests use the game's own descriptions, copied into the
 * working directory; others write small BDF faces so that the expected pixels are known exactly.
 * Loading and measuring need no OpenGL device, and several tests pass a null one.
 */
#include "graphicsTestSupport.h"

#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"

#include "support/testPaths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
class FontBothBackends : public ::testing::TestWithParam<bool>
{
protected:
    // The description is copied from the source tree because Load is given a path relative to the
    // working directory. A failed ASSERT here stops the test body, so the bodies can rely on a
    // loaded font.
    void SetUp() override
    {
        if (!mOpen.Open(GetParam(), 128, 32))
            GTEST_SKIP() << "no display for an OpenGL window";
        std::filesystem::create_directories("system");
        std::filesystem::copy_file(MIRELUNE_TEST_GAME_DIR "/system/font.xml", "system/font.xml",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(mFont.Load("system/font.xml", mOpen.mDevice.get()));
    }
    DeviceOnWindow mOpen;
    FontDescription2 mFont;
};

TEST_P(FontBothBackends, StringSizesAddAdvancesAndIgnoreColourCodes)
{
    Vector2 ab = mFont.GetStringSize("ab");
    EXPECT_FLOAT_EQ(ab.x, mFont.mAdvance[int('a')] + mFont.mAdvance[int('b')]);
    EXPECT_FLOAT_EQ(ab.y, mFont.mLineHeight);
    // The code is |c with eight hex digits, and |r ends it. Neither adds width, so the string
    // measures the same as "ab".
    Vector2 coloured = mFont.GetStringSize("|cFF00FF00a|rb");
    EXPECT_FLOAT_EQ(coloured.x, ab.x);
    // The width is that of the widest line, here "abab", and the height is the line height times
    // the number of lines.
    Vector2 twoLines = mFont.GetStringSize("ab\nabab");
    EXPECT_FLOAT_EQ(twoLines.x, 2 * ab.x);
    EXPECT_FLOAT_EQ(twoLines.y, 2 * mFont.mLineHeight);
    EXPECT_GT(mFont.mBlankWidth, 0.0f);

    FontDescription2 copy = mFont;
    copy.mScale = 1.5f;
    copy.mSpacing = 1.0f;
    // Spacing is added once for each character and scaled together with the advances: two
    // characters with spacing 1 add 2 before the factor 1.5.
    EXPECT_FLOAT_EQ(copy.GetStringSize("ab").x, 1.5f * (ab.x + 2.0f));
    // Copies share one texture, while scale and spacing belong to each copy.
    EXPECT_EQ(copy.GetTexture(), mFont.GetTexture());
    EXPECT_FLOAT_EQ(mFont.GetStringSize("").x, 0.0f);
}

TEST_P(FontBothBackends, TrianglesStopAtTheListsCapacityAndTheClip)
{
    // A glyph is a quad of 2 triangles and 4 vertices, so this list has room for two. "abc d" has
    // four visible glyphs, and the return value counts the two that fitted.
    TriangleList list(4, 8, 0x144);
    EXPECT_EQ(mFont.GenerateTriangleData(&list, 0, 0, "abc d", nullptr, 0, -1), 2u);
    EXPECT_EQ(list.mNumTriangles, 4u);
    list.mNumTriangles = list.mNumVertices = 0;
    // The last argument limits how much of the text is taken: 1 gives the "a" alone, and -1 takes
    // the whole string.
    EXPECT_EQ(mFont.GenerateTriangleData(&list, 0, 0, "a b", nullptr, 0, 1), 1u);
    list.mNumTriangles = list.mNumVertices = 0;
    // The clip ends at x = 1 and the text begins at x = 10, so each glyph falls outside and none
    // is added. The list is therefore still empty for the next call, which fills it.
    FloatRect clip{0, 0, 1, 100};
    EXPECT_EQ(mFont.GenerateTriangleData(&list, 10, 0, "ab", &clip, 0, -1), 0u);
    EXPECT_EQ(mFont.GenerateTriangleData(&list, 0, 0, "ab", nullptr, 0, -1), 2u);
    EXPECT_EQ(mFont.GenerateTriangleData(&list, 0, 0, "ab", nullptr, 0, -1), 0u) << "the list is full";
}

// A line of text in white with a red word: red pixels inside the red word's
// box, white ones before it, and nothing below the line.
TEST_P(FontBothBackends, ALineOfTextDrawsInItsColours)
{
    Device3D& device = *mOpen.mDevice;
    ASSERT_TRUE(device.SceneBegin());
    device.SceneClear(0xFF000000);
    const char* text = "HHHH|cFFFF0000HHHH|r";
    RenderString2(&device, &mFont, 2, 2, text, 0, 0, true);
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(device.ReadPixels(pixels, width, height));
    // Colour codes have no width, so the red word starts exactly where the four white letters end.
    float split = 2 + mFont.GetStringSize("HHHH").x;
    float end = 2 + mFont.GetStringSize(text).x;
    int white = 0, red = 0, stray = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            uint32_t p = pixels[y * width + x];
            if (p == 0xFF000000u)
                continue;
            // One extra pixel is allowed on the right for a glyph edge that reaches past its
            // advance.
            bool inLine = y < 2 + mFont.mLineHeight && x < end + 1;
            if (!inLine)
                ++stray;
            else if (x < split && (p & 0xFFFFFF) == ((p >> 16 & 0xFF) * 0x010101u))
                ++white;
            else if (x >= split && (p & 0x00FFFF) == 0)
                ++red;
        }
    EXPECT_EQ(stray, 0);
    if (GetParam())
    {
        EXPECT_GT(white, 20);
        EXPECT_GT(red, 20);
    }
    else
        EXPECT_EQ(white + red, 0) << "the null device draws nothing";
    // No text may be left waiting in the shared 2D list, or the pixels read above would have been
    // incomplete.
    EXPECT_EQ(device.Get2DTriangleList()->mNumTriangles, 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, FontBothBackends, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OpenGL" : "Null"; });

TEST(FontDescription, BadDescriptionsAreRefused)
{
    std::filesystem::create_directories("fonts");
    // Each description fails for its own reason: a path that climbs out of the folder, a size that
    // is too small, a wrong root element, and a face that does not exist.
    const std::pair<const char*, const char*> cases[] = {
        {"fonts/climb.xml", "<font file=\"../../etc/passwd\" size=\"14\"/>"},
        {"fonts/tiny.xml", "<font file=\"DejaVuSans.ttf\" size=\"2\"/>"},
        {"fonts/none.xml", "<nofont/>"},
        {"fonts/missingFace.xml", "<font file=\"NoSuchFace.ttf\" size=\"14\"/>"},
    };
    for (const auto& [name, text] : cases)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load reads it.
        std::ofstream(name) << text;
        FontDescription2 font;
        EXPECT_FALSE(font.Load(name, nullptr)) << name;
        EXPECT_FALSE(font.IsLoaded()) << name;
    }
    FontDescription2 font;
    EXPECT_FALSE(font.Load("fonts/absent.xml", nullptr));
}
} // namespace

namespace
{
// Fonts may be freed after the device at shutdown.
TEST(FontDescription, AFontMayOutliveItsDevice)
{
    auto open = std::make_unique<DeviceOnWindow>();
    // Open fails without leaving a window behind, so the same object can be opened again on the
    // null backend.
    if (!open->Open(true, 32, 32))
    {
        ASSERT_TRUE(open->Open(false, 32, 32));
    }
    std::filesystem::create_directories("system");
    std::filesystem::copy_file(MIRELUNE_TEST_GAME_DIR "/system/font_small.xml", "system/font_small.xml",
                               std::filesystem::copy_options::overwrite_existing);
    auto font = std::make_unique<FontDescription2>();
    ASSERT_TRUE(font->Load("system/font_small.xml", open->mDevice.get()));
    ASSERT_TRUE(open->mDevice->SceneBegin());
    // Drawing makes the font use the device before the device goes.
    RenderString2(open->mDevice.get(), font.get(), 0, 0, "upload");
    // The order is the point of the test: device and window go first, then the font is destroyed
    // with a pointer to a device that no longer exists.
    open.reset();
    font.reset();
}
} // namespace

namespace
{
// A bitmap face of our own: one 10 x 8 glyph "H" stored one bit per pixel,
// ten pixels wide so that each row spans two bytes.
const char* kMonoGlyphRows[8] = {"11.......1", "11......11", "11......11", "1111111111",
                                 "11......11", "11......11", "11......11", "1.......11"};

// Writes a BDF face holding a space and the "H" above, both advancing 12 pixels. The encodings 32
// and 72 are the ASCII codes of the two characters. The first and last rows of the glyph differ,
// so a flipped or mirrored picture would not match.
void WriteMonoFace(const char* path)
{
    std::ofstream bdf(path);
    bdf << "STARTFONT 2.1\nFONT -mirelune-mono-medium-r-normal--8-80-75-75-c-100-iso8859-1\nSIZE 8 75 75\n"
           "FONTBOUNDINGBOX 10 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\n"
           "STARTCHAR space\nENCODING 32\nSWIDTH 600 0\nDWIDTH 12 0\nBBX 1 1 0 0\nBITMAP\n00\nENDCHAR\n"
           "STARTCHAR H\nENCODING 72\nSWIDTH 600 0\nDWIDTH 12 0\nBBX 10 8 0 0\nBITMAP\n";
    for (const char* row : kMonoGlyphRows)
    {
        unsigned bits = 0;
        for (int x = 0; x < 10; ++x)
            bits |= (row[x] == '1' ? 1u : 0u) << (15 - x);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X\n", bits);
        bdf << hex;
    }
    bdf << "ENDCHAR\nENDFONT\n";
}

// A face of one bit per pixel draws exactly its glyph's pixels; asked at a
// size it does not have, it takes its nearest own.
TEST(FontDescription, ABitmapFaceDrawsItsPixels)
{
    DeviceOnWindow open;
    if (!open.Open(true, 64, 32))
        GTEST_SKIP() << "no display for an OpenGL window";
    std::filesystem::create_directories("system/fonts");
    // The descriptions name the face by file name alone, and it has to be found in the fonts
    // folder beside them.
    WriteMonoFace("system/fonts/mirelunemono.bdf");
    std::ofstream("system/mono.xml") << "<font file=\"mirelunemono.bdf\" size=\"8\"/>";
    std::ofstream("system/monoLarge.xml") << "<font file=\"mirelunemono.bdf\" size=\"11\"/>";
    FontDescription2 large;
    // Size 11 does not exist in the face, so its only size, 8, is used. The advance stays 12
    // instead of being scaled up.
    EXPECT_TRUE(large.Load("system/monoLarge.xml", open.mDevice.get()));
    EXPECT_FLOAT_EQ(large.mAdvance[int('H')], 12.0f);
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/mono.xml", open.mDevice.get()));
    EXPECT_FLOAT_EQ(font.mAdvance[int('H')], 12.0f);
    EXPECT_FLOAT_EQ(font.GetStringSize("HH").x, 24.0f);

    Device3D& device = *open.mDevice;
    ASSERT_TRUE(device.SceneBegin());
    device.SceneClear(0xFF000000);
    RenderString2(&device, &font, 4, 4, "H H", 0, 0, true);
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(device.ReadPixels(pixels, width, height));
    // The whole picture is compared as one string, so a stray pixel anywhere fails the test as
    // surely as a missing one.
    std::string drawn, expected;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            // The text starts at (4, 4). Ascent and glyph height are both 8, so glyph row 0 lies
            // on the top line of the text.
            const int column = int(x) - 4, row = int(y) - 4;
            // The first "H" and the space advance 12 each, which puts the second "H" at column 24.
            // Columns 10 to 23 lie outside the glyph and must stay empty.
            const int glyphColumn = column >= 24 ? column - 24 : column;
            bool ink =
                row >= 0 && row < 8 && glyphColumn >= 0 && glyphColumn < 10 && kMonoGlyphRows[row][glyphColumn] == '1';
            expected += ink ? '#' : '.';
            drawn += (pixels[y * width + x] & 0xFF) > 128 ? '#' : '.';
        }
    EXPECT_EQ(drawn, expected);
    device.SceneEnd();
}

// A bitmap face of 16 pixels whose 'W' is a bar of the given width, and
// whose 'i' is an ordinary glyph.
std::string FaceWithWideGlyph(unsigned width)
{
    std::string text = "STARTFONT 2.1\nFONT -made-wide-medium-r-normal--16-160-75-75-p-80-iso8859-1\nSIZE 16 75 75\n"
                       "FONTBOUNDINGBOX " +
                       std::to_string(width) +
                       " 16 0 -2\nSTARTPROPERTIES 3\nPIXEL_SIZE 16\nFONT_ASCENT 14\nFONT_DESCENT 2\n"
                       "ENDPROPERTIES\nCHARS 2\n";
    // Rows are padded to whole bytes, and each byte is two hex digits: a width of 9000 gives 1125
    // bytes and 2250 digits a row.
    const unsigned rowBytes = (width + 7) / 8;
    text += "STARTCHAR W\nENCODING 87\nSWIDTH 500 0\nDWIDTH " + std::to_string(width) + " 0\nBBX " +
            std::to_string(width) + " 16 0 -2\nBITMAP\n";
    for (int row = 0; row < 16; ++row)
        text += std::string(rowBytes * 2, 'F') + "\n";
    text += "ENDCHAR\nSTARTCHAR i\nENCODING 105\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 2 12 1 0\nBITMAP\n";
    for (int row = 0; row < 12; ++row)
        text += "C0\n";
    text += "ENDCHAR\nENDFONT\n";
    return text;
}

// A face is content a mod may replace: a bitmap face is read at its own bit
// depth, and a glyph wider than the atlas is left blank instead of being
// written past its place.
TEST(FontDescription, BitmapFacesLoadAndGlyphsLargerThanTheAtlasAreLeftBlank)
{
    std::ofstream("wide.bdf") << FaceWithWideGlyph(9000);
    FontDescription2 font;
    // LoadFace takes the face file and size directly, without a description, and succeeds although
    // one glyph cannot be placed.
    ASSERT_TRUE(font.LoadFace("wide.bdf", 16, nullptr));
    EXPECT_GT(font.GetStringSize("i").x, 0.0f);
    // There is room for four glyphs, so the count of 0 below cannot come from a full list.
    TriangleList list(8, 16, 0x144);
    EXPECT_EQ(font.GenerateTriangleData(&list, 0, 0, "W", nullptr, 0, -1), 0u) << "the wide glyph draws nothing";
    EXPECT_EQ(font.GenerateTriangleData(&list, 0, 0, "i", nullptr, 0, -1), 1u);
}
} // namespace
