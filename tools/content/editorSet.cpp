#include "tools/content/editorSet.h"

#include "tools/content/textureSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace ContentEditor
{
namespace
{
using ContentFiles::OutputFile;
using ContentTextures::Canvas;
using ContentTextures::Clamp;
using ContentTextures::Colour;
using ContentTextures::ToArgb;

constexpr float kPi = 3.14159265f;
// Reach of the four sizes in samples from the stroke's centre.
constexpr float kSizeRadius[4] = {4.0f, 7.0f, 10.5f, 14.5f};

// Eight families of shapes, eight strengths each.
const char* const kFamilies[8] = {"Soft", "Cone", "Plateau", "Square", "Ring", "Rough", "Ridge", "Crater"};

float Family(unsigned family, unsigned variant, float dx, float dz, float radius)
{
    const float d = std::sqrt(dx * dx + dz * dz) / radius;
    switch (family)
    {
    case 0: // a smooth hill
        return d < 1.0f ? 0.5f + 0.5f * std::cos(d * kPi) : 0.0f;
    case 1: // a cone
        return std::max(0.0f, 1.0f - d);
    case 2: // a flat top with a soft rim
        return ContentTextures::SmoothStep(1.0f, 0.7f, d);
    case 3: // a square
    {
        const float m = std::max(std::fabs(dx), std::fabs(dz)) / radius;
        return ContentTextures::SmoothStep(1.0f, 0.85f, m);
    }
    case 4: // a ring
    {
        const float r = std::fabs(d - 0.7f) / 0.3f;
        return r < 1.0f ? 0.5f + 0.5f * std::cos(r * kPi) : 0.0f;
    }
    case 5: // a hill broken by noise
    {
        const float base = d < 1.0f ? 0.5f + 0.5f * std::cos(d * kPi) : 0.0f;
        const float noise =
            ContentTextures::FractalNoise((dx + 16.0f) / 32.0f, (dz + 16.0f) / 32.0f, 4, 3, 700u + variant);
        return base * (0.3f + 0.7f * noise);
    }
    case 6: // a ridge, turned by the variant
    {
        const float angle = float(variant) * kPi / 8.0f;
        const float along = dx * std::cos(angle) + dz * std::sin(angle);
        const float across = -dx * std::sin(angle) + dz * std::cos(angle);
        const float e = std::sqrt(along * along / (radius * radius) + across * across * 9.0f / (radius * radius));
        return e < 1.0f ? 0.5f + 0.5f * std::cos(e * kPi) : 0.0f;
    }
    default: // a crater: a rim around a hollow that the brush leaves alone
    {
        const float r = std::fabs(d - 0.8f) / 0.2f;
        return r < 1.0f ? 0.5f + 0.5f * std::cos(r * kPi) : 0.0f;
    }
    }
}

std::string StampName(unsigned index)
{
    return std::string(kFamilies[index / 8]) + " " + std::to_string(index % 8 + 1);
}

// The stamps: cell (x, y) = (index % 8, index / 8), each 32 wide and 128
// high with its four sizes stacked from the top; the strength of a texel
// is its grey value.
Canvas StampCanvas()
{
    Canvas canvas(8 * 32, 8 * 128, 0xFF000000);
    for (unsigned i = 0; i < kStampCount; ++i)
    {
        for (unsigned k = 0; k < 4; ++k)
        {
            for (unsigned r = 0; r < 32; ++r)
            {
                for (unsigned c = 0; c < 32; ++c)
                {
                    const uint8_t s = StampStrength(i, k, r, c);
                    canvas.At((i % 8) * 32 + c, (i / 8) * 128 + 32 * k + r) = 0xFF000000u | s << 16 | s << 8 | s;
                }
            }
        }
    }
    return canvas;
}

std::string BrushList()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<!-- The terrain brushes: each names its cell of system/textures/hmBrushes.dds. -->\n"
                       "<brushes>\n";
    for (unsigned i = 0; i < kStampCount; ++i)
    {
        char line[128];
        snprintf(line, sizeof(line), "\t<brush name=\"%s\" x=\"%u\" y=\"%u\" />\n", StampName(i).c_str(), i % 8, i / 8);
        text += line;
    }
    return text + "</brushes>\n";
}

void Fill(Canvas& canvas, int x0, int y0, int x1, int y1, uint32_t colour)
{
    for (int y = std::max(0, y0); y < std::min(int(canvas.mHeight), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(int(canvas.mWidth), x1); ++x)
            canvas.At(unsigned(x), unsigned(y)) = colour;
}

void Outline(Canvas& canvas, int x0, int y0, int x1, int y1, int width, uint32_t colour)
{
    Fill(canvas, x0, y0, x1, y0 + width, colour);
    Fill(canvas, x0, y1 - width, x1, y1, colour);
    Fill(canvas, x0, y0, x0 + width, y1, colour);
    Fill(canvas, x1 - width, y0, x1, y1, colour);
}

// A selection marker: a bright frame round a clear middle.
Canvas Marker(unsigned size)
{
    Canvas canvas(size, size, 0);
    Outline(canvas, 0, 0, int(size), int(size), size >= 32 ? 2 : 1, 0xFFFFD020);
    return canvas;
}

// One bar button's picture in its 25 x 26 cell at (u, v); lit buttons are
// brighter and framed in gold.
void BarButton(Canvas& canvas, int u, int v, bool lit, int icon)
{
    const uint32_t back = lit ? 0xFF4A5A78 : 0xFF283040;
    Fill(canvas, u, v, u + 25, v + 26, back);
    Outline(canvas, u, v, u + 25, v + 26, 1, lit ? 0xFFE8C050 : 0xFF687088);
    const uint32_t ink = lit ? 0xFFFFFFFF : 0xFFC8CCD8;
    auto dot = [&](int x, int y, uint32_t colour)
    {
        if (x >= 0 && x < 25 && y >= 0 && y < 26)
            canvas.At(unsigned(u + x), unsigned(v + y)) = colour;
    };
    for (int y = 0; y < 26; ++y)
    {
        for (int x = 0; x < 25; ++x)
        {
            const float fx = float(x) - 12.0f, fy = float(y) - 13.0f;
            bool on = false;
            uint32_t colour = ink;
            switch (icon)
            {
            case 0: // select / place: a pointer
                on = x >= 7 && y >= 5 && x - 7 <= (y - 5) / 2 + 1 && y <= 19 && x <= 15;
                break;
            case 1: // save: a disk with its label
                on = (x >= 6 && x <= 18 && y >= 6 && y <= 19) && !(x >= 9 && x <= 15 && y >= 7 && y <= 10);
                break;
            case 2: // height: a hill
                on = y >= 8 && y <= 19 && std::fabs(fx) <= float(y - 8) * 0.8f;
                break;
            case 3: // material: four tiles
                on = x >= 5 && x <= 19 && y >= 6 && y <= 20 && x != 12 && y != 13;
                colour = ((x < 12) == (y < 13)) ? 0xFF6AA040 : 0xFFA08060;
                break;
            case 4: // objects: a box
                on = (x >= 7 && x <= 17 && y >= 9 && y <= 19) || (y >= 6 && y < 9 && x >= 10 - (8 - y) && x <= 20);
                break;
            case 5: // creatures: a figure
                on = (fx * fx + (fy + 5.0f) * (fy + 5.0f) <= 9.0f) || (std::fabs(fx) <= 3.0f && y >= 11 && y <= 20);
                break;
            default: // colour: stripes of hues
                on = x >= 5 && x <= 19 && y >= 6 && y <= 20;
                colour = 0xFF000000u | (x < 10 ? 0xD04040u : x < 15 ? 0x40C050u : 0x4060D0u);
                break;
            }
            if (on)
                dot(x, y, colour);
        }
    }
}

// The bar sheet: the buttons in their cells (lit ones 32 texels lower, the
// colour button a block further down) and the bar strip along the bottom.
Canvas BarSheet()
{
    Canvas canvas(256, 256, 0);
    const struct
    {
        int u, v, icon;
    } kButtons[] = {{0, 0, 0}, {64, 0, 1}, {96, 0, 2}, {128, 0, 3}, {160, 0, 4}, {224, 0, 5}, {0, 64, 6}};
    for (const auto& b : kButtons)
    {
        BarButton(canvas, b.u, b.v, false, b.icon);
        BarButton(canvas, b.u, b.v + 32, true, b.icon);
    }
    for (unsigned y = 203; y < 256; ++y)
    {
        const float t = float(y - 203) / 52.0f;
        const uint32_t alpha = y == 203 ? 0xFF : 0xD8;
        for (unsigned x = 0; x < 256; ++x)
        {
            const float shade = y == 203 ? 0.6f : 0.18f + 0.08f * (1.0f - t);
            canvas.At(x, y) = ToArgb({shade * 0.8f, shade * 0.85f, shade, float(alpha) / 255.0f});
        }
    }
    return canvas;
}

// The brush window: the three tools along the top (raise and lower,
// flatten, smooth), a preview of the first eight stamps at row 96 and the
// four sizes at row 112.
Canvas BrushWindowPicture()
{
    Canvas canvas(128, 128, 0x60101418);
    for (int tool = 0; tool < 3; ++tool)
    {
        const int u = tool * 32;
        Fill(canvas, u + 1, 1, u + 31, 31, 0xFF283040);
        for (int y = 0; y < 32; ++y)
        {
            for (int x = 0; x < 32; ++x)
            {
                const float fx = float(x) - 16.0f;
                bool on = false;
                if (tool == 0) // up and down arrows
                    on = (y >= 4 && y <= 14 && std::fabs(fx) <= float(y - 4) * 0.7f) ||
                         (y >= 17 && y <= 27 && std::fabs(fx) <= float(27 - y) * 0.7f);
                else if (tool == 1) // a level line over a slope
                    on = (y >= 14 && y <= 17 && x >= 5 && x <= 27) ||
                         (y >= 20 && y <= 27 && x >= 5 && x <= 27 && float(y - 20) >= float(27 - x) * 0.3f);
                else // a gentle wave
                    on = std::fabs(float(y) - (16.0f + 6.0f * std::sin(float(x) * kPi / 12.0f))) <= 1.6f && x >= 4 &&
                         x <= 28;
                if (on)
                    canvas.At(unsigned(u + x), unsigned(y)) = 0xFFD8DCE8;
            }
        }
    }
    for (unsigned i = 0; i < 8; ++i)
    {
        for (unsigned y = 0; y < 16; ++y)
        {
            for (unsigned x = 0; x < 16; ++x)
            {
                const uint8_t s = StampStrength(i, 3, y * 2, x * 2);
                const uint8_t g = uint8_t(std::min(255, 40 + s * 2));
                canvas.At(i * 16 + x, 96 + y) = 0xFF000000u | g << 16 | g << 8 | g;
            }
        }
    }
    for (unsigned size = 0; size < 4; ++size)
    {
        const float radius = 1.5f + float(size) * 1.8f;
        for (unsigned y = 0; y < 16; ++y)
        {
            for (unsigned x = 0; x < 16; ++x)
            {
                const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
                canvas.At(size * 16 + x, 112 + y) = dx * dx + dy * dy <= radius * radius ? 0xFFE0E4F0 : 0xFF283040;
            }
        }
    }
    return canvas;
}

// The material window: cell (column, row) of 32 texels shows material
// row x 4 + column from the terrain's atlas painter; cells beyond the
// materials are dark.
Canvas MaterialPicture()
{
    Canvas canvas(128, 128, 0x60101418);
    for (unsigned material = 0; material < 9; ++material)
    {
        const unsigned cx = (material % 4) * 32, cy = (material / 4) * 32;
        for (unsigned y = 1; y < 31; ++y)
        {
            for (unsigned x = 1; x < 31; ++x)
            {
                const auto g = ContentTextures::SampleMaterial(material, float(x) / 32.0f, float(y) / 32.0f);
                canvas.At(cx + x, cy + y) = ToArgb(g.mColour) | 0xFF000000u;
            }
        }
    }
    return canvas;
}

std::string CameraFile()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!-- The level editor's camera: angles in degrees, distances in world units. It looks down\n"
           "     steeply from far enough to see a few patches, and zooms out to survey a large part of a\n"
           "     level; the scene is drawn up to 128 units from the eye, so it stops short of that. -->\n"
           "<camera pitch=\"55\" minPitch=\"10\" maxPitch=\"89\" rotation=\"0\" distance=\"60\" minDistance=\"5\" "
           "maxDistance=\"100\" mouseZoomSpeed=\"8\" mousePitchSpeed=\"0.005\" mouseRotationSpeed=\"0.008\" "
           "keyboardZoomSpeed=\"40\" keyboardPitchSpeed=\"1\" keyboardRotationSpeed=\"2\" />\n";
}
} // namespace

uint8_t StampStrength(unsigned index, unsigned size, unsigned row, unsigned column)
{
    const unsigned family = (index / 8) % 8;
    const unsigned variant = index % 8;
    const float dx = float(row) - 15.0f, dz = float(column) - 15.0f;
    const float shape = Family(family, variant, dx, dz, kSizeRadius[size & 3]);
    // Strength grows with the variant (the ridges turn instead and keep one).
    const float peak = family == 6 ? 96.0f : 24.0f + 32.0f * float(variant);
    return uint8_t(Clamp(shape * peak + 0.5f, 0.0f, 255.0f));
}

std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> files;
    const uint32_t argb = TextureFormat::A8R8G8B8;
    files.push_back({"system/hmBrushes.xml", ContentFiles::TextBytes(BrushList())});
    files.push_back(ContentTextures::DdsFile("system/textures/hmBrushes.dds", TextureFormat::L8, StampCanvas(), false));
    files.push_back(ContentTextures::DdsFile("system/textures/hmBrushesGUI.dds", argb, BrushWindowPicture(), false));
    files.push_back(ContentTextures::DdsFile("system/textures/gui.dds", argb, BarSheet(), false));
    files.push_back(ContentTextures::DdsFile("system/textures/material.dds", argb, MaterialPicture(), false));
    files.push_back(ContentTextures::DdsFile("system/textures/guiSelect16x16.dds", argb, Marker(16), false));
    files.push_back(ContentTextures::DdsFile("system/textures/guiSelect32x32.dds", argb, Marker(32), false));
    files.push_back({"system/cameraEdit.xml", ContentFiles::TextBytes(CameraFile())});
    return files;
}
} // namespace ContentEditor
