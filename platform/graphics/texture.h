#pragma once

#include "platform/graphics/ddsImage.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class Device3D;

// What Texture's flags mean (the callers pass the sums as numbers):
//  1   lockable: the pixels stay in memory after the upload, Lock works
//  4   interface picture: one level only (the file's further levels are
//      dropped and none are made), clamped at the edges
//  8   a made texture is 32-bit A8R8G8B8 (the default when 512 is not set)
//  64  a made texture has the full chain of levels (unless 4 is set)
//  512 a made texture is block-compressed (DXT5), for saving
// Flags 0 load a data texture whose levels the GPU completes when the file
// has only one.
namespace TextureFlags
{
constexpr unsigned Lockable = 1;
constexpr unsigned SingleLevel = 4;
constexpr unsigned ThirtyTwoBit = 8;
constexpr unsigned FullChain = 64;
constexpr unsigned BlockCompressed = 512;
} // namespace TextureFlags

// The lock record: one level's pixels. L8 levels are one byte per pixel;
// R8G8B8, A8R8G8B8 and the DXT formats are presented as 32-bit 0xAARRGGBB
// pixels (pitch 4 x width, R8G8B8 with alpha 255) and written back on UnLock.
// mFormat is the texture's own format.
struct TextureData
{
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    unsigned mPitch = 0;
    uint32_t mFormat = 0;
    uint8_t* mBits = nullptr;
};

// A part of a level to lock, in pixels (right and bottom exclusive).
struct LockRect
{
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
};

// A texture: its levels in memory (while lockable, or until the OpenGL
// device has uploaded them) and on the GPU. Textures from
// Device3D::GetTexture are shared and counted; give them back with
// Device3D::Release. A made one belongs to its maker (delete it, or
// Device3D::Release it, which deletes it).
class Texture
{
public:
    // A made texture of every level's pixels zeroed; see TextureFlags.
    Texture(unsigned width, unsigned height, Device3D* device, unsigned flags);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Loads a .dds file of the game folder; null with the reason in error.
    static Texture* Load(Device3D* device, const char* path, unsigned flags, std::string& error);
    // Makes a texture of an image in memory (tests and generated pictures).
    static Texture* FromImage(Device3D* device, DdsImage image, unsigned flags);

    unsigned GetWidth() const { return mImage.mWidth; }
    unsigned GetHeight() const { return mImage.mHeight; }
    unsigned GetLevelCount() const { return mLevelCount; }
    uint32_t GetFormat() const { return mImage.mFormat; }
    unsigned GetFlags() const { return mFlags; }
    const char* GetName() const { return mName.c_str(); }
    Device3D* GetDevice() const { return mDevice; }
    // True while the pixels are in memory.
    bool HasPixels() const { return !mImage.mLevels.empty(); }

    // Locks one level (or a part of it); false when the level does not
    // exist, is locked already or its pixels are not kept.
    bool Lock(TextureData& data, unsigned level, const LockRect* rect = nullptr);
    // Unlocks every locked level.
    void UnLock();
    void UnLock(unsigned level);

    // Writes the texture with every level as a DDS file; false when its
    // pixels are not kept or the file cannot be written.
    bool Save(const char* fileName);

    // Converts a whole level of another texture into a level of this one
    // (format and size as needed; sizes differ by sampling the nearest
    // pixel). Source pixels equal to colourKey (when it is not 0) become
    // transparent black.
    bool LoadLevelFrom(unsigned level, Texture& source, unsigned sourceLevel, uint32_t colourKey);

    // The image as it is now (levels stored in the texture's format).
    const DdsImage& GetImage() const { return mImage; }

    // Shared-use count of the device's cache.
    std::atomic<unsigned> mUses{1};
    std::string mName;
    unsigned mNameHash = 0;

    // Drops the pixels once the GPU holds them, unless the texture is lockable.
    void DiscardPixels();

    // Kept by the OpenGL backend; only its thread touches them.
    unsigned mGpuTexture = 0;
    bool mGpuHasChain = false;
    std::atomic<bool> mGpuDirty{true};

private:
    Texture() = default;
    bool LevelPixels(unsigned level, std::vector<uint32_t>& pixels) const;

    Device3D* mDevice = nullptr;
    uint64_t mDeviceSerial = 0;
    unsigned mFlags = 0;
    unsigned mLevelCount = 0;
    DdsImage mImage;
    // One entry per level: locked, and the converted pixels while locked.
    struct LockState
    {
        bool mLocked = false;
        std::vector<uint32_t> mConverted;
        std::vector<uint32_t> mOriginal;
    };
    std::vector<LockState> mLocks;
};

// Reads a file of the game folder whole; false when it cannot be read or is
// larger than maximumSize.
bool ReadGameFile(const char* path, std::vector<uint8_t>& bytes, size_t maximumSize = size_t(1) << 30);
// Writes a file of the game folder, making its folders; false on failure.
bool WriteGameFile(const char* path, const void* bytes, size_t size);
