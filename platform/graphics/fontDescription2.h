#pragma once

#include "util/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>

class Device3D;
class Texture;
class TriangleList;
struct FloatRect;

// A font: the glyphs of one TrueType face at one pixel size, rasterised into
// a texture atlas, with the metrics the text layout reads. Loaded from a
// font description file of the game folder (system/font*.xml):
//
//   <font file="DejaVuSans.ttf" size="14" colour="FFFFFFFF" spacing="0"
//         lineSpacing="0" scale="1"/>
//
// "file" is a face in system/fonts/ or, failing that, one of the system's
// DejaVu faces (a bare file name; folders are not followed); "size" the
// pixel height (4 to 128); "colour" AARRGGBB; "spacing" extra pixels after
// every character; "lineSpacing" extra pixels between lines; "scale" a
// factor on everything drawn and measured.
//
// Texts are 8-bit, read as Latin-1. "|cAARRGGBB" switches the colour,
// "|r" goes back to the font's colour, "\n" starts a new line.
//
// A copy is a private font with its own colour, spacing and scale over the
// same glyph atlas.
class FontDescription2
{
public:
    static constexpr int kCodes = 256;

    FontDescription2();
    FontDescription2(const FontDescription2& other);
    FontDescription2& operator=(const FontDescription2& other);
    ~FontDescription2();

    // Reads the description and rasterises the face; false with a log line
    // when the file or the face cannot be read.
    bool Load(const char* fileName, Device3D* device);
    // The same from the face's file and size directly.
    bool LoadFace(const char* facePath, unsigned pixelSize, Device3D* device);
    bool IsLoaded() const { return mAtlas != nullptr; }

    // Width of the longest line and height of all lines, in pixels, scaled.
    Vector2 GetStringSize(const char* text) const;
    // Appends two triangles per visible glyph to a list of format 0x144
    // (pre-transformed, colour, uv) at (x, y), the top left of the first
    // line. Glyphs are cut at the clip rectangle when one is given; at most
    // maxCharacters characters are laid out (-1 for all). Stops when the list
    // is full. The number of glyphs appended.
    unsigned GenerateTriangleData(TriangleList* list, float x, float y, const char* text, const FloatRect* clip,
                                  int flags, int maxCharacters) const;
    Texture* GetTexture() const;

    // Metrics, in pixels before scaling.
    float mAdvance[kCodes];
    float mSpacing = 0.0f;
    float mBlankWidth = 0.0f;
    float mLineHeight = 0.0f;
    float mLineSpacing = 0.0f;
    float mAscent = 0.0f;
    uint32_t mColour = 0xFFFFFFFF;
    float mScale = 1.0f;

private:
    struct Atlas;
    std::shared_ptr<Atlas> mAtlas;
};

// Flags of GenerateTriangleData.
namespace FontFlags
{
constexpr int NoColourCodes = 1; // "|c" and "|r" are drawn as they stand
} // namespace FontFlags

// Draws a text with the font at (x, y) through the device's 2D list: the
// font's texture on stage 0, alpha blending (mode 4), no depth; the states
// are as before afterwards. flags as GenerateTriangleData; maxCharacters 0
// or below draws the whole text; colourCodes false is FontFlags::NoColourCodes.
void RenderString2(Device3D* device, const FontDescription2* font, float x, float y, const char* text, int flags = 0,
                   int maxCharacters = -1, bool colourCodes = true);
