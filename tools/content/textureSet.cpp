/*
 * Computes the game's pictures pixel by pixel from seeded noise and distance formulas, then packs
 * them as DDS files in memory. The drawing functions fill a Canvas of ARGB pixels; Encode converts
 * it, with smaller levels if asked, into a Picture, and WriteDds turns that into bytes. Terrain
 * and water also collect a height for each pixel first, because normals need the neighbours'
 * heights. Seeds and sizes are fixed and no state passes between calls, so changing a seed or the
 * noise functions changes the finished pictures that draw on them.
 */
#include "tools/content/textureSet.h"

#include "platform/graphics/ddsImage.h"
#include "tools/content/contentFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ContentTextures
{
// ---------------------------------------------------------------- helpers

float ValueNoise(float u, float v, int period, uint32_t seed)
{
    // Floor comes before the cast because a plain cast rounds towards zero. For u = -0.25 floor
    // gives cell -1 and a fraction of 0.75, so cells stay continuous across zero.
    const float fu = std::floor(u), fv = std::floor(v);
    const int32_t x = int32_t(fu), y = int32_t(fv);
    float tu = u - fu, tv = v - fv;
    // The fraction is eased so that the slope is zero at the lattice points; straight
    // interpolation would show creases along the cell borders. A fraction of 0.25 becomes 0.0625 *
    // 2.5 = 0.15625.
    tu = tu * tu * (3 - 2 * tu);
    tv = tv * tv * (3 - 2 * tv);
    // The four corners of the cell. The period goes along with each, so that the last cell can
    // share its far corners with the first and the noise repeats.
    const float a = LatticeValue(x, y, period, seed), b = LatticeValue(x + 1, y, period, seed);
    const float c = LatticeValue(x, y + 1, period, seed), d = LatticeValue(x + 1, y + 1, period, seed);
    return (a + (b - a) * tu) + ((c + (d - c) * tu) - (a + (b - a) * tu)) * tv;
}

float FractalNoise(float s, float t, int basePeriod, int octaves, uint32_t seed)
{
    // Expects at least one octave, since total stays 0 without one and is the divisor at the end.
    // With 4 octaves the weights are 1, 0.5, 0.25 and 0.125, and total is 1.875.
    float sum = 0, weight = 1, total = 0;
    int period = basePeriod;
    for (int octave = 0; octave < octaves; ++octave)
    {
        // Coordinates are scaled by the same period that the lattice wraps at, so a step of 1 in s
        // or t is a whole repeat in each octave. The seed moves on per octave to keep the layers
        // from echoing one another.
        sum += weight * ValueNoise(s * float(period), t * float(period), period, seed + uint32_t(octave) * 7919u);
        total += weight;
        weight *= 0.5f;
        period *= 2;
    }
    // Dividing by the summed weights keeps the range of a single layer, whatever the number of
    // octaves.
    return sum / total;
}

Canvas HalfSize(const Canvas& source)
{
    // A side never falls below 1, so a 4 x 1 picture becomes 2 x 1 and then 1 x 1. Odd sides round
    // down: from a width of 5 come 2 pixels, and the fifth column is not read.
    Canvas half(std::max(1u, source.mWidth / 2), std::max(1u, source.mHeight / 2));
    for (unsigned y = 0; y < half.mHeight; ++y)
        for (unsigned x = 0; x < half.mWidth; ++x)
        {
            // The limits matter when a side is 1: there both samples fall on pixel 0 instead of
            // reading past the row.
            const unsigned x0 = std::min(2 * x, source.mWidth - 1), x1 = std::min(2 * x + 1, source.mWidth - 1);
            const unsigned y0 = std::min(2 * y, source.mHeight - 1), y1 = std::min(2 * y + 1, source.mHeight - 1);
            const uint32_t corners[4] = {
                source.mPixels[size_t(y0) * source.mWidth + x0], source.mPixels[size_t(y0) * source.mWidth + x1],
                source.mPixels[size_t(y1) * source.mWidth + x0], source.mPixels[size_t(y1) * source.mWidth + x1]};
            uint32_t mean = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                uint32_t sum = 0;
                for (uint32_t corner : corners)
                    sum += (corner >> shift) & 0xFF;
                // Adding 2 before the shift rounds to nearest. Four channels of 255 give 1022 >> 2
                // = 255, so no carry spills into the next channel. Alpha is averaged like the
                // rest, and colours are not weighted by it.
                mean |= ((sum + 2) >> 2) << shift;
            }
            half.At(x, y) = mean;
        }
    return half;
}

Picture Encode(const char* path, uint32_t format, const Canvas& canvas, bool mipChain)
{
    Picture picture;
    picture.mPath = path;
    picture.mImage.mFormat = format;
    picture.mImage.mWidth = canvas.mWidth;
    picture.mImage.mHeight = canvas.mHeight;
    const unsigned levels = mipChain ? TextureFormat::GetFullChainLength(canvas.mWidth, canvas.mHeight) : 1;
    // A working copy: each smaller level is halved from the one before it, and the levels are
    // stored largest first.
    Canvas level = canvas;
    for (unsigned i = 0; i < levels; ++i)
    {
        if (i > 0)
            level = HalfSize(level);
        // The buffer must have its full size before encoding, because the encoder gets only a bare
        // pointer to it.
        std::vector<uint8_t> bytes(TextureFormat::GetLevelBytes(format, level.mWidth, level.mHeight));
        EncodeFromArgb(format, level.mWidth, level.mHeight, level.mPixels.data(), bytes.data());
        picture.mImage.mLevels.push_back(std::move(bytes));
    }
    return picture;
}

// Encodes a single canvas straight to a file, by the same steps as MakeAll and MakeFiles use for
// the whole set.
ContentFiles::OutputFile DdsFile(const std::string& path, uint32_t format, const Canvas& canvas, bool mipChain)
{
    return {path, WriteDds(Encode(path.c_str(), format, canvas, mipChain).mImage)};
}

// Equal channels keep the brightness the same whichever of them a one-channel format such as L8
// draws on.
uint32_t Grey(float value)
{
    return ToArgb({value, value, value, 1});
}

// Expects width * height values, row by row, and treats them as a repeating surface. A larger
// strength makes the slopes steeper.
Canvas NormalsOfHeights(const std::vector<float>& heights, unsigned width, unsigned height, float strength)
{
    Canvas normals(width, height);
    // Wraps to the opposite edge, so the normals join when the picture is tiled. The size is added
    // first because % keeps the sign of a negative number: -1 becomes width - 1.
    auto at = [&](int x, int y)
    {
        x = (x + int(width)) % int(width);
        y = (y + int(height)) % int(height);
        return heights[size_t(y) * width + size_t(x)];
    };
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            // The slope is taken across both neighbours, two pixels apart, and that distance is
            // not divided out; strength has to allow for it.
            const float dx = (at(int(x) + 1, int(y)) - at(int(x) - 1, int(y))) * strength;
            const float dy = (at(int(x), int(y) + 1) - at(int(x), int(y) - 1)) * strength;
            const float length = std::sqrt(dx * dx + dy * dy + 1);
            // The normal leans away from rising ground, hence the minus signs, and is moved from
            // -1..1 to 0..1 for storage. With dx = 0.3 and dy = 0 the length is 1.044, so x is
            // stored as about 0.356.
            normals.At(x, y) =
                ToArgb({(-dx / length) * 0.5f + 0.5f, (-dy / length) * 0.5f + 0.5f, (1 / length) * 0.5f + 0.5f, 1});
        }
    return normals;
}

// ---------------------------------------------------------- system pictures

namespace
{
// The 256 tints of terrain and objects: index 0 and 255 are white (no tint),
// because new terrain cells hold 0 and the editor starts at 255; rows 1 to 14
// are hues from dark to light, row 15 greys.
Canvas PaletteCanvas()
{
    Canvas palette(16, 16);
    for (unsigned row = 0; row < 16; ++row)
        for (unsigned column = 0; column < 16; ++column)
        {
            // Brightness runs from 0.25 in the first column to 1 in the last.
            const float light = 0.25f + 0.75f * float(column) / 15.0f;
            Colour c;
            if (row == 0 || row == 15)
            {
                // Row 0 fades from white down to half grey, while row 15 climbs from dark grey to
                // white.
                const float grey = row == 0 ? 1.0f - 0.5f * float(column) / 15.0f : light;
                c = {grey, grey, grey, 1};
            }
            else
            {
                // Hue goes round a circle of 6, starting with red at 0. Dividing by 14 and not 13
                // stops row 14 at about 5.57, short of 6, which would be red again. Row 8 gets hue
                // 3, which is cyan.
                const float hue = float(row - 1) / 14.0f * 6.0f;
                const float r = Clamp(std::fabs(hue - 3) - 1, 0, 1);
                const float g = Clamp(2 - std::fabs(hue - 2), 0, 1);
                const float b = Clamp(2 - std::fabs(hue - 4), 0, 1);
                // Gentle, earthy tints: the hue mixed half with white.
                c = Scale({Mix(r, 1, 0.5f), Mix(g, 1, 0.5f), Mix(b, 1, 0.5f), 1}, light);
            }
            palette.At(column, row) = ToArgb(c);
        }
    // Sets both no-tint entries to exact white, so they do not hang on the rounding of the ramps
    // above.
    palette.At(0, 0) = 0xFFFFFFFF;
    palette.At(15, 15) = 0xFFFFFFFF;
    return palette;
}

// The sky seen from inside the dome: u goes round, v runs from the zenith
// (0) to the horizon (1), with soft clouds repeating round the circle.
Canvas SkyDomeCanvas()
{
    const unsigned width = 256, height = 128;
    Canvas sky(width, height);
    const Colour zenith{0.16f, 0.32f, 0.62f, 1}, horizon{0.70f, 0.80f, 0.90f, 1}, cloud{0.97f, 0.97f, 1.0f, 1};
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            const float s = (float(x) + 0.5f) / float(width), t = (float(y) + 0.5f) / float(height);
            // The power holds the zenith colour longer: halfway down, t = 0.5 gives only about
            // 0.33 of the horizon colour.
            Colour c = MixColour(zenith, horizon, std::pow(t, 1.6f));
            // Noise below 0.55 leaves clear sky. The full range of s makes the clouds meet round
            // the circle; v need not repeat, so halving t can stretch them upright.
            const float cover = SmoothStep(0.55f, 0.8f, FractalNoise(s, t * 0.5f, 8, 5, 1201u));
            // Clouds are faint near the zenith, at most 0.3 of their colour, and reach full
            // strength at the horizon.
            c = MixColour(c, cloud, cover * (0.3f + 0.7f * t));
            sky.At(x, y) = ToArgb(c);
        }
    return sky;
}

// Brightness of the ground under drifting clouds: mostly lit, with soft
// darker patches; repeats in both directions.
Canvas CloudShadowCanvas()
{
    const unsigned size = 256;
    Canvas clouds(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float n = FractalNoise((float(x) + 0.5f) / size, (float(y) + 0.5f) / size, 4, 5, 3301u);
            // Noise up to 0.5 leaves the ground fully lit, and from 0.75 on it is darkest at 0.55,
            // so the shadow never goes black.
            clouds.At(x, y) = Grey(1.0f - 0.45f * SmoothStep(0.5f, 0.75f, n));
        }
    return clouds;
}

// Ground decals: a soft blob shadow and rings under targets.
Canvas DecalCanvas(int kind)
{
    const unsigned size = 64;
    Canvas decal(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float dx = (float(x) + 0.5f) / size * 2 - 1, dy = (float(y) + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            Colour c{0, 0, 0, 0};
            // Kind 0 is the shadow: black at 0.75 opacity out to a radius of 0.2, fading to
            // nothing at 1, where the circle touches the edges of the picture.
            if (kind == 0)
                c = {0, 0, 0, 0.75f * (1 - SmoothStep(0.2f, 1.0f, r))};
            else
            {
                const Colour tint = kind == 1   ? Colour{1.0f, 0.25f, 0.15f, 1}
                                    : kind == 2 ? Colour{0.3f, 1.0f, 0.35f, 1}
                                                : Colour{1.0f, 0.55f, 0.1f, 1};
                // The ring ends at 0.95, inside the picture, so the border stays transparent. Kind
                // 3 starts further in and has a broader band.
                const float inner = kind == 3 ? 0.72f : 0.78f, outer = 0.95f;
                float ring = SmoothStep(inner - 0.06f, inner, r) * (1 - SmoothStep(outer - 0.04f, outer, r));
                if (kind == 3)
                {
                    // The enemy mark is a broken ring, so it reads apart from a target.
                    const float angle = std::atan2(dy, dx);
                    // The sine is positive on six stretches of the circle, which leaves six arcs
                    // with soft ends and six gaps.
                    ring *= SmoothStep(-0.2f, 0.2f, std::sin(angle * 6));
                }
                // The tint is kept even where the ring is transparent; only alpha carries the
                // shape. Filtering and the smaller levels then blend no dark colour into the rim.
                c = {tint.r, tint.g, tint.b, ring};
            }
            decal.At(x, y) = ToArgb(c);
        }
    return decal;
}

// The 512 x 512 icon sheet: 48 x 48 icons on a 51-pixel pitch, 10 to a row,
// numbered from 1 at the top left (the numbers of creatures/skillIcons.cpp).
// Each icon is a framed, shaded field with a simple shape; shape and hue
// together differ for every number, so that icons tell apart without any
// lettering. The gaps between icons are dark.
Canvas IconSheetCanvas()
{
    const unsigned size = 512, pitch = 51, cell = 48, perRow = 10;
    Canvas sheet(size, size, ToArgb({0.04f, 0.04f, 0.05f, 1}));
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            // Ten columns of 51 pixels take up 510, so x = 510 and 511 fall in column 10 and keep
            // the dark background.
            const unsigned column = x / pitch, row = y / pitch;
            const unsigned cx = x % pitch, cy = y % pitch;
            if (column >= perRow || cx >= cell || cy >= cell)
                continue;
            const unsigned index = row * perRow + column; // icon number - 1
            const float px = (float(cx) + 0.5f) / cell * 2 - 1, py = (float(cy) + 0.5f) / cell * 2 - 1;
            // Six shapes; the hue steps on every sixth icon through 17 hues,
            // spread so that neighbours in a row differ in both.
            const unsigned shapeKind = index % 6;
            // The shape changes with each number and the hue with each group of six: steps 0, 7,
            // 14, 4 and so on. As 7 and 17 share no factor, all 17 hues come up before one
            // returns, giving 6 * 17 = 102 different pairs, enough for 100 icons.
            const unsigned hueStep = ((index / 6) * 7) % 17;
            const float hue = float(hueStep) / 17.0f * 6.0f;
            const Colour base{Clamp(std::fabs(hue - 3) - 1, 0, 1), Clamp(2 - std::fabs(hue - 2), 0, 1),
                              Clamp(2 - std::fabs(hue - 4), 0, 1), 1};
            // Background: the hue, darker towards the lower right.
            Colour c = Scale(MixColour(base, {0.1f, 0.1f, 0.12f, 1}, 0.55f), 1.1f - 0.35f * (px + py + 2) / 4);
            const float r = std::sqrt(px * px + py * py), angle = std::atan2(py, px);
            float shape = 0;
            switch (shapeKind)
            {
            case 0:
                shape = 1 - SmoothStep(0.5f, 0.58f, r);
                break; // disc
            case 1:
                shape = 1 - SmoothStep(0.55f, 0.63f, std::fabs(px) + std::fabs(py));
                break; // diamond
            case 2:
                // The divisor swings between 0.2 and 1 five times round, so the points reach to
                // about 0.4 and the notches only to 0.08. It never gets to zero.
                shape = 1 - SmoothStep(0.4f, 0.48f, r / (0.6f + 0.4f * std::cos(angle * 5)));
                break; // star
            case 3:
                shape = SmoothStep(0.28f, 0.36f, r) * (1 - SmoothStep(0.55f, 0.63f, r));
                break; // ring
            case 4:    // cross
                // The smaller distance is low near either axis, which gives both bars at once; the
                // larger one cuts the arms off at the ends.
                shape = (1 - SmoothStep(0.12f, 0.2f, std::min(std::fabs(px), std::fabs(py)))) *
                        (1 - SmoothStep(0.6f, 0.68f, std::max(std::fabs(px), std::fabs(py))));
                break;
            default: // arrow head pointing up
                // y grows downwards, so the tip lies at py = -0.55 and the head widens from there
                // to its flat base near 0.49.
                shape = (1 - SmoothStep(0.0f, 0.08f, 1.1f * std::fabs(px) - (py + 0.55f))) *
                        (1 - SmoothStep(0.49f, 0.57f, py));
                break;
            }
            const Colour light = MixColour(base, {1, 1, 1, 1}, 0.55f);
            c = MixColour(c, Scale(light, 1.05f - 0.3f * (py + 1) / 2), shape);
            // A two-pixel frame, lit on the upper left edge.
            if (cx < 2 || cy < 2)
                c = Scale(light, 0.9f);
            else if (cx >= cell - 2 || cy >= cell - 2)
                c = {0.05f, 0.05f, 0.06f, 1};
            sheet.At(x, y) = ToArgb(c);
        }
    return sheet;
}

// The crippling shot's own 32 x 32 icon, in the manner of the sheet's: a
// framed, shaded field (a dull red-brown) with a light arrow flying down from
// the upper right, and under its head two chevrons pointing down, the slow it
// leaves behind.
Canvas CripplingShotIconCanvas()
{
    const unsigned size = 32;
    Canvas icon(size, size, 0xFF000000);
    const Colour base{0.62f, 0.28f, 0.16f, 1};
    const Colour light = MixColour(base, {1, 1, 1, 1}, 0.6f);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float px = (float(x) + 0.5f) / size * 2 - 1, py = (float(y) + 0.5f) / size * 2 - 1;
            Colour c = Scale(MixColour(base, {0.1f, 0.1f, 0.12f, 1}, 0.5f), 1.1f - 0.35f * (px + py + 2) / 4);
            // The shaft along the diagonal from (0.7, -0.7) down to (-0.35, 0.35).
            const float along = (px - py) * 0.70710678f;
            const float across = std::fabs(px + py) * 0.70710678f;
            float shape = (1 - SmoothStep(0.05f, 0.11f, across)) * (1 - SmoothStep(0.95f, 1.0f, along)) *
                          SmoothStep(-0.5f, -0.45f, along);
            // The head: a triangle at the lower left end of the shaft.
            const float head = -along - 0.45f;
            // The maximum joins the parts, so where head and shaft overlap the shape does not
            // exceed 1 as a sum could.
            shape = std::max(shape, (1 - SmoothStep(0.0f, 0.06f, across - 0.55f * (0.5f - head))) *
                                        SmoothStep(-0.02f, 0.02f, head) * (1 - SmoothStep(0.48f, 0.52f, head)));
            // Two chevrons pointing down in the upper left corner.
            for (float top : {-0.62f, -0.3f})
            {
                const float v = py - top - 0.5f * std::fabs(px + 0.45f);
                shape = std::max(shape, (1 - SmoothStep(0.05f, 0.1f, std::fabs(v))) *
                                            (1 - SmoothStep(0.3f, 0.36f, std::fabs(px + 0.45f))));
            }
            c = MixColour(c, Scale(light, 1.05f - 0.3f * (py + 1) / 2), shape);
            // One pixel of frame here against two on the sheet, as this icon is smaller.
            if (x < 1 || y < 1)
                c = Scale(light, 0.9f);
            else if (x >= size - 1 || y >= size - 1)
                c = {0.05f, 0.05f, 0.06f, 1};
            icon.At(x, y) = ToArgb(c);
        }
    return icon;
}

// ---------------------------------------------------------- terrain pictures
} // namespace

GroundSample SampleMaterial(unsigned material, float s, float t)
{
    // Materials lie 101 seeds apart, and the offsets added below (3, 9 and 50) are smaller than
    // that, so no two materials start from the same seed.
    const uint32_t seed = 5000u + material * 101u;
    // Fine has 8 cells across the tile and coarse 2; both repeat after 1 in s and t. Most
    // materials below are blends of these two.
    const float fine = FractalNoise(s, t, 8, 4, seed);
    const float coarse = FractalNoise(s, t, 2, 3, seed + 50u);
    GroundSample g{};
    switch (material)
    {
    case 0: // grass
        g.mColour = MixColour({0.20f, 0.36f, 0.12f, 1}, {0.38f, 0.55f, 0.20f, 1}, fine * 0.7f + coarse * 0.3f);
        g.mHeight = fine;
        g.mSpecular = 0.08f;
        break;
    case 1: // dry grass
        g.mColour = MixColour({0.45f, 0.42f, 0.20f, 1}, {0.66f, 0.60f, 0.32f, 1}, fine);
        g.mHeight = fine;
        g.mSpecular = 0.06f;
        break;
    case 2: // earth
        g.mColour = MixColour({0.30f, 0.22f, 0.14f, 1}, {0.46f, 0.35f, 0.24f, 1}, fine * 0.6f + coarse * 0.4f);
        g.mHeight = fine * 0.5f + coarse * 0.5f;
        g.mSpecular = 0.1f;
        break;
    case 3: // rock
    {
        // Folding the noise about its middle gives thin lines of 0 where it crosses 0.5. They
        // darken the rock to 0.75 and also lower its height, so the creases match in colour and
        // relief.
        const float veins = std::fabs(FractalNoise(s, t, 4, 4, seed + 9u) * 2 - 1);
        g.mColour = Scale(MixColour({0.36f, 0.35f, 0.34f, 1}, {0.58f, 0.56f, 0.54f, 1}, coarse), 0.75f + 0.25f * veins);
        g.mHeight = coarse * 0.6f + veins * 0.4f;
        g.mSpecular = 0.35f + 0.2f * fine;
        break;
    }
    case 4: // sand
        g.mColour = MixColour({0.70f, 0.62f, 0.42f, 1}, {0.84f, 0.77f, 0.56f, 1}, fine);
        // Exactly six waves fit across the tile, so the ripples meet at its edges, and the coarse
        // noise bends them. Heights stay between 0.25 and 0.75.
        g.mHeight = 0.5f + 0.5f * std::sin((s + 0.08f * coarse) * 6.2831853f * 6) * 0.5f;
        g.mSpecular = 0.15f;
        break;
    case 5: // snow
        g.mColour = MixColour({0.82f, 0.86f, 0.92f, 1}, {0.97f, 0.98f, 1.0f, 1}, coarse);
        g.mHeight = coarse;
        g.mSpecular = 0.6f + 0.3f * fine;
        break;
    case 6: // mud
        g.mColour = MixColour({0.18f, 0.14f, 0.10f, 1}, {0.30f, 0.24f, 0.17f, 1}, coarse);
        g.mHeight = coarse * 0.8f + fine * 0.2f;
        // Low ground shines as if wet: full gloss where coarse is 0.4 or less, none from 0.6 up.
        g.mSpecular = 0.55f * SmoothStep(0.4f, 0.6f, 1 - coarse);
        break;
    case 7: // paving: 4 x 4 stones with mortar
    {
        // Every other column is shifted by half a stone. With four columns the shift also
        // alternates correctly where the last meets the first.
        const float u = s * 4, v = t * 4 + (int(std::floor(s * 4)) % 2) * 0.5f;
        const float du = u - std::floor(u), dv = v - std::floor(v);
        // Distance to the nearest joint, in stones: below 0.03 it is all mortar, from 0.09 all
        // stone. The same mask drives colour, height and gloss, so the joints are sunken and dull.
        const float edge = std::min(std::min(du, 1 - du), std::min(dv, 1 - dv));
        const float stone = SmoothStep(0.03f, 0.09f, edge);
        const float shade = 0.8f + 0.2f * LatticeValue(int(std::floor(u)), int(std::floor(v)), 1 << 20, seed + 3u);
        g.mColour =
            MixColour({0.22f, 0.20f, 0.18f, 1}, Scale({0.55f, 0.52f, 0.48f, 1}, shade * (0.85f + 0.15f * fine)), stone);
        g.mHeight = stone * (0.7f + 0.3f * fine);
        g.mSpecular = 0.25f * stone;
        break;
    }
    // Takes 8 and any higher number too, so a material out of range still gives a valid sample.
    default: // forest floor
        g.mColour = MixColour({0.16f, 0.13f, 0.07f, 1}, {0.34f, 0.28f, 0.12f, 1}, SmoothStep(0.3f, 0.7f, fine));
        g.mHeight = fine;
        g.mSpecular = 0.05f;
        break;
    }
    g.mHeight = Clamp(g.mHeight, 0, 1);
    g.mSpecular = Clamp(g.mSpecular, 0, 1);
    return g;
}

namespace
{
// The three pictures share one layout, so the same coordinates find colour, gloss and normal of
// the same spot.
struct TerrainAtlas
{
    Canvas mDiffuse{kAtlasSize, kAtlasSize};
    Canvas mSpecular{kAtlasSize, kAtlasSize};
    Canvas mBump{kAtlasSize, kAtlasSize};
};

TerrainAtlas MakeTerrainAtlas()
{
    TerrainAtlas atlas;
    std::vector<float> heights(size_t(kAtlasSize) * kAtlasSize);
    for (unsigned y = 0; y < kAtlasSize; ++y)
        for (unsigned x = 0; x < kAtlasSize; ++x)
        {
            const float u = (float(x) + 0.5f) / kAtlasSize, v = (float(y) + 0.5f) / kAtlasSize;
            // Three tiles each way; the limit of 2 keeps whatever lies beyond the third step in
            // the last tile.
            const unsigned column = std::min(2u, unsigned(u / kTileStep)), row = std::min(2u, unsigned(v / kTileStep));
            // Within the tile s and t run from 0 to 1. Pixels in the margin around it fall outside
            // that range.
            float s = (u - (float(column) * kTileStep + kTileStart)) / kTileWidth;
            float t = (v - (float(row) * kTileStep + kTileStart)) / kTileWidth;
            // Brings the margin back into 0..1, so it continues the tile from its opposite side: s
            // = -0.1 becomes 0.9. Samples blended across the tile's edge then meet the same
            // material and not its neighbour.
            s -= std::floor(s);
            t -= std::floor(t);
            const GroundSample g = SampleMaterial(row * 3 + column, s, t);
            atlas.mDiffuse.At(x, y) = ToArgb(g.mColour);
            atlas.mSpecular.At(x, y) = Grey(g.mSpecular);
            heights[size_t(y) * kAtlasSize + x] = g.mHeight;
        }
    // Has to wait until the loop has filled all heights, since a normal reads the pixels on every
    // side, including rows not yet reached.
    atlas.mBump = NormalsOfHeights(heights, kAtlasSize, kAtlasSize, 3.0f);
    return atlas;
}

// Ripples for the water surface: two repeating normal maps of different
// grain that the water scrolls against each other.
Canvas WaterBumpCanvas(int which)
{
    const unsigned size = 128;
    std::vector<float> heights(size_t(size) * size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float s = (float(x) + 0.5f) / size, t = (float(y) + 0.5f) / size;
            // Map 0 has 4 cells across and the other 8. Finer noise climbs faster from pixel to
            // pixel, which the lower strength of 4 against 6 below partly offsets.
            heights[size_t(y) * size + x] =
                which == 0 ? FractalNoise(s, t, 4, 4, 7001u) : FractalNoise(s, t, 8, 3, 7101u);
        }
    return NormalsOfHeights(heights, size, size, which == 0 ? 6.0f : 4.0f);
}

// ------------------------------------------------------------------ the set
} // namespace

std::vector<Picture> MakeAll()
{
    std::vector<Picture> all;
    // One pixel is enough for a plain value, and at 1 x 1 there are no smaller levels to make.
    all.push_back(Encode("system/textures/white.dds", TextureFormat::L8, Canvas(1, 1, 0xFFFFFFFF), false));
    all.push_back(Encode("system/textures/black.dds", TextureFormat::L8, Canvas(1, 1, 0xFF000000), false));
    // A flat surface: the normal straight out of it.
    all.push_back(Encode("system/textures/noNormal.dds", TextureFormat::R8G8B8, Canvas(1, 1, 0xFF8080FF), false));
    all.push_back(Encode("system/textures/palette.dds", TextureFormat::A8R8G8B8, PaletteCanvas(), false));
    all.push_back(Encode("system/textures/skyDome.dds", TextureFormat::R8G8B8, SkyDomeCanvas(), true));
    all.push_back(Encode("system/textures/cloudShadow.dds", TextureFormat::L8, CloudShadowCanvas(), true));
    all.push_back(Encode("system/textures/icons.dds", TextureFormat::DXT1, IconSheetCanvas(), false));
    all.push_back(
        Encode("system/textures/skillIcon_cripplingShot.dds", TextureFormat::R8G8B8, CripplingShotIconCanvas(), false));
    // The decals need a format with alpha, because their shape is held there.
    all.push_back(Encode("system/textures/shadow.dds", TextureFormat::A8R8G8B8, DecalCanvas(0), true));
    all.push_back(Encode("system/textures/target.dds", TextureFormat::A8R8G8B8, DecalCanvas(1), true));
    all.push_back(Encode("system/textures/target_friend.dds", TextureFormat::A8R8G8B8, DecalCanvas(2), true));
    all.push_back(Encode("system/textures/enemy.dds", TextureFormat::A8R8G8B8, DecalCanvas(3), true));
    // Made once and kept for three pictures, as each call would sample the whole atlas again.
    const TerrainAtlas atlas = MakeTerrainAtlas();
    // The terrain's merger builds the mip chains of these itself.
    all.push_back(Encode("data/textures/hm_totalkit.dds", TextureFormat::R8G8B8, atlas.mDiffuse, false));
    all.push_back(Encode("data/textures/hm_totalkit_specular.dds", TextureFormat::L8, atlas.mSpecular, false));
    all.push_back(Encode("data/textures/hm_totalkit_bump.dds", TextureFormat::R8G8B8, atlas.mBump, false));
    all.push_back(Encode("data/textures/waterBump_01.dds", TextureFormat::R8G8B8, WaterBumpCanvas(0), true));
    all.push_back(Encode("data/textures/waterBump_02.dds", TextureFormat::R8G8B8, WaterBumpCanvas(1), true));
    return all;
}

std::vector<ContentFiles::OutputFile> MakeFiles()
{
    std::vector<ContentFiles::OutputFile> files;
    // The list returned by MakeAll lives until the loop ends, so the references into it stay
    // valid. Files keep its order.
    for (const Picture& picture : MakeAll())
        files.push_back({picture.mPath, WriteDds(picture.mImage)});
    return files;
}
} // namespace ContentTextures
