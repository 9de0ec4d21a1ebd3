/*
 * Draws the launcher's progress display into a frame in memory and converts its background picture
 * to and from BMP bytes. Each drawn pixel goes through Blend, which drops what lies outside the
 * frame, and then through BlendPixel, so the rectangle functions cannot write out of bounds.
 * MakeBackgroundBitmap writes the layout LoadBackground accepts, bottom row first, so the two must
 * change together. No state is kept between calls.
 */
#include "launcher/launcherDrawing.h"

#include <cmath>

namespace
{
constexpr uint32_t kInnerFrameColour = 0xFF352C14u;
constexpr uint32_t kOuterFrameColour = 0xFF675A34u;
// Alpha 0xBF is 191 of 255, so about a quarter of the background shows through the bar; the two
// frame colours cover fully.
constexpr uint32_t kBarColour = 0xBFEBDDB9u;
constexpr unsigned kBarLeft = 42;
constexpr unsigned kBarWidth = 316;

uint32_t Read32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

uint16_t Read16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void Put16(std::vector<unsigned char>& out, uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void Blend(LauncherFrame& frame, unsigned x, unsigned y, uint32_t colour)
{
    if (x >= kLauncherFrameWidth || y >= kLauncherFrameHeight ||
        frame.size() < kLauncherFrameWidth * kLauncherFrameHeight)
        return;
    uint32_t& pixel = frame[size_t(y) * kLauncherFrameWidth + x];
    pixel = BlendPixel(colour, pixel);
}

double Clamp01(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}
} // namespace

uint32_t BlendPixel(uint32_t colour, uint32_t pixel)
{
    if ((colour >> 24) == 255)
        return colour;
    // In single precision with the scale 1/255 as a float constant, so that
    // the bar's tint comes out the same on every machine.
    const float scale = 0.003921569f;
    const float a = static_cast<float>(colour >> 24) * scale;
    uint32_t result = pixel & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        float over = static_cast<float>((colour >> shift) & 0xFF) * scale;
        float under = static_cast<float>((pixel >> shift) & 0xFF) * scale;
        // The bar's red 0xEB over black gives 235 * 191 / 255 = 176.02, which the cast cuts to
        // 176.
        float mixed = (over * a + under * (1.0f - a)) * 255.0f;
        uint32_t value = mixed <= 0.0f ? 0u : (mixed >= 255.0f ? 255u : static_cast<uint32_t>(mixed));
        result |= value << shift;
    }
    return result;
}

void FillRectangle(LauncherFrame& frame, unsigned x0, unsigned y0, unsigned x1, unsigned y1, uint32_t colour)
{
    if (x0 > x1 || y0 > y1)
        return;
    // The frame limits also end the loops for a huge x1 or y1, where x <= x1 alone might never
    // turn false.
    for (unsigned x = x0; x <= x1 && x < kLauncherFrameWidth; ++x)
        for (unsigned y = y0; y <= y1 && y < kLauncherFrameHeight; ++y)
            Blend(frame, x, y, colour);
}

void DrawRectangleOutline(LauncherFrame& frame, unsigned x0, unsigned y0, unsigned x1, unsigned y1, uint32_t colour)
{
    if (x0 > x1 || y0 > y1)
        return;
    // The top and bottom edges leave the corners to the side columns; blended twice, a translucent
    // colour would come out denser there.
    for (unsigned x = x0 + 1; x < x1; ++x)
    {
        Blend(frame, x, y0, colour);
        if (y1 != y0)
            Blend(frame, x, y1, colour);
    }
    for (unsigned y = y0; y <= y1; ++y)
    {
        Blend(frame, x0, y, colour);
        if (x1 != x0)
            Blend(frame, x1, y, colour);
    }
}

void DrawProgressDisplay(LauncherFrame& frame, double fraction)
{
    // The inner frame spans x 40 to 360 and the outer lies one pixel around it; the full bar ends
    // at 358, which leaves a gap of one pixel.
    DrawRectangleOutline(frame, 40, 230, 360, 250, kInnerFrameColour);
    DrawRectangleOutline(frame, 39, 229, 361, 251, kOuterFrameColour);
    // At 0.5 the width is 158 and the bar covers x 42 to 200, both included; at 0 one column
    // remains.
    unsigned width = static_cast<unsigned>(kBarWidth * Clamp01(fraction));
    FillRectangle(frame, kBarLeft, 232, kBarLeft + width, 248, kBarColour);
}

bool LoadBackground(const unsigned char* data, size_t size, LauncherFrame& background)
{
    if (data == nullptr)
        return false;
    size_t at = 0;
    if (size >= 14 && data[0] == 'B' && data[1] == 'M')
        at = 14;
    if (size < at + 40)
        return false;
    const unsigned char* info = data + at;
    uint32_t headerSize = Read32(info);
    uint32_t width = Read32(info + 4);
    int32_t height = static_cast<int32_t>(Read32(info + 8));
    uint16_t bits = Read16(info + 14);
    uint32_t compression = Read32(info + 16);
    // The height is compared signed: a negative one marks a top-down picture and is turned away.
    if (headerSize < 40 || width != kLauncherFrameWidth || height != int32_t(kLauncherFrameHeight) || bits != 24 ||
        compression != 0)
        return false;
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t pixels = at + headerSize;
    // The first test keeps the subtraction from wrapping; whole rows are then counted by division,
    // so no product can overflow.
    if (pixels > size || (size - pixels) / rowBytes < kLauncherFrameHeight)
        return false;
    LauncherFrame frame(size_t(kLauncherFrameWidth) * kLauncherFrameHeight);
    for (unsigned stored = 0; stored < kLauncherFrameHeight; ++stored)
    {
        const unsigned char* row = data + pixels + stored * rowBytes;
        unsigned y = kLauncherFrameHeight - 1 - stored;
        for (unsigned x = 0; x < kLauncherFrameWidth; ++x)
        {
            // The bytes are stored blue, green, red, so p[0] lands lowest and the frame's alpha
            // stays 0.
            const unsigned char* p = row + 3 * x;
            frame[size_t(y) * kLauncherFrameWidth + x] =
                uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        }
    }
    background = std::move(frame);
    return true;
}

std::vector<unsigned char> MakeBackgroundBitmap()
{
    const unsigned width = kLauncherFrameWidth;
    const unsigned height = kLauncherFrameHeight;
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * height;
    std::vector<unsigned char> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    // The file size: 14 bytes of file header, 40 of information header and 300 rows of 1200 bytes,
    // 360054 in all.
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);

    const double horizon = 170.0;
    const double moonX = 290.0, moonY = 70.0, moonRadius = 26.0;
    for (unsigned stored = 0; stored < height; ++stored)
    {
        unsigned y = height - 1 - stored;
        for (unsigned x = 0; x < width; ++x)
        {
            double r, g, b;
            // Above the horizon the sky, below it the lake mirrors it, darker
            // and rippled.
            bool water = y >= horizon;
            // Water takes the colour of the sky as far above the horizon as it lies below: row 190
            // mirrors row 150, shifted by at most 3 rows. The moon at row 70 thus reappears around
            // row 270.
            double sy = water ? 2.0 * horizon - y + 3.0 * std::sin(x * 0.09 + y * 0.7) : double(y);
            double t = sy / horizon;
            r = 12 + 40 * t;
            g = 16 + 34 * t;
            b = 48 + 70 * t;
            double dx = x - moonX, dy = sy - moonY;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d < moonRadius)
            {
                r = 236, g = 226, b = 190;
            }
            else
            {
                // The halo adds 80 to red at the moon's rim and about 29 thirty pixels further
                // out.
                double glow = std::exp(-(d - moonRadius) / 30.0) * 80.0;
                r += glow, g += glow * 0.9, b += glow * 0.6;
            }
            // A band of hills along the far shore.
            double hill = horizon - 18 - 14 * std::sin(x * 0.021) - 8 * std::sin(x * 0.057 + 1.3);
            if (!water && y > hill)
                r = 14, g = 20, b = 22;
            // Done after the moon and its halo, so their reflection is dimmed too; red loses most,
            // which leaves the water bluer.
            if (water)
                r *= 0.6, g *= 0.65, b *= 0.75;
            // A few fixed stars.
            uint32_t scatter = (x * 73856093u) ^ (y * 19349663u);
            // Unsigned arithmetic wraps the same way everywhere, so the stars never move; about
            // one pixel in 1024 ends up with its top ten bits zero.
            scatter ^= scatter >> 13;
            scatter *= 0x5BD1E995u;
            if (!water && (scatter >> 22) == 0 && d > moonRadius * 2)
                r = g = b = 230;
            auto clamp = [](double v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
            out.push_back(clamp(b));
            out.push_back(clamp(g));
            out.push_back(clamp(r));
        }
        for (uint32_t pad = width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

std::vector<uint32_t> MakeLauncherIcon()
{
    std::vector<uint32_t> icon(size_t(kLauncherIconSize) * kLauncherIconSize, 0);
    const double centre = (kLauncherIconSize - 1) / 2.0;
    const double radius = kLauncherIconSize * 0.42;
    for (unsigned y = 0; y < kLauncherIconSize; ++y)
        for (unsigned x = 0; x < kLauncherIconSize; ++x)
        {
            double d = std::sqrt((x - centre) * (x - centre) + (y - centre) * (y - centre));
            // Soft by a pixel at the rim.
            double cover = d < radius - 0.5 ? 1.0 : (d < radius + 0.5 ? radius + 0.5 - d : 0.0);
            // The radius is 13.44: a pixel at that distance would be half covered and get alpha
            // 127.
            uint32_t alpha = static_cast<uint32_t>(cover * 255.0);
            icon[size_t(y) * kLauncherIconSize + x] = (alpha << 24) | 0xECE2BEu;
        }
    return icon;
}
