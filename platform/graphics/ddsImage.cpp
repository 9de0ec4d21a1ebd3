/*
 * Reads and writes DDS files and converts single levels between their stored format and 32-bit
 * ARGB pixels. ParseDds checks the header, then copies each mip level as raw bytes into a
 * DdsImage; WriteDds lays the same levels out behind a new header. Neither one decodes pixels:
 * that is left to DecodeToArgb and EncodeFromArgb, which handle plain formats directly and send
 * DXT formats through the 4x4 block functions. The size functions in TextureFormat set the level
 * layout that ParseDds and the converters share.
 */
#include "platform/graphics/ddsImage.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kMagic = 0x20534444; // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Bounds the size arithmetic: the largest level, 16384 x 16384 at 4 bytes, is 2^30 bytes.
constexpr unsigned kMaximumSide = 16384;

constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_PIXELFORMAT = 0x1000,
                   DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000, DDSD_DEPTH = 0x800000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40, DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_VOLUME = 0x200000;

// Builds the little-endian value byte by byte, so p needs no alignment and the host's byte order
// does not matter.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// 5:6:5 colour to 0xFFRRGGBB with the bits replicated into the low bits.
uint32_t Expand565(uint16_t c)
{
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Filling the low bits from the high ones reaches the full range: 31 becomes 248 | 7 = 255,
    // and 16 becomes 128 | 4 = 132.
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

uint16_t Pack565(uint32_t argb)
{
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Adding 127 before dividing by 255 rounds to the nearest step. Red 132 gives 4219 / 255 = 16,
    // which Expand565 turns back into 132. Alpha is dropped.
    return uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

// Blends each colour channel with weights wa and wb, which must add up to total; fractions are cut
// off and the result is opaque. 255 and 0 with weights 2 and 1 of 3 give 170.
uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb, int total)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int value = (int((a >> shift) & 0xFF) * wa + int((b >> shift) & 0xFF) * wb) / total;
        out |= uint32_t(value) << shift;
    }
    return out;
}

// The four colours of a block; with c0 <= c1 (and the DXT1 three-colour
// mode allowed) the fourth is transparent black.
void BlockPalette(uint16_t c0, uint16_t c1, bool allowThreeColour, uint32_t palette[4])
{
    palette[0] = Expand565(c0);
    palette[1] = Expand565(c1);
    // In DXT1 the order of the two stored colours is itself the mode switch, so an encoder picks
    // the mode by swapping them. DXT3 and DXT5 pass false and get four colours in either order.
    if (c0 > c1 || !allowThreeColour)
    {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    }
    else
    {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = 0;
    }
}

// The order of the end values picks the mode. With a0 > a1 there are six steps between them: 255
// and 0 give 218 in entry 2 and 36 in entry 7. Otherwise there are four steps, and entries 6 and 7
// are a fixed 0 and 255.
void AlphaPalette(uint8_t a0, uint8_t a1, uint8_t palette[8])
{
    palette[0] = a0;
    palette[1] = a1;
    if (a0 > a1)
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    else
    {
        for (int i = 1; i < 5; ++i)
            palette[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
}

// Squared distance over red, green and blue; alpha is ignored. The largest result is 3 * 255 * 255
// = 195075, well below the 1 << 30 the search starts from.
int ColourDistance(uint32_t a, uint32_t b)
{
    int total = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        total += d * d;
    }
    return total;
}

// Takes the brightest and darkest texels as end colours and gives each texel the index of the
// nearest palette entry. For DXT1, texels with alpha below 128 count as transparent and have no
// say in the end colours. Writes 8 bytes: two colours, then the indices.
void EncodeColourBlock(const uint32_t block[16], bool dxt1, uint8_t* out)
{
    bool transparent = false;
    uint32_t minimum = 0xFFFFFF, maximum = 0;
    int minimumLuma = 1 << 30, maximumLuma = -1;
    for (int i = 0; i < 16; ++i)
    {
        if (dxt1 && (block[i] >> 24) < 128)
        {
            transparent = true;
            continue;
        }
        int luma = int((block[i] >> 16) & 0xFF) * 3 + int((block[i] >> 8) & 0xFF) * 6 + int(block[i] & 0xFF);
        if (luma < minimumLuma)
        {
            minimumLuma = luma;
            minimum = block[i];
        }
        if (luma > maximumLuma)
        {
            maximumLuma = luma;
            maximum = block[i];
        }
    }
    uint16_t c0 = Pack565(maximum), c1 = Pack565(minimum);
    // maximumLuma is still -1 when each texel was transparent. Equal end colours then select the
    // three-colour mode, where index 3 is transparent.
    if (maximumLuma < 0)
        c0 = c1 = 0;
    // Transparent texels need c0 <= c1, while the four-colour mode needs c0 > c1. Brightness does
    // not settle the numeric order: pure green is brighter than pure red here, yet packs to 0x07E0
    // against 0xF800, so a swap may be needed in either case.
    if (transparent)
    {
        if (c0 > c1)
            std::swap(c0, c1);
    }
    else if (c0 < c1)
        std::swap(c0, c1);
    uint32_t palette[4];
    BlockPalette(c0, c1, dxt1, palette);
    uint32_t indices = 0;
    // Also true for an opaque DXT1 block whose end colours pack to the same value. Entry 3 decodes
    // as transparent black there, so the search below must leave it out.
    bool threeColour = dxt1 && c0 <= c1;
    for (int i = 0; i < 16; ++i)
    {
        int best = 0;
        if (threeColour && (block[i] >> 24) < 128)
            best = 3;
        else
        {
            int bestDistance = 1 << 30;
            for (int k = 0; k < (threeColour ? 3 : 4); ++k)
            {
                int distance = ColourDistance(block[i], palette[k]);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = k;
                }
            }
        }
        // Two bits per texel, the first texel in the lowest bits; DecodeColourBlock reads them in
        // the same order.
        indices |= uint32_t(best) << (2 * i);
    }
    out[0] = uint8_t(c0);
    out[1] = uint8_t(c0 >> 8);
    out[2] = uint8_t(c1);
    out[3] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(indices >> (8 * i));
}

// Overwrites whole texels, alpha included, so any separate alpha has to be applied afterwards.
void DecodeColourBlock(const uint8_t* in, bool dxt1, uint32_t block[16])
{
    uint16_t c0 = uint16_t(in[0] | in[1] << 8), c1 = uint16_t(in[2] | in[3] << 8);
    uint32_t palette[4];
    BlockPalette(c0, c1, dxt1, palette);
    uint32_t indices = Get32(in + 4);
    for (int i = 0; i < 16; ++i)
        block[i] = palette[(indices >> (2 * i)) & 3];
}

// Stores the highest alpha first and the lowest second, so blocks with differing values use the
// eight-step mode of AlphaPalette.
void EncodeAlphaBlock(const uint32_t block[16], uint8_t* out)
{
    uint8_t a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i)
    {
        uint8_t a = uint8_t(block[i] >> 24);
        a0 = std::max(a0, a);
        a1 = std::min(a1, a);
    }
    uint8_t palette[8];
    // With a single alpha value, zero indices select a0 for each texel and no search is needed.
    if (a0 == a1)
    {
        out[0] = a0;
        out[1] = a1;
        memset(out + 2, 0, 6);
        return;
    }
    AlphaPalette(a0, a1, palette);
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i)
    {
        int a = int(block[i] >> 24), best = 0, bestDistance = 1 << 30;
        for (int k = 0; k < 8; ++k)
        {
            int distance = std::abs(a - int(palette[k]));
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = k;
            }
        }
        // Three bits for each of 16 texels make 48 bits, the six index bytes written below.
        indices |= uint64_t(best) << (3 * i);
    }
    out[0] = a0;
    out[1] = a1;
    for (int i = 0; i < 6; ++i)
        out[2 + i] = uint8_t(indices >> (8 * i));
}

// Replaces only the top byte of each texel, so the colours must already be in block.
void DecodeAlphaBlock(const uint8_t* in, uint32_t block[16])
{
    uint8_t palette[8];
    AlphaPalette(in[0], in[1], palette);
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= uint64_t(in[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        block[i] = (block[i] & 0xFFFFFFu) | uint32_t(palette[(indices >> (3 * i)) & 7]) << 24;
}

// The format of a DDS pixel-format block (size, flags, four-character code,
// bit count, red, green, blue and alpha masks), or 0.
uint32_t FormatOf(const uint8_t* pf)
{
    uint32_t flags = Get32(pf + 4);
    uint32_t fourCC = Get32(pf + 8);
    uint32_t bits = Get32(pf + 12);
    uint32_t red = Get32(pf + 16), green = Get32(pf + 20), blue = Get32(pf + 24), alpha = Get32(pf + 28);
    // The four-character code takes precedence, and the bit count and masks are then ignored.
    // Codes other than the three DXT ones are refused.
    if (flags & DDPF_FOURCC)
    {
        if (fourCC == TextureFormat::DXT1 || fourCC == TextureFormat::DXT3 || fourCC == TextureFormat::DXT5)
            return fourCC;
        return 0;
    }
    if (flags & DDPF_LUMINANCE)
        return bits == 8 && red == 0xFF ? TextureFormat::L8 : 0;
    // The masks must match exactly, because the converters assume blue in the lowest byte, then
    // green, then red. Other channel orders end up as 0.
    if ((flags & DDPF_RGB) && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF)
    {
        if (bits == 24)
            return TextureFormat::R8G8B8;
        // Alpha counts only when both the flag and the mask declare it; otherwise the fourth byte
        // is treated as unused.
        if (bits == 32)
            return (flags & DDPF_ALPHAPIXELS) && alpha == 0xFF000000u ? TextureFormat::A8R8G8B8
                                                                      : TextureFormat::X8R8G8B8;
    }
    return 0;
}
} // namespace

namespace TextureFormat
{
bool IsKnown(uint32_t format)
{
    return format == R8G8B8 || format == A8R8G8B8 || format == X8R8G8B8 || format == L8 || IsBlockCompressed(format);
}

bool IsBlockCompressed(uint32_t format)
{
    return format == DXT1 || format == DXT3 || format == DXT5;
}

const char* GetName(uint32_t format)
{
    switch (format)
    {
    case R8G8B8:
        return "D3DFMT_R8G8B8";
    case A8R8G8B8:
        return "D3DFMT_A8R8G8B8";
    case X8R8G8B8:
        return "D3DFMT_X8R8G8B8";
    case L8:
        return "D3DFMT_L8";
    case DXT1:
        return "D3DFMT_DXT1";
    case DXT3:
        return "D3DFMT_DXT3";
    case DXT5:
        return "D3DFMT_DXT5";
    default:
        return "D3DFMT_UNKNOWN";
    }
}

// For DXT formats a row is a row of 4x4 blocks, with a partial block counted whole: width 5 in
// DXT1 is 2 blocks, or 16 bytes. An unknown format gives 0.
size_t GetRowBytes(uint32_t format, unsigned width)
{
    switch (format)
    {
    case L8:
        return width;
    case R8G8B8:
        return size_t(width) * 3;
    case A8R8G8B8:
    case X8R8G8B8:
        return size_t(width) * 4;
    case DXT1:
        return size_t((width + 3) / 4) * 8;
    case DXT3:
    case DXT5:
        return size_t((width + 3) / 4) * 16;
    default:
        return 0;
    }
}

size_t GetLevelBytes(uint32_t format, unsigned width, unsigned height)
{
    // A 5 x 5 DXT1 level has 2 block rows of 16 bytes, 32 in all.
    unsigned rows = IsBlockCompressed(format) ? (height + 3) / 4 : height;
    return GetRowBytes(format, width) * rows;
}

// Counts the halvings down to 1 x 1, with a side that has reached 1 staying there. 16 x 4 goes 8 x
// 2, 4 x 1, 2 x 1, 1 x 1, which makes 5 levels.
unsigned GetFullChainLength(unsigned width, unsigned height)
{
    unsigned levels = 1;
    while (width > 1 || height > 1)
    {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}
} // namespace TextureFormat

// Header errors return before image is touched. A file that ends within its levels leaves the
// format and size set but no levels. The pitch field is not consulted; level sizes follow from
// format and dimensions.
bool ParseDds(const void* data, size_t size, DdsImage& image, std::string& error)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < 4 + kHeaderSize)
    {
        error = "the file is shorter than a DDS header";
        return false;
    }
    if (Get32(bytes) != kMagic)
    {
        error = "the file is not a DDS file";
        return false;
    }
    const uint8_t* header = bytes + 4;
    if (Get32(header) != kHeaderSize || Get32(header + 72) != kPixelFormatSize)
    {
        error = "the DDS header has a wrong size field";
        return false;
    }
    uint32_t flags = Get32(header + 4);
    unsigned height = Get32(header + 8);
    unsigned width = Get32(header + 12);
    // The count is read only when its flag is set; a stored 0 is later taken as one level.
    unsigned mipCount = (flags & DDSD_MIPMAPCOUNT) ? Get32(header + 24) : 1;
    uint32_t caps2 = Get32(header + 108);
    if (width == 0 || height == 0 || width > kMaximumSide || height > kMaximumSide)
    {
        error = "the DDS size is out of range";
        return false;
    }
    if ((caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME)) || ((flags & DDSD_DEPTH) && Get32(header + 20) > 1))
    {
        error = "cube and volume textures are not supported";
        return false;
    }
    if (mipCount == 0)
        mipCount = 1;
    if (mipCount > TextureFormat::GetFullChainLength(width, height))
    {
        error = "the DDS header claims more levels than its size allows";
        return false;
    }
    uint32_t format = FormatOf(header + 72);
    if (format == 0)
    {
        error = "the DDS pixel format is not supported";
        return false;
    }
    image.mFormat = format;
    image.mWidth = width;
    image.mHeight = height;
    image.mLevels.clear();
    size_t at = 4 + kHeaderSize;
    for (unsigned level = 0; level < mipCount; ++level)
    {
        size_t bytesNeeded =
            TextureFormat::GetLevelBytes(format, image.GetLevelWidth(level), image.GetLevelHeight(level));
        // at starts at 128, which the first check covers, and grows only by amounts tested here,
        // so the subtraction cannot wrap.
        if (size - at < bytesNeeded)
        {
            error = "the DDS file is shorter than its levels";
            image.mLevels.clear();
            return false;
        }
        image.mLevels.emplace_back(bytes + at, bytes + at + bytesNeeded);
        at += bytesNeeded;
    }
    return true;
}

// Writes the levels as they stand, without checking their sizes against the format; the caller
// must supply levels that match the header fields.
std::vector<uint8_t> WriteDds(const DdsImage& image)
{
    std::vector<uint8_t> out;
    unsigned levels = unsigned(image.mLevels.size());
    size_t total = 0;
    for (const auto& level : image.mLevels)
        total += level.size();
    out.reserve(4 + kHeaderSize + total);
    bool compressed = TextureFormat::IsBlockCompressed(image.mFormat);
    Put32(out, kMagic);
    Put32(out, kHeaderSize);
    uint32_t flags =
        DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | (compressed ? DDSD_LINEARSIZE : DDSD_PITCH);
    if (levels > 1)
        flags |= DDSD_MIPMAPCOUNT;
    Put32(out, flags);
    Put32(out, image.mHeight);
    Put32(out, image.mWidth);
    // The field's meaning depends on the flag chosen above: bytes of the whole first level for DXT
    // formats, bytes of one row for the others.
    Put32(out, uint32_t(compressed ? TextureFormat::GetLevelBytes(image.mFormat, image.mWidth, image.mHeight)
                                   : TextureFormat::GetRowBytes(image.mFormat, image.mWidth)));
    Put32(out, 0);                       // depth
    Put32(out, levels > 1 ? levels : 0); // mip map count
    // Seven words are written so far; these eleven bring the header to 72 bytes, the offset at
    // which ParseDds expects the pixel format.
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    // Pixel format.
    Put32(out, kPixelFormatSize);
    switch (image.mFormat)
    {
    case TextureFormat::L8:
        Put32(out, DDPF_LUMINANCE);
        Put32(out, 0);
        Put32(out, 8);
        Put32(out, 0xFF);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        break;
    case TextureFormat::R8G8B8:
    case TextureFormat::X8R8G8B8:
    case TextureFormat::A8R8G8B8:
    {
        bool alpha = image.mFormat == TextureFormat::A8R8G8B8;
        Put32(out, DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0));
        Put32(out, 0);
        Put32(out, image.mFormat == TextureFormat::R8G8B8 ? 24 : 32);
        Put32(out, 0xFF0000);
        Put32(out, 0xFF00);
        Put32(out, 0xFF);
        Put32(out, alpha ? 0xFF000000u : 0);
        break;
    }
    default:
        Put32(out, DDPF_FOURCC);
        Put32(out, image.mFormat);
        for (int i = 0; i < 5; ++i)
            Put32(out, 0);
        break;
    }
    Put32(out, DDSCAPS_TEXTURE | (levels > 1 ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0));
    // The first of these is the word at offset 108, where zero means neither cube map nor volume.
    // Together they complete the 124 header bytes.
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    for (const auto& level : image.mLevels)
        out.insert(out.end(), level.begin(), level.end());
    return out;
}

// pixels must have room for width * height values and source must hold a full level as
// GetLevelBytes measures it. An unknown format leaves pixels untouched.
void DecodeToArgb(uint32_t format, unsigned width, unsigned height, const uint8_t* source, uint32_t* pixels)
{
    size_t count = size_t(width) * height;
    switch (format)
    {
    case TextureFormat::L8:
        // The multiplication copies the grey into all three channels: 0x40 becomes 0xFF404040.
        for (size_t i = 0; i < count; ++i)
            pixels[i] = 0xFF000000u | uint32_t(source[i]) * 0x010101u;
        return;
    case TextureFormat::R8G8B8:
        for (size_t i = 0; i < count; ++i)
            pixels[i] =
                0xFF000000u | uint32_t(source[i * 3 + 2]) << 16 | uint32_t(source[i * 3 + 1]) << 8 | source[i * 3];
        return;
    case TextureFormat::A8R8G8B8:
        // A plain copy fits because the stored bytes B, G, R, A already form the ARGB word on a
        // little-endian host.
        memcpy(pixels, source, count * 4);
        return;
    case TextureFormat::X8R8G8B8:
        for (size_t i = 0; i < count; ++i)
            pixels[i] = 0xFF000000u | Get32(source + i * 4);
        return;
    default:
        break;
    }
    if (!TextureFormat::IsBlockCompressed(format))
        return;
    size_t blockBytes = format == TextureFormat::DXT1 ? 8 : 16;
    unsigned blocksAcross = (width + 3) / 4;
    for (unsigned by = 0; by < (height + 3) / 4; ++by)
        for (unsigned bx = 0; bx < blocksAcross; ++bx)
        {
            const uint8_t* block = source + (size_t(by) * blocksAcross + bx) * blockBytes;
            uint32_t texels[16];
            if (format == TextureFormat::DXT1)
                DecodeColourBlock(block, true, texels);
            else
            {
                DecodeColourBlock(block + 8, false, texels);
                if (format == TextureFormat::DXT3)
                    for (int i = 0; i < 16; ++i)
                    {
                        // DXT3 keeps four bits of alpha per texel, even texels in the low half of
                        // a byte. Multiplying by 17 spreads 0 to 15 over 0 to 255, so 8 becomes
                        // 136.
                        uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
                        texels[i] = (texels[i] & 0xFFFFFFu) | (a * 17) << 24;
                    }
                else
                    DecodeAlphaBlock(block, texels);
            }
            // Blocks on the right and bottom edges may reach past the image; those texels are
            // dropped so that nothing is written outside pixels.
            for (unsigned y = 0; y < 4; ++y)
                for (unsigned x = 0; x < 4; ++x)
                    if (bx * 4 + x < width && by * 4 + y < height)
                        pixels[size_t(by * 4 + y) * width + bx * 4 + x] = texels[y * 4 + x];
        }
}

// The counterpart of DecodeToArgb. destination must hold GetLevelBytes for this format and size,
// and an unknown format writes nothing.
void EncodeFromArgb(uint32_t format, unsigned width, unsigned height, const uint32_t* pixels, uint8_t* destination)
{
    size_t count = size_t(width) * height;
    switch (format)
    {
    case TextureFormat::L8:
        // The grey of a pixel: its green, which carries the most weight.
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t p = pixels[i];
            // The weights 77, 150 and 29 add up to 256, so the shift by 8 divides them out and 128
            // rounds: white gives 65408 >> 8 = 255.
            destination[i] = uint8_t((((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29 + 128) >> 8);
        }
        return;
    case TextureFormat::R8G8B8:
        for (size_t i = 0; i < count; ++i)
        {
            destination[i * 3] = uint8_t(pixels[i]);
            destination[i * 3 + 1] = uint8_t(pixels[i] >> 8);
            destination[i * 3 + 2] = uint8_t(pixels[i] >> 16);
        }
        return;
    case TextureFormat::A8R8G8B8:
    case TextureFormat::X8R8G8B8:
        memcpy(destination, pixels, count * 4);
        return;
    default:
        break;
    }
    if (!TextureFormat::IsBlockCompressed(format))
        return;
    size_t blockBytes = format == TextureFormat::DXT1 ? 8 : 16;
    unsigned blocksAcross = (width + 3) / 4;
    for (unsigned by = 0; by < (height + 3) / 4; ++by)
        for (unsigned bx = 0; bx < blocksAcross; ++bx)
        {
            // Texels beyond the edge repeat the last column and row.
            uint32_t texels[16];
            for (unsigned y = 0; y < 4; ++y)
                for (unsigned x = 0; x < 4; ++x)
                {
                    // For width 5, the second block's columns 4 to 7 are all read from column 4.
                    unsigned px = std::min(bx * 4 + x, width - 1), py = std::min(by * 4 + y, height - 1);
                    texels[y * 4 + x] = pixels[size_t(py) * width + px];
                }
            uint8_t* block = destination + (size_t(by) * blocksAcross + bx) * blockBytes;
            if (format == TextureFormat::DXT1)
                EncodeColourBlock(texels, true, block);
            else
            {
                if (format == TextureFormat::DXT3)
                {
                    // The alpha nibbles are combined with OR, so the bytes must start at zero.
                    // Adding 8 rounds to the nearest of 16 steps: alpha 128 gives 136 / 17 = 8.
                    memset(block, 0, 8);
                    for (int i = 0; i < 16; ++i)
                        block[i / 2] |= uint8_t(((texels[i] >> 24) + 8) / 17) << ((i & 1) * 4);
                }
                else
                    EncodeAlphaBlock(texels, block);
                // Passing false keeps the four-colour mode, since alpha already sits in the first
                // eight bytes.
                EncodeColourBlock(texels, false, block + 8);
            }
        }
}
