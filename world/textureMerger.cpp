#include "world/textureMerger.h"

#include "app/application.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/storage/storage.h"
#include "util/file.h"
#include "util/log.h"
#include "util/reportOnce.h"
#include "util/tiger.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// The flags the merger asks the device for: sources locked at level 0 in
// their own format, a lockable A8R8G8B8 texture with its full chain, and the
// block-compressed texture with as many levels that is saved.
constexpr unsigned kSourceFlags = TextureFlags::Lockable | TextureFlags::SingleLevel | TextureFlags::FullChain;
constexpr unsigned kWorkFlags = TextureFlags::Lockable | TextureFlags::ThirtyTwoBit | TextureFlags::FullChain;
constexpr unsigned kSavedFlags = kWorkFlags | TextureFlags::BlockCompressed;
// Opaque black in the sources becomes transparent black in the saved file.
constexpr uint32_t kColourKey = 0xFF000000u;
// Source sizes are content: a 1 x N image with an N x 1 one would ask for
// N x N pixels. Results above this many pixels (4096 x 4096) are refused.
constexpr uint64_t kMaximumMergedPixels = uint64_t(4096) * 4096;

// A generated texture that cannot be saved is named once for each cache
// file, however often it is made again.
bool IsFirstSaveFailure(const char* outFile)
{
    std::string path;
    if (!GetStorage()->ResolvePath(outFile, path))
        path = outFile;
    return IsFirstReport(("save " + path).c_str());
}

Device3D* ProgramDevice()
{
    return gApplication.mDevice;
}

// A source texture of the device's cache, locked at level 0 while it lives.
class LockedSource
{
public:
    LockedSource(Device3D* device) : mDevice(device) {}
    ~LockedSource()
    {
        if (mTexture == nullptr)
            return;
        if (mLocked)
            mTexture->UnLock();
        mDevice->Release(mTexture);
    }
    LockedSource(const LockedSource&) = delete;
    LockedSource& operator=(const LockedSource&) = delete;

    // False when the file cannot be loaded (the device names it in the log);
    // false silently when level 0 cannot be locked. Both sources may name
    // one file: the device gives the same texture then, already locked by
    // the other, whose lock is shared.
    bool Open(const char* name, const LockedSource* other = nullptr)
    {
        mTexture = mDevice->GetTexture(name, kSourceFlags);
        if (mTexture == nullptr)
            return false;
        if (other != nullptr && other->mTexture == mTexture && other->mLocked)
        {
            mData = other->mData;
            return true;
        }
        mLocked = mTexture->Lock(mData, 0);
        return mLocked;
    }

    const TextureData& Data() const { return mData; }

private:
    Device3D* mDevice;
    Texture* mTexture = nullptr;
    TextureData mData;
    bool mLocked = false;
};

bool IsColourFormat(uint32_t format)
{
    return format == TextureFormat::R8G8B8 || format == TextureFormat::A8R8G8B8;
}

std::string SideName(const char* outFile)
{
    return std::string(outFile) + ".part";
}

// Writes the finished texture: as it is when a side is below 4 (too small for
// 4 x 4 blocks), otherwise converted level by level into the
// block-compressed texture. The file is written beside its final name and
// moved over it only once complete, so a failed or interrupted save never
// leaves a truncated file that would look newer than its sources.
bool SaveGenerated(Device3D* device, Texture& texture, const char* outFile, bool& converted)
{
    Texture* saved = &texture;
    std::unique_ptr<Texture> compressed;
    converted = texture.GetWidth() >= 4 && texture.GetHeight() >= 4;
    if (converted)
    {
        compressed = std::make_unique<Texture>(texture.GetWidth(), texture.GetHeight(), device, kSavedFlags);
        for (unsigned level = 0; level < texture.GetLevelCount() && level < compressed->GetLevelCount(); ++level)
            compressed->LoadLevelFrom(level, texture, level, kColourKey);
        saved = compressed.get();
    }
    const std::string side = SideName(outFile);
    bool ok = saved->Save(side.c_str());
    std::string sidePath, finalPath;
    Storage* storage = GetStorage();
    std::error_code error;
    if (ok && storage->ResolvePath(side.c_str(), sidePath) && storage->ResolvePath(outFile, finalPath))
    {
        std::filesystem::rename(sidePath, finalPath, error);
        ok = !error;
    }
    else
        ok = false;
    if (!ok && storage->ResolvePath(side.c_str(), sidePath))
        std::filesystem::remove(sidePath, error);
    return ok;
}

// Checks the sizes of the two sources and gives the result's size.
bool MergedSize(const TextureData& alpha, const TextureData& colour, const char* alphaFile, const char* rgbFile,
                unsigned& width, unsigned& height)
{
    auto fits = [](unsigned a, unsigned c) { return a == 1 || c == 1 || a == c; };
    if (!fits(alpha.mWidth, colour.mWidth) || !fits(alpha.mHeight, colour.mHeight))
    {
        LogError("Invalid dimensions for texture merger %s + %s", alphaFile, rgbFile);
        return false;
    }
    width = std::max(alpha.mWidth, colour.mWidth);
    height = std::max(alpha.mHeight, colour.mHeight);
    if (uint64_t(width) * height > kMaximumMergedPixels)
    {
        LogError("Texture merger result of %u x %u is too large: %s + %s", width, height, alphaFile, rgbFile);
        return false;
    }
    return true;
}
} // namespace

String GeneratedTextureFileName(const char* firstName, const char* secondName)
{
    String joined(firstName != nullptr ? firstName : "");
    joined.Append(secondName != nullptr ? secondName : "");
    String name("temporary/");
    name.Append(HexDigestString(joined.GetText()).GetText());
    name.Append(".dds");
    return name;
}

bool IsGeneratedFileStale(const char* cacheFile, const char* source, const char* secondSource)
{
    Storage* storage = GetStorage();
    if (!storage->Exists(cacheFile))
        return true;
    // Game paths match without regard to case; the modification times are
    // read from the files they name.
    std::string cachePath, sourcePath, secondPath;
    if (!storage->ResolvePath(cacheFile, cachePath))
        return true;
    const char* first = source != nullptr && storage->ResolvePath(source, sourcePath) ? sourcePath.c_str() : nullptr;
    const char* second =
        secondSource != nullptr && storage->ResolvePath(secondSource, secondPath) ? secondPath.c_str() : nullptr;
    return IsFileOutdated(cachePath.c_str(), first, second);
}

uint32_t GetTexturePixel(const TextureData& data, uint32_t x, uint32_t y)
{
    if (x >= data.mWidth)
        x = 0;
    if (y >= data.mHeight)
        y = 0;
    const bool eightBit = data.mFormat == TextureFormat::L8 || data.mPitch < 4 * data.mWidth;
    const uint8_t* row = data.mBits + size_t(y) * data.mPitch;
    if (eightBit)
    {
        const uint32_t grey = row[x];
        return grey * 0x01010101u;
    }
    uint32_t pixel;
    memcpy(&pixel, row + size_t(x) * 4, 4);
    return pixel;
}

void SetTexturePixel(TextureData& data, uint32_t x, uint32_t y, uint32_t value)
{
    if (x >= data.mWidth || y >= data.mHeight || data.mPitch < 4 * data.mWidth)
        return;
    memcpy(data.mBits + size_t(y) * data.mPitch + size_t(x) * 4, &value, 4);
}

float Clamp01(float value)
{
    if (value > 1.0f)
        return 1.0f;
    if (value < 0.0f)
        return 0.0f;
    return value;
}

void BuildMipChain(Texture* texture)
{
    if (texture == nullptr)
        return;
    TextureData source;
    unsigned level = 0;
    if (!texture->Lock(source, level))
        return;
    for (;;)
    {
        TextureData destination;
        if (!texture->Lock(destination, level + 1))
        {
            texture->UnLock(level);
            return;
        }
        for (uint32_t y = 0; y < destination.mHeight; ++y)
            for (uint32_t x = 0; x < destination.mWidth; ++x)
            {
                const uint32_t corners[4] = {
                    GetTexturePixel(source, 2 * x, 2 * y), GetTexturePixel(source, 2 * x + 1, 2 * y),
                    GetTexturePixel(source, 2 * x, 2 * y + 1), GetTexturePixel(source, 2 * x + 1, 2 * y + 1)};
                uint32_t mean = 0;
                for (int shift = 0; shift < 32; shift += 8)
                {
                    uint32_t sum = 0;
                    for (uint32_t corner : corners)
                        sum += (corner >> shift) & 0xFF;
                    mean |= (sum >> 2) << shift;
                }
                SetTexturePixel(destination, x, y, mean);
            }
        texture->UnLock(level);
        texture->UnLock(level + 1);
        ++level;
        if (!texture->Lock(source, level))
            return;
    }
}

bool MergeTextureRGBAlpha(const char* alphaFile, const char* rgbFile, const char* outFile)
{
    return MergeTextureRGBAlpha(ProgramDevice(), alphaFile, rgbFile, outFile);
}

bool MergeTextureRGBAlpha(Device3D* device, const char* alphaFile, const char* rgbFile, const char* outFile)
{
    if (device == nullptr || alphaFile == nullptr || rgbFile == nullptr || outFile == nullptr)
    {
        LogError("No device or file name for the texture merger");
        return false;
    }
    LockedSource alpha(device), colour(device);
    if (!alpha.Open(alphaFile) || !colour.Open(rgbFile, &alpha))
        return false;
    const TextureData& a = alpha.Data();
    const TextureData& c = colour.Data();
    if (a.mFormat != TextureFormat::L8)
    {
        LogError("Invalid format for alpha file, save as L8 DDS %s (%s, %u, %u)", alphaFile,
                 TextureFormat::GetName(a.mFormat), unsigned(a.mFormat), a.mPitch);
        return false;
    }
    if (c.mFormat == TextureFormat::A8R8G8B8)
        LogWarning("A8R8G8B8 rgb file supplied, wasting 25%% disk space with %s", rgbFile);
    else if (!IsColourFormat(c.mFormat))
    {
        LogError("Invalid format for rgb file, save as R8G8B8 DDS %s (%s, %u, %u)", rgbFile,
                 TextureFormat::GetName(c.mFormat), unsigned(c.mFormat), c.mPitch);
        return false;
    }
    unsigned width, height;
    if (!MergedSize(a, c, alphaFile, rgbFile, width, height))
        return false;

    Texture merged(width, height, device, kWorkFlags);
    TextureData out;
    if (!merged.Lock(out, 0))
        return false;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            SetTexturePixel(out, x, y,
                            (GetTexturePixel(a, x, y) & 0xFF000000u) | (GetTexturePixel(c, x, y) & 0x00FFFFFFu));
    merged.UnLock();
    BuildMipChain(&merged);

    bool converted = false;
    const bool saved = SaveGenerated(device, merged, outFile, converted);
    if (saved)
        LogInfo("Saved generated texture \"%s\"\n\tsourceAlpha \"%s\" sourceRBG \"%s\"", outFile, alphaFile, rgbFile);
    else if (IsFirstSaveFailure(outFile))
        LogWarning("Failed to save generated texture \"%s\"\n\tsourceAlpha \"%s\" sourceRBG \"%s\"", outFile, alphaFile,
                   rgbFile);
    return saved;
}

bool MergeTextureARGB(const char* sourceFile, const char* outFile)
{
    return MergeTextureARGB(ProgramDevice(), sourceFile, outFile);
}

bool MergeTextureARGB(Device3D* device, const char* sourceFile, const char* outFile)
{
    if (device == nullptr || sourceFile == nullptr || outFile == nullptr)
    {
        LogError("No device or file name for the texture merger");
        return false;
    }
    LockedSource source(device);
    if (!source.Open(sourceFile))
        return false;
    const TextureData& s = source.Data();
    if (!IsColourFormat(s.mFormat))
    {
        LogError("Invalid format for rgb file, save as R8G8B8 or D3DFMT_A8R8G8B8 DDS %s (%s, %u, %u)", sourceFile,
                 TextureFormat::GetName(s.mFormat), unsigned(s.mFormat), s.mPitch);
        return false;
    }
    const uint32_t forcedAlpha = s.mFormat == TextureFormat::R8G8B8 ? 0xFF000000u : 0;
    Texture copy(s.mWidth, s.mHeight, device, kWorkFlags);
    TextureData out;
    if (!copy.Lock(out, 0))
        return false;
    for (uint32_t y = 0; y < s.mHeight; ++y)
        for (uint32_t x = 0; x < s.mWidth; ++x)
            SetTexturePixel(out, x, y, GetTexturePixel(s, x, y) | forcedAlpha);
    copy.UnLock();
    BuildMipChain(&copy);

    bool converted = false;
    const bool saved = SaveGenerated(device, copy, outFile, converted);
    const char* sourceWord = converted ? "sourceARBG" : "sourceARGB";
    if (saved)
        LogInfo("Saved generated texture \"%s\"\n\t%s \"%s\"", outFile, sourceWord, sourceFile);
    else if (IsFirstSaveFailure(outFile))
        LogWarning("Failed to save generated texture \"%s\"\n\t%s \"%s\"", outFile, sourceWord, sourceFile);
    return saved;
}
