/*
 * Paints three landscape pictures and a sheet holding two bars, then writes two frame descriptions
 * that cut the bars out of that sheet. MakeAll feeds each Scene to Landscape, and calls BarFrame
 * with the row where each half of BarSheet starts. The painter and the frames share no constants,
 * so the sheet size, the rim's thickness and the cell coordinates have to be changed together.
 */
#include "tools/content/frontEndSet.h"

#include "platform/graphics/texture.h"
#include "tools/content/textureSet.h"

#include <cmath>
#include <string>

namespace ContentFrontEnd
{
namespace
{
using ContentFiles::OutputFile;
using ContentTextures::Canvas;
using ContentTextures::Colour;
using ContentTextures::MixColour;
using ContentTextures::ToArgb;

// MakeAll fills this by position, and the four colours share a type, so swapping two of them still
// compiles and only shows in the picture.
struct Scene
{
    const char* mFile;
    Colour mSkyTop;
    Colour mSkyLow;
    Colour mLand;
    Colour mFar;
    // A phase in radians for the waves in Landscape; it shifts the hills sideways without changing
    // their height.
    float mSeed;
};

// A sky that darkens upward, a far range of hills and a near land line, each
// edge a sum of waves so that the three pictures differ in shape as in colour.
Canvas Landscape(const Scene& scene)
{
    constexpr unsigned kWidth = 256;
    constexpr unsigned kHeight = 128;
    Canvas canvas(kWidth, kHeight);
    for (unsigned x = 0; x < kWidth; ++x)
    {
        const float u = float(x) / float(kWidth);
        // Stays within 49 to 75, the base 62 plus or minus both amplitudes. In column 0 with seed
        // 0.4 it is about 68.4, so the far hills start at row 69.
        const float far =
            62.0f + 9.0f * std::sin(u * 9.0f + scene.mSeed) + 4.0f * std::sin(u * 23.0f + scene.mSeed * 2.0f);
        // Stays within 80 to 96, below the far edge on screen, so the division by near - far
        // further down cannot reach zero. Larger amplitudes must keep that gap. The last wave has
        // no seed and is the same in every picture.
        const float near = 88.0f + 6.0f * std::sin(u * 5.0f + scene.mSeed * 3.0f) + 2.0f * std::sin(u * 31.0f);
        for (unsigned y = 0; y < kHeight; ++y)
        {
            const float v = float(y);
            Colour colour;
            // Tested from the nearest layer back, since a row below the near edge is also below
            // the far one. The land darkens with depth, by little more than half at the bottom
            // row, and the hills take on at most 0.4 of the land's colour.
            if (v >= near)
                colour = MixColour(scene.mLand, Colour{0.0f, 0.0f, 0.0f, 1.0f}, (v - near) / float(kHeight) * 1.5f);
            else if (v >= far)
                colour = MixColour(scene.mFar, scene.mLand, (v - far) / (near - far) * 0.4f);
            else
                colour = MixColour(scene.mSkyTop, scene.mSkyLow, v / far);
            colour.a = 1.0f;
            canvas.At(x, y) = ToArgb(colour);
        }
    }
    return canvas;
}

// Two bars on one 64 x 64 sheet: the top bar in the upper half, the bottom
// bar in the lower, each a dark body with a lighter rim along its inner edge.
Canvas BarSheet()
{
    Canvas canvas(64, 64);
    for (unsigned y = 0; y < 64; ++y)
    {
        for (unsigned x = 0; x < 64; ++x)
        {
            const unsigned row = y % 32;
            const bool topBar = y < 32;
            // The rims meet in the middle of the sheet: rows 28 to 31 belong to the top bar and
            // rows 32 to 35 to the bottom one.
            const bool rim = topBar ? row >= 28 : row < 4;
            const Colour body =
                MixColour(Colour{0.10f, 0.09f, 0.08f, 0.92f}, Colour{0.04f, 0.04f, 0.05f, 0.92f}, float(row) / 31.0f);
            canvas.At(x, y) = ToArgb(rim ? Colour{0.52f, 0.44f, 0.30f, 1.0f} : body);
        }
    }
    return canvas;
}

// Describes the 64 x 32 half of the sheet starting at row top as nine cells. With top 32 the rows
// of cells start at 32, 36 and 60.
std::string BarFrame(int top)
{
    auto cell = [](int x, int y, int w, int h)
    { return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h); };
    // Equals the rim's thickness in BarSheet, so the rim falls entirely in the outer cells and is
    // not stretched in height. The literals 56 and 60 are 64 less two corners and less one, and
    // must follow any change here.
    const int corner = 4;
    const int middle = 32 - 2 * corner;
    return std::string("<guiRenderFrame texture=\"system/textures/frontEnd.dds\"\n\ttopLeft=\"") +
           cell(0, top, corner, corner) + "\" topMiddle=\"" + cell(corner, top, 56, corner) + "\" topRight=\"" +
           cell(60, top, corner, corner) + "\"\n\tmiddleLeft=\"" + cell(0, top + corner, corner, middle) +
           "\" middleMiddle=\"" + cell(corner, top + corner, 56, middle) + "\" middleRight=\"" +
           cell(60, top + corner, corner, middle) + "\"\n\tbottomLeft=\"" +
           cell(0, top + corner + middle, corner, corner) + "\" bottomMiddle=\"" +
           cell(corner, top + corner + middle, 56, corner) + "\" bottomRight=\"" +
           cell(60, top + corner + middle, corner, corner) +
           "\"\n\ttopRepeatX=\"stretch\" middleRepeatX=\"stretch\" bottomRepeatX=\"stretch\" "
           "middleRepeatY=\"stretch\"/>\n";
}
} // namespace

std::vector<OutputFile> MakeAll()
{
    const Scene scenes[3] = {
        {"system/textures/Saltreach Isle.dds",
         {0.20f, 0.38f, 0.62f, 1},
         {0.78f, 0.70f, 0.52f, 1},
         {0.30f, 0.42f, 0.22f, 1},
         {0.42f, 0.50f, 0.58f, 1},
         0.4f},
        {"system/textures/Greywatch Bastion.dds",
         {0.10f, 0.10f, 0.16f, 1},
         {0.46f, 0.30f, 0.28f, 1},
         {0.22f, 0.20f, 0.20f, 1},
         {0.30f, 0.28f, 0.32f, 1},
         1.7f},
        {"system/textures/Ruins of Oldmere.dds",
         {0.12f, 0.16f, 0.14f, 1},
         {0.50f, 0.52f, 0.40f, 1},
         {0.20f, 0.26f, 0.16f, 1},
         {0.34f, 0.38f, 0.30f, 1},
         2.9f},
    };
    std::vector<OutputFile> files;
    const uint32_t argb = TextureFormat::A8R8G8B8;
    for (const Scene& scene : scenes)
        files.push_back(ContentTextures::DdsFile(scene.mFile, argb, Landscape(scene), false));
    files.push_back(ContentTextures::DdsFile("system/textures/frontEnd.dds", argb, BarSheet(), false));
    // The arguments 0 and 32 are the first rows of the two halves painted by BarSheet.
    files.push_back(OutputFile{"system/frontEndTop.xml", ContentFiles::TextBytes(BarFrame(0))});
    files.push_back(OutputFile{"system/frontEndBottom.xml", ContentFiles::TextBytes(BarFrame(32))});
    return files;
}
} // namespace ContentFrontEnd
