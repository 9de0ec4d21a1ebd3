#pragma once

#include "platform/graphics/ddsImage.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A pixel of a screen read back or of an interface sheet, by channel.
struct ScreenColour
{
    int r = 0, g = 0, b = 0, a = 0;
};

// A read-back pixel, 0xAARRGGBB.
inline ScreenColour UnpackScreenColour(uint32_t c)
{
    return ScreenColour{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24)};
}

// The sheet as the content tool wrote it, parsed from its file.
inline bool LoadSheet(const char* path, DdsImage& sheet, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = std::string("cannot open ") + path;
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseDds(bytes.data(), bytes.size(), sheet, error);
}

// A pixel of the top level of an uncompressed sheet; false outside it.
inline bool SheetTexel(const DdsImage& image, unsigned x, unsigned y, ScreenColour* out)
{
    if (image.mFormat != TextureFormat::A8R8G8B8 || image.mLevels.empty() || x >= image.mWidth || y >= image.mHeight)
        return false;
    const uint8_t* p = image.mLevels[0].data() + (size_t(y) * image.mWidth + x) * 4;
    *out = ScreenColour{p[2], p[1], p[0], p[3]};
    return true;
}

// Whether two colours agree in every channel within the tolerance.
inline bool NearColour(const ScreenColour& a, const ScreenColour& b, int tolerance)
{
    const auto near = [&](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b);
}
