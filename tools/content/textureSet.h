#pragma once

// The game's own textures, painted from code: every picture is a function of
// fixed seeds, so painting them again gives the same bytes. makeTextures
// writes them into the game folder; the tests paint them to check that the
// shipped files are current and that the game can use them.

#include "platform/graphics/ddsImage.h"
#include "tools/content/contentFiles.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ContentTextures
{
struct Picture
{
    std::string mPath; // relative to the game folder
    DdsImage mImage;
};

inline uint32_t HashLattice(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

inline float LatticeValue(int32_t x, int32_t y, int period, uint32_t seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return float(HashLattice(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF);
}

// Value noise in 0..1 over (u, v) in lattice cells, repeating every period
// cells in both directions so that the pictures tile.
float ValueNoise(float u, float v, int period, uint32_t seed);

// Fractal noise in 0..1 of (s, t) in 0..1 (one repeat): octaves of doubling
// frequency and halving weight, starting with basePeriod cells per repeat.
float FractalNoise(float s, float t, int basePeriod, int octaves, uint32_t seed);

inline float Clamp(float value, float low, float high)
{
    return std::min(high, std::max(low, value));
}

inline float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

inline float SmoothStep(float edge0, float edge1, float x)
{
    const float t = Clamp((x - edge0) / (edge1 - edge0), 0, 1);
    return t * t * (3 - 2 * t);
}

struct Colour
{
    float r, g, b, a;
};

inline Colour MixColour(const Colour& x, const Colour& y, float t)
{
    return {Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t), Mix(x.a, y.a, t)};
}

inline Colour Scale(const Colour& c, float k)
{
    return {c.r * k, c.g * k, c.b * k, c.a};
}

inline uint32_t ToArgb(const Colour& c)
{
    auto byte = [](float v) { return uint32_t(Clamp(v, 0, 1) * 255.0f + 0.5f); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// 0xAARRGGBB pixels, rows top first.
struct Canvas
{
    unsigned mWidth, mHeight;
    std::vector<uint32_t> mPixels;

    Canvas(unsigned width, unsigned height, uint32_t fill = 0)
        : mWidth(width), mHeight(height), mPixels(size_t(width) * height, fill)
    {
    }
    uint32_t& At(unsigned x, unsigned y) { return mPixels[size_t(y) * mWidth + x]; }
};

// The 2 x 2 box average of a level, every channel apart.
Canvas HalfSize(const Canvas& source);

// A picture of the canvas in the format, with the whole mip chain when asked
// (pictures drawn at a distance), else the top level only.
Picture Encode(const char* path, uint32_t format, const Canvas& canvas, bool mipChain);

// A canvas as a made file: its picture's DDS bytes under the path.
ContentFiles::OutputFile DdsFile(const std::string& path, uint32_t format, const Canvas& canvas, bool mipChain);

uint32_t Grey(float value);

// A normal map (0.5-centred, +z out of the surface) of a repeating height
// field given as one value per pixel.
Canvas NormalsOfHeights(const std::vector<float>& heights, unsigned width, unsigned height, float strength);

// The terrain's 3 x 3 material atlas. Each material's tile repeats within
// its third of the atlas: the terrain draws the quarter-wide window from
// 0.041 into each third, and the border around it shows the same pattern so
// that filtering never bleeds in another material.
constexpr unsigned kAtlasSize = 256;

constexpr float kTileStart = 0.041015625f;

constexpr float kTileStep = 0.3330078125f;

constexpr float kTileWidth = 0.25f;

struct GroundSample
{
    Colour mColour;
    float mHeight;   // 0..1, for the bump map
    float mSpecular; // 0..1
};

// One material at (s, t) in 0..1 of its repeating tile.
GroundSample SampleMaterial(unsigned material, float s, float t);

std::vector<Picture> MakeAll();

// The pictures as the files makeTextures writes.
std::vector<ContentFiles::OutputFile> MakeFiles();
} // namespace ContentTextures
