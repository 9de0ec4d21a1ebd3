#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pixel formats by their Direct3D numbers, as the game names them.
namespace TextureFormat
{
constexpr uint32_t R8G8B8 = 20;
constexpr uint32_t A8R8G8B8 = 21;
constexpr uint32_t X8R8G8B8 = 22;
constexpr uint32_t L8 = 50;
constexpr uint32_t DXT1 = 0x31545844; // "DXT1"
constexpr uint32_t DXT3 = 0x33545844; // "DXT3"
constexpr uint32_t DXT5 = 0x35545844; // "DXT5"

bool IsKnown(uint32_t format);
bool IsBlockCompressed(uint32_t format);
// "D3DFMT_A8R8G8B8" and so on; "D3DFMT_UNKNOWN" for others.
const char* GetName(uint32_t format);
// Bytes of one row as stored (a row of 4 x 4 blocks for the DXT formats).
size_t GetRowBytes(uint32_t format, unsigned width);
// Bytes of a whole level as stored.
size_t GetLevelBytes(uint32_t format, unsigned width, unsigned height);
// Number of levels of a full chain down to 1 x 1.
unsigned GetFullChainLength(unsigned width, unsigned height);
} // namespace TextureFormat

// A texture image as a DDS file holds it: one format, the top level's size
// and each level's bytes as stored (rows top first).
struct DdsImage
{
    uint32_t mFormat = TextureFormat::A8R8G8B8;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    std::vector<std::vector<uint8_t>> mLevels;

    unsigned GetLevelWidth(unsigned level) const { return (mWidth >> level) > 0 ? mWidth >> level : 1; }
    unsigned GetLevelHeight(unsigned level) const { return (mHeight >> level) > 0 ? mHeight >> level : 1; }
};

// Reads a DDS file from memory. Anything the header claims is checked against
// the data: a wrong size field, an unknown pixel format, a size of 0 or above
// 16384, more levels than the size allows, cube and volume textures, and data
// shorter than the levels need are refused with the reason in error.
bool ParseDds(const void* data, size_t size, DdsImage& image, std::string& error);
// Writes a DDS file with every level of the image.
std::vector<uint8_t> WriteDds(const DdsImage& image);

// Decodes one level to 0xAARRGGBB pixels (L8 reads as grey with full alpha).
void DecodeToArgb(uint32_t format, unsigned width, unsigned height, const uint8_t* source, uint32_t* pixels);
// Encodes 0xAARRGGBB pixels into one level of the format.
void EncodeFromArgb(uint32_t format, unsigned width, unsigned height, const uint32_t* pixels, uint8_t* destination);
