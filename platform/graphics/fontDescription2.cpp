/*
 * Turns a font face into textured quads, one for each visible character. Load reads an XML
 * description, checks it and passes the face to LoadFace, which rasterises the character codes
 * into one texture and records an advance and a rectangle for them. GetStringSize and
 * GenerateTriangleData later walk a string byte by byte using those numbers, and RenderString2
 * fills the device's 2D list and draws it. Metrics are stored unscaled, and the font's scale is
 * applied when measuring or building quads.
 */
#include "platform/graphics/fontDescription2.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/overlayDraw.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/storage/storage.h"
#include "util/hexDigits.h"
#include "util/log.h"
#include "util/xmlDocument.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// The glyph atlas shared by a font and its copies.
struct FontDescription2::Atlas
{
    // Offsets and sizes are in unscaled pixels. A zero width or height marks a code with nothing
    // to draw, though its advance can still move the pen.
    struct Glyph
    {
        float mU0 = 0, mV0 = 0, mU1 = 0, mV1 = 0; // texture rectangle
        float mLeft = 0, mTop = 0;                // offset from the pen, top down from the line top
        float mWidth = 0, mHeight = 0;
    };
    // Indexed directly by a byte of text, as the font's advances are, so kCodes must not be less
    // than 256.
    Glyph mGlyphs[kCodes];
    Texture* mTexture = nullptr;
    Device3D* mDevice = nullptr;

    // The atlas owns its texture, so an Atlas must not itself be copied: both copies would delete
    // the same texture. Fonts share it through a shared pointer instead.
    ~Atlas() { delete mTexture; }
};

namespace
{
// Held for the whole of LoadFace, because the one FreeType library object is created on first use
// and then shared by loads from any thread.
std::mutex gFreeTypeLock;
FT_Library gFreeType = nullptr;

const char* const kSystemFontFolder = "/usr/share/fonts/truetype/dejavu/";

// Length of a colour code at text ("|cAARRGGBB" 10, "|r" 2), or 0.
int ColourCode(const char* text, uint32_t fontColour, uint32_t& colour)
{
    if (text[0] != '|')
        return 0;
    // Looking at text[1] stays inside the string: text[0] is '|', so text[1] is at worst the
    // terminator.
    if (text[1] == 'r')
    {
        colour = fontColour;
        return 2;
    }
    if (text[1] == 'c' && ReadHexDigits(text + 2, 8, colour))
        return 10;
    // This includes "|c" without eight accepted digits. The callers then treat the '|' as an
    // ordinary character.
    return 0;
}
// One coverage byte per pixel from a rendered glyph, whatever its pixel mode:
// bitmap faces hand back one bit per pixel, some two or four bits or colour.
bool ExpandCoverage(const FT_Bitmap& bitmap, std::vector<uint8_t>& coverage)
{
    const unsigned width = bitmap.width, height = bitmap.rows;
    coverage.assign(size_t(width) * height, 0);
    if (width == 0 || height == 0)
        return true;
    if (bitmap.buffer == nullptr)
        return false;
    // The pitch steps down one row; an upward-flowing bitmap keeps its top
    // row last in memory.
    const unsigned char* top = bitmap.pitch < 0 ? bitmap.buffer - long(bitmap.pitch) * long(height - 1) : bitmap.buffer;
    for (unsigned row = 0; row < height; ++row)
    {
        // The cast keeps the product signed; an unsigned row times a negative pitch would wrap to
        // a huge offset. With pitch -4 and 3 rows, top is buffer + 8 and the rows are read at
        // offsets 8, 4 and 0.
        const unsigned char* source = top + long(row) * bitmap.pitch;
        uint8_t* target = &coverage[size_t(row) * width];
        switch (bitmap.pixel_mode)
        {
        case FT_PIXEL_MODE_GRAY:
            // Other grey counts are stretched to the full byte: with 17 greys, source 8 becomes 8
            // * 255 / 16 = 127 and 16 becomes 255.
            if (bitmap.num_grays == 256 || bitmap.num_grays == 0)
                memcpy(target, source, width);
            else
                for (unsigned x = 0; x < width; ++x)
                    target[x] = uint8_t(unsigned(source[x]) * 255u / unsigned(bitmap.num_grays - 1));
            break;
        case FT_PIXEL_MODE_MONO:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20.
            for (unsigned x = 0; x < width; ++x)
                target[x] = (source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            break;
        case FT_PIXEL_MODE_GRAY2:
            // Four pixels to a byte, leftmost highest. For x = 5 this is byte 1 shifted by 4, and
            // the factor 85 maps 0 to 3 onto 0 to 255.
            for (unsigned x = 0; x < width; ++x)
                target[x] = uint8_t(((source[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
            break;
        case FT_PIXEL_MODE_GRAY4:
            // Two pixels to a byte, high half first: x = 3 reads the low half of byte 1. The
            // factor 17 maps 15 to 255.
            for (unsigned x = 0; x < width; ++x)
                target[x] = uint8_t(((source[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
            break;
        case FT_PIXEL_MODE_BGRA:
            // Colour glyphs keep their shape: the atlas tints every glyph alike.
            for (unsigned x = 0; x < width; ++x)
                target[x] = source[4 * x + 3];
            break;
        default:
            return false;
        }
    }
    return true;
}
} // namespace

FontDescription2::FontDescription2()
{
    for (float& advance : mAdvance)
        advance = 0.0f;
}

// A copy shares the atlas, so no texture is duplicated, while colour, spacing and scale are
// separate from then on.
FontDescription2::FontDescription2(const FontDescription2& other) = default;
FontDescription2& FontDescription2::operator=(const FontDescription2& other) = default;
FontDescription2::~FontDescription2() = default;

// When this returns false the font keeps the state it had: the description is checked first,
// LoadFace fails before it writes a member, and the settings are taken last.
bool FontDescription2::Load(const char* fileName, Device3D* device)
{
    XMLDocument document;
    if (fileName == nullptr || !document.Load(fileName))
    {
        LogError("Could not read font description \"%s\"", fileName != nullptr ? fileName : "");
        return false;
    }
    XMLNodeList* fonts = document.GetChildren("font");
    if (fonts == nullptr || fonts->Length() == 0)
    {
        LogError("The font description \"%s\" has no font element", fileName);
        return false;
    }
    XMLNode* font = fonts->Get(0);
    std::string face = font->GetAttribute("file");
    // A bare file name: the description picks a face, it does not reach into folders.
    if (face.empty() || face.find_first_of("/\\") != std::string::npos || face == "." || face == "..")
    {
        LogError("The font description \"%s\" names no usable face file", fileName);
        return false;
    }
    int size = font->GetAttributeInt("size");
    // Both limits are allowed. The check also makes the later cast to unsigned sound and bounds
    // the glyph height that LoadFace accepts.
    if (size < 4 || size > 128)
    {
        LogError("The font description \"%s\" has a size outside 4 to 128", fileName);
        return false;
    }
    std::string path;
    // A face in storage wins over the system one. If it is missing or its path cannot be resolved,
    // path is overwritten with the system folder's.
    std::string local = "system/fonts/" + face;
    if (!GetStorage()->Exists(local.c_str()) || !GetStorage()->ResolvePath(local.c_str(), path))
        path = kSystemFontFolder + face;
    if (!LoadFace(path.c_str(), unsigned(size), device))
    {
        LogError("Could not load the font face \"%s\" of \"%s\"", face.c_str(), fileName);
        return false;
    }
    // The digits go to a local first, so mColour changes just when the whole read succeeds.
    uint32_t colour = 0xFFFFFFFF;
    if (font->AttributeExists("colour") && ReadHexDigits(font->GetAttribute("colour"), 8, colour))
        mColour = colour;
    // Out-of-range spacings (and NaN) fall back to none.
    auto bounded = [](float value) { return value >= -64.0f && value <= 64.0f ? value : 0.0f; };
    mSpacing = bounded(font->GetAttributeFloat("spacing"));
    mLineSpacing = bounded(font->GetAttributeFloat("lineSpacing"));
    if (font->AttributeExists("scale"))
    {
        // Both limits are excluded, and NaN fails the comparisons and gives 1. Without the
        // attribute, mScale stays as it was.
        float scale = font->GetAttributeFloat("scale");
        mScale = scale > 0.01f && scale < 100.0f ? scale : 1.0f;
    }
    return true;
}

bool FontDescription2::LoadFace(const char* facePath, unsigned pixelSize, Device3D* device)
{
    std::lock_guard<std::mutex> guard(gFreeTypeLock);
    if (gFreeType == nullptr && FT_Init_FreeType(&gFreeType) != 0)
    {
        // Leaves the pointer null so that the next load tries again.
        gFreeType = nullptr;
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(gFreeType, facePath, 0, &face) != 0)
        return false;
    // A bitmap-only face has fixed sizes: the nearest one stands in for the size asked.
    FT_Error sized = 0;
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0)
    {
        // Picks the smallest difference in height, the earlier entry winning a tie. Asked for 12
        // with heights 10, 13 and 16, the differences are 2, 1 and 4, so 13 is chosen.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::abs(int(face->available_sizes[i].height) - int(pixelSize)) <
                std::abs(int(face->available_sizes[best].height) - int(pixelSize)))
                best = i;
        sized = FT_Select_Size(face, best);
    }
    else
        sized = FT_Set_Pixel_Sizes(face, 0, pixelSize);
    if (sized != 0)
    {
        FT_Done_Face(face);
        return false;
    }
    auto atlas = std::make_shared<Atlas>();
    // FreeType gives these metrics in 64ths of a pixel: 832 is 13 pixels.
    mAscent = float(face->size->metrics.ascender) / 64.0f;
    mLineHeight = float(face->size->metrics.height) / 64.0f;

    // Rasterise every code into rows of a 512-wide atlas.
    struct Bitmap
    {
        unsigned mWidth = 0, mHeight = 0;
        std::vector<uint8_t> mCoverage;
    };
    // The glyphs are kept aside because the atlas height is known only once the last one has been
    // placed.
    std::vector<Bitmap> bitmaps(kCodes);
    const unsigned atlasWidth = 512;
    // Starting at 1 and leaving a texel after each glyph keeps neighbours apart, so that filtering
    // at a glyph's edge meets empty texels.
    unsigned x = 1, y = 1, rowHeight = 0;
    std::vector<std::pair<unsigned, unsigned>> places(kCodes);
    unsigned unusable = 0;
    for (int code = 0; code < kCodes; ++code)
    {
        mAdvance[code] = 0.0f;
        // Control codes get no advance and no picture. The other bytes are used as character codes
        // one at a time, so a UTF-8 sequence is seen as several characters.
        if (code < 32 || (code >= 127 && code < 160))
            continue;
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0)
            continue;
        // The slot belongs to the face and is refilled by the next FT_Load_Char, so what is needed
        // must be copied out in this pass.
        FT_GlyphSlot slot = face->glyph;
        // Set before the glyph is checked, so one left blank still takes up its space in a line.
        mAdvance[code] = float(slot->advance.x) / 64.0f;
        // A face file is content. A glyph larger than a row of the atlas (or
        // far taller than the size asked for) would be written past its
        // place, so it is left blank.
        const FT_Bitmap& source = slot->bitmap;
        // The widest glyph accepted is 510, which just fits a row with a texel on either side. At
        // size 20 the height limit is 144 rows.
        if (source.width + 2 > atlasWidth || source.rows > 4 * pixelSize + 64)
        {
            ++unusable;
            continue;
        }
        Bitmap& bitmap = bitmaps[code];
        bitmap.mWidth = slot->bitmap.width;
        bitmap.mHeight = slot->bitmap.rows;
        if (!ExpandCoverage(slot->bitmap, bitmap.mCoverage))
        {
            // A glyph in a form the atlas cannot hold keeps its advance and draws nothing.
            bitmap.mWidth = bitmap.mHeight = 0;
            bitmap.mCoverage.clear();
            ++unusable;
        }
        Atlas::Glyph& glyph = atlas->mGlyphs[code];
        glyph.mLeft = float(slot->bitmap_left);
        // bitmap_top counts up from the baseline, while mTop counts down from the line top: with
        // ascent 13 and bitmap_top 9 the glyph starts 4 pixels down.
        glyph.mTop = mAscent - float(slot->bitmap_top);
        glyph.mWidth = float(bitmap.mWidth);
        glyph.mHeight = float(bitmap.mHeight);
        // At x = 500 a glyph 11 wide fits, as 500 + 11 + 1 = 512. One 12 wide starts a new row
        // below the tallest glyph of this one.
        if (x + bitmap.mWidth + 1 > atlasWidth)
        {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        places[code] = {x, y};
        x += bitmap.mWidth + 1;
        rowHeight = std::max(rowHeight, bitmap.mHeight);
    }
    FT_Done_Face(face);
    if (unusable > 0)
    {
        LogWarning("The font face \"%s\" has %u glyphs too large for size %u or in a form not read; they are left "
                   "blank",
                   facePath, unusable, pixelSize);
    }
    mBlankWidth = mAdvance[int(' ')];
    // Doubles until the last row and a texel below it fit: y = 100 with a row height of 20 needs
    // 121, so the height becomes 128.
    unsigned atlasHeight = 16;
    while (atlasHeight < y + rowHeight + 1)
        atlasHeight *= 2;

    // White glyphs whose alpha is the coverage, so that the vertex colour tints them.
    DdsImage image;
    image.mFormat = TextureFormat::A8R8G8B8;
    image.mWidth = atlasWidth;
    image.mHeight = atlasHeight;
    image.mLevels.emplace_back(size_t(atlasWidth) * atlasHeight * 4, 0);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(image.mLevels[0].data());
    // Empty texels are transparent white, not black, so that filtering at glyph edges does not
    // darken the colour.
    for (unsigned i = 0; i < atlasWidth * atlasHeight; ++i)
        pixels[i] = 0x00FFFFFF;
    for (int code = 0; code < kCodes; ++code)
    {
        const Bitmap& bitmap = bitmaps[code];
        if (bitmap.mWidth == 0 || bitmap.mHeight == 0)
            continue;
        auto [px, py] = places[code];
        for (unsigned row = 0; row < bitmap.mHeight; ++row)
            for (unsigned column = 0; column < bitmap.mWidth; ++column)
                pixels[size_t(py + row) * atlasWidth + px + column] =
                    uint32_t(bitmap.mCoverage[size_t(row) * bitmap.mWidth + column]) << 24 | 0xFFFFFF;
        // The rectangle runs along texel edges: a glyph 8 wide placed at 1 spans 1/512 to 9/512.
        Atlas::Glyph& glyph = atlas->mGlyphs[code];
        glyph.mU0 = float(px) / float(atlasWidth);
        glyph.mV0 = float(py) / float(atlasHeight);
        glyph.mU1 = float(px + bitmap.mWidth) / float(atlasWidth);
        glyph.mV1 = float(py + bitmap.mHeight) / float(atlasHeight);
    }
    atlas->mDevice = device;
    atlas->mTexture = Texture::FromImage(device, std::move(image), TextureFlags::SingleLevel);
    // A new atlas replaces the pointer and the old one is not altered, so copies of the font made
    // before a reload still draw with theirs.
    mAtlas = atlas;
    return true;
}

Texture* FontDescription2::GetTexture() const
{
    // The atlas keeps ownership: the caller must not delete the texture, nor use it after the last
    // font sharing it is gone.
    return mAtlas ? mAtlas->mTexture : nullptr;
}

Vector2 FontDescription2::GetStringSize(const char* text) const
{
    if (text == nullptr || text[0] == 0)
        return Vector2(0.0f, 0.0f);
    float width = 0.0f, line = 0.0f;
    int lines = 1;
    uint32_t colour = 0;
    for (const char* p = text; *p != 0;)
    {
        if (int skip = ColourCode(p, mColour, colour))
        {
            p += skip;
            continue;
        }
        if (*p == '\n')
        {
            width = std::max(width, line);
            line = 0.0f;
            ++lines;
            ++p;
            continue;
        }
        // The cast keeps bytes above 127 from becoming negative indices where char is signed.
        // Spacing is added after the last character too.
        line += mAdvance[static_cast<unsigned char>(*p)] + mSpacing;
        ++p;
    }
    width = std::max(width, line);
    // Line spacing goes between lines: two lines of height 14 with spacing 2 give 30. A newline at
    // the end counts as starting another line.
    float height = float(lines) * mLineHeight + float(lines - 1) * mLineSpacing;
    return Vector2(width * mScale, height * mScale);
}

unsigned FontDescription2::GenerateTriangleData(TriangleList* list, float x, float y, const char* text,
                                                const FloatRect* clip, int flags, int maxCharacters) const
{
    // The list must have this format because vertices of one fixed 28-byte layout are copied into
    // it below.
    if (list == nullptr || text == nullptr || !mAtlas || list->mFormat != 0x144)
        return 0;
    uint32_t colour = mColour;
    float penX = x, penY = y;
    unsigned glyphs = 0;
    int characters = 0;
    for (const char* p = text; *p != 0;)
    {
        // Newlines and blanks count towards the limit, colour codes do not. A negative limit means
        // none, and 0 draws nothing.
        if (maxCharacters >= 0 && characters >= maxCharacters)
            break;
        if (!(flags & FontFlags::NoColourCodes))
            if (int skip = ColourCode(p, mColour, colour))
            {
                p += skip;
                continue;
            }
        unsigned char code = static_cast<unsigned char>(*p++);
        ++characters;
        if (code == '\n')
        {
            penX = x;
            penY += (mLineHeight + mLineSpacing) * mScale;
            continue;
        }
        const Atlas::Glyph& glyph = mAtlas->mGlyphs[code];
        float left = penX + glyph.mLeft * mScale, top = penY + glyph.mTop * mScale;
        float right = left + glyph.mWidth * mScale, bottom = top + glyph.mHeight * mScale;
        // The pen moves before the tests below, so blank and fully clipped glyphs still push the
        // following ones along.
        penX += (mAdvance[code] + mSpacing) * mScale;
        if (glyph.mWidth <= 0 || glyph.mHeight <= 0)
            continue;
        float u0 = glyph.mU0, v0 = glyph.mV0, u1 = glyph.mU1, v1 = glyph.mV1;
        if (clip != nullptr)
        {
            // Cut the quad and its texture rectangle alike.
            float cl = std::max(left, clip->mLeft), ct = std::max(top, clip->mTop);
            float cr = std::min(right, clip->mRight), cb = std::min(bottom, clip->mBottom);
            // Getting past this means right > left and bottom > top, since the cut lies within the
            // quad, so the divisions below cannot be by zero.
            if (cl >= cr || ct >= cb)
                continue;
            // Texture units per pixel. Cutting a quad that runs from 10 to 20 at 14 moves u0 by
            // four tenths of its texture width.
            float du = (u1 - u0) / (right - left), dv = (v1 - v0) / (bottom - top);
            u0 += (cl - left) * du;
            u1 -= (right - cr) * du;
            v0 += (ct - top) * dv;
            v1 -= (bottom - cb) * dv;
            left = cl, top = ct, right = cr, bottom = cb;
        }
        // When the list is full the rest of the text is dropped, but no quad is written in part.
        if (list->mNumVertices + 4 > list->mMaxVertices || list->mNumTriangles + 2 > list->mMaxTriangles)
            break;
        // Positions are already in screen pixels, with depth 0 and rhw 1. The seven 4-byte fields
        // must stay 28 bytes, the stride used for the copy.
        struct Vertex
        {
            float mX, mY, mZ, mRhw;
            uint32_t mColour;
            float mU, mV;
        };
        static_assert(sizeof(Vertex) == 28);
        Vertex quad[4] = {{left, top, 0, 1, colour, u0, v0},
                          {right, top, 0, 1, colour, u1, v0},
                          {left, bottom, 0, 1, colour, u0, v1},
                          {right, bottom, 0, 1, colour, u1, v1}};
        unsigned base = list->mNumVertices;
        memcpy(list->mVertices + size_t(base) * 28, quad, sizeof quad);
        // Both triangles share the edge from top right to bottom left and wind the same way: base
        // 8 gives 8, 9, 10 and 10, 9, 11. Indices are 16-bit, so base + 3 must not pass 65535.
        uint16_t indices[6] = {uint16_t(base),     uint16_t(base + 1), uint16_t(base + 2),
                               uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
        memcpy(list->mTriangles + size_t(list->mNumTriangles) * 3, indices, sizeof indices);
        list->mNumVertices += 4;
        list->mNumTriangles += 2;
        ++glyphs;
    }
    return glyphs;
}

void RenderString2(Device3D* device, const FontDescription2* font, float x, float y, const char* text, int flags,
                   int maxCharacters, bool colourCodes)
{
    if (device == nullptr || font == nullptr || text == nullptr || !font->IsLoaded())
        return;
    TriangleList* list = device->Get2DTriangleList();
    // Whatever the list held before is dropped, so each string is built from an empty list and
    // drawn before this returns.
    list->mNumTriangles = list->mNumVertices = 0;
    if (!colourCodes)
        flags |= FontFlags::NoColourCodes;
    // Here 0 as well as a negative count means no limit, so it is turned into -1; passed on as it
    // is, 0 would draw nothing.
    font->GenerateTriangleData(list, x, y, text, nullptr, flags, maxCharacters > 0 ? maxCharacters : -1);
    DrawOverlayTriangles(device, list, font->GetTexture());
}
