#include "tools/content/interfaceSheet.h"

#include "platform/graphics/ddsImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr unsigned kSize = 256;

struct Canvas
{
    std::vector<uint32_t> mPixels = std::vector<uint32_t>(kSize * kSize, 0);

    void Put(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < int(kSize) && y < int(kSize))
            mPixels[size_t(y) * kSize + size_t(x)] = c;
    }
    void Fill(int x, int y, int w, int h, uint32_t c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Put(i, j, c);
    }
    // A filled box with a border of some thickness.
    void Box(int x, int y, int w, int h, int border, uint32_t edge, uint32_t inside)
    {
        Fill(x, y, w, h, edge);
        Fill(x + border, y + border, w - 2 * border, h - 2 * border, inside);
    }
    // A box whose inside darkens from top to bottom.
    void Gradient(int x, int y, int w, int h, int border, uint32_t edge, uint32_t top, uint32_t bottom)
    {
        Fill(x, y, w, h, edge);
        for (int j = border; j < h - border; ++j)
        {
            float t = h > 2 * border + 1 ? float(j - border) / float(h - 2 * border - 1) : 0.0f;
            uint32_t c = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                float a = float((top >> shift) & 0xFF), b = float((bottom >> shift) & 0xFF);
                c |= uint32_t(a + (b - a) * t + 0.5f) << shift;
            }
            Fill(x + border, y + j, w - 2 * border, 1, c);
        }
    }
    // A solid triangle pointing up or down inside a square cell.
    void Arrow(int x, int y, int size, bool up, uint32_t c)
    {
        for (int j = 0; j < size / 2; ++j)
        {
            int row = up ? y + size / 4 + j : y + size - size / 4 - 1 - j;
            Fill(x + size / 2 - j, row, 2 * j + 1, 1, c);
        }
    }
};

void PaintFolder(Canvas& c, int x, int y, uint32_t tint)
{
    c.Fill(x + 1, y + 3, 6, 2, tint);
    c.Box(x + 1, y + 5, 14, 9, 1, 0xFF6A5010, tint);
}

void PaintFile(Canvas& c, int x, int y, uint32_t tint)
{
    c.Box(x + 3, y + 1, 10, 14, 1, 0xFF505860, tint);
    for (int line = 0; line < 4; ++line)
        c.Fill(x + 5, y + 4 + 3 * line, 6, 1, 0xFF8890A0);
}

void PaintCheckBox(Canvas& c, int x, int y, bool checked, bool lit)
{
    c.Box(x, y, 12, 12, 1, lit ? 0xFFE0E4F0 : 0xFFA0A8B8, 0xFF181C28);
    if (!checked)
        return;
    // A tick.
    const int tick[][2] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
    for (const auto& p : tick)
    {
        c.Put(x + p[0], y + p[1], 0xFFFFD040);
        c.Put(x + p[0], y + p[1] - 1, 0xFFFFD040);
    }
}

// A framed cell: a border of the edge colour round an inside that runs from
// the top colour down to the bottom one (the same for a flat inside).
struct FramedCell
{
    int mX, mY, mWidth, mHeight, mBorder;
    uint32_t mEdge, mTop, mBottom;
};

const FramedCell kFramedCells[] = {
    // Windows: 8-pixel corners around a 48-pixel middle.
    {0, 0, 64, 64, 2, 0xFF8A96B0, 0xF0283044, 0xF0141824},
    {64, 0, 64, 64, 2, 0xFFB09A6A, 0xF0302818, 0xF018140C},
    // Scroll bar: track, handle, the two arrow buttons.
    {128, 0, 13, 48, 1, 0xFF505870, 0xC0101420, 0xC0101420},
    {144, 0, 13, 32, 1, 0xFFD0D8E8, 0xFF8088A0, 0xFF8088A0},
    {160, 0, 13, 13, 1, 0xFFA0A8B8, 0xFF303848, 0xFF303848},
    {160, 16, 13, 13, 1, 0xFFA0A8B8, 0xFF303848, 0xFF303848},
    // Tool tip.
    {176, 0, 32, 32, 2, 0xFFC8C0A0, 0xE8101010, 0xE8101010},
    // Buttons: normal, lit and pressed, 8-pixel corners.
    {0, 64, 64, 48, 2, 0xFF9AA8C8, 0xFF4A5878, 0xFF262E44},
    {64, 64, 64, 48, 2, 0xFFD0DCF0, 0xFF5A6C94, 0xFF303C5C},
    {128, 64, 64, 48, 2, 0xFF9AA8C8, 0xFF1C2234, 0xFF3A4668},
    // Select box: out, over, down (12 x 24 cells).
    {192, 64, 24, 24, 1, 0xFF8A96B0, 0xFF1C2030, 0xFF1C2030},
    {216, 64, 24, 24, 1, 0xFFD0DCF0, 0xFF262C40, 0xFF262C40},
    {192, 88, 24, 24, 1, 0xFFD0DCF0, 0xFF101420, 0xFF101420},
    // Slider: a groove and a handle.
    {0, 112, 64, 6, 1, 0xFF606880, 0xFF101420, 0xFF101420},
    {64, 112, 10, 20, 1, 0xFFE0E4F0, 0xFF8A96B0, 0xFF8A96B0},
    // Input frame (2-pixel edges) and the small button frame.
    {0, 224, 56, 18, 1, 0xFF8A96B0, 0xFF0C1018, 0xFF0C1018},
    {96, 224, 56, 18, 1, 0xFF9AA8C8, 0xFF3A4868, 0xFF3A4868},
};
} // namespace

namespace ContentInterface
{
std::vector<ContentFiles::OutputFile> MakeAll()
{
    // No two cells of the sheet overlap, so the order they are painted in
    // does not matter.
    Canvas c;
    for (const FramedCell& cell : kFramedCells)
        c.Gradient(cell.mX, cell.mY, cell.mWidth, cell.mHeight, cell.mBorder, cell.mEdge, cell.mTop, cell.mBottom);
    c.Arrow(160, 0, 13, true, 0xFFE0E4F0);
    c.Arrow(160, 16, 13, false, 0xFFE0E4F0);
    // List icons: folders and files in their three looks.
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t folder[] = {0xFFD8B040, 0xFFF0D060, 0xFFFFE890};
        const uint32_t file[] = {0xFFD0D4DC, 0xFFE8ECF4, 0xFFFFFFFF};
        PaintFolder(c, 16 * i, 191, folder[i]);
        PaintFile(c, 16 * i, 207, file[i]);
    }
    // Check boxes: unticked at x 80, ticked at x 64; lit at y 240.
    PaintCheckBox(c, 80, 224, false, false);
    PaintCheckBox(c, 80, 240, false, true);
    PaintCheckBox(c, 64, 224, true, false);
    PaintCheckBox(c, 64, 240, true, true);
    // A plain white cell for flat fills.
    c.Fill(240, 240, 16, 16, 0xFFFFFFFF);

    DdsImage image;
    image.mFormat = TextureFormat::A8R8G8B8;
    image.mWidth = kSize;
    image.mHeight = kSize;
    image.mLevels.emplace_back(TextureFormat::GetLevelBytes(image.mFormat, kSize, kSize));
    EncodeFromArgb(image.mFormat, kSize, kSize, c.mPixels.data(), image.mLevels[0].data());
    return {{"system/textures/window.dds", WriteDds(image)}};
}
} // namespace ContentInterface
