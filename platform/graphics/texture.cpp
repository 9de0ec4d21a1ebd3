/*
 * Holds a texture's pixels in memory, one byte buffer per mip level, and marks the GPU copy as
 * outdated through mGpuDirty when UnLock or LoadLevelFrom may have changed them. Formats that
 * callers cannot edit in place are decoded to 32-bit pixels by Lock and encoded back by UnLock, so
 * each successful Lock needs its UnLock. The file helpers at the top serve the loading and saving
 * here and in other graphics code.
 */
#include "platform/graphics/texture.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/device3DBackend.h"
#include "platform/storage/storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// Fails when the file cannot be opened, is larger than the limit or reads short. An empty file
// succeeds with no bytes.
bool ReadGameFile(const char* path, std::vector<uint8_t>& bytes, size_t maximumSize)
{
    std::unique_ptr<File> file(GetStorage()->OpenFile(path, "rb"));
    if (!file)
        return false;
    unsigned size = file->Size();
    if (size > maximumSize)
        return false;
    bytes.resize(size);
    return size == 0 || file->Read(bytes.data(), size) == size;
}

bool WriteGameFile(const char* path, const void* bytes, size_t size)
{
    std::string resolved;
    if (path == nullptr || !GetStorage()->ResolvePath(path, resolved))
        return false;
    // Makes each parent folder in turn: "/a/b/c.dds" makes "/a", then "/a/b". The search starts at
    // 1 to skip the leading slash. Results are ignored since the folders may exist already; a
    // folder that is really missing makes the fopen below fail.
    for (size_t at = resolved.find('/', 1); at != std::string::npos; at = resolved.find('/', at + 1))
        mkdir(resolved.substr(0, at).c_str(), 0755);
    // Written beside its name and renamed into place, so that a reader (another
    // thread or program sharing the folder's cache) finds the old file or the
    // whole new one, never one cut off mid-write.
    static std::atomic<unsigned> sWrites{0};
    // The process id keeps programs apart and the counter keeps threads apart, so two writers of
    // one file do not share a part file.
    const std::string part =
        resolved + "." + std::to_string(getpid()) + "." + std::to_string(sWrites.fetch_add(1)) + ".part";
    FILE* file = fopen(part.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = size == 0 || fwrite(bytes, 1, size, file) == size;
    // Closing flushes what is still buffered, so a full disk may show only here.
    if (fclose(file) != 0)
        written = false;
    if (!written || rename(part.c_str(), resolved.c_str()) != 0)
    {
        // The unfinished part is removed; a file already under the final name stays as it was.
        unlink(part.c_str());
        return false;
    }
    return true;
}

Texture::Texture(unsigned width, unsigned height, Device3D* device, unsigned flags) : mDevice(device), mFlags(flags)
{
    // Kept beside the pointer so that the destructor can ask whether this very device is still
    // alive before using it.
    mDeviceSerial = device != nullptr ? device->GetSerial() : 0;
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    mImage.mWidth = width;
    mImage.mHeight = height;
    mImage.mFormat = (flags & TextureFlags::BlockCompressed) ? TextureFormat::DXT5 : TextureFormat::A8R8G8B8;
    // SingleLevel wins when both flags are given.
    bool chain = (flags & TextureFlags::FullChain) && !(flags & TextureFlags::SingleLevel);
    mLevelCount = chain ? TextureFormat::GetFullChainLength(width, height) : 1;
    for (unsigned level = 0; level < mLevelCount; ++level)
        mImage.mLevels.emplace_back(
            TextureFormat::GetLevelBytes(mImage.mFormat, mImage.GetLevelWidth(level), mImage.GetLevelHeight(level)), 0);
    mLocks.resize(mLevelCount);
    // A made texture is written by its maker: it keeps its pixels.
    mFlags |= TextureFlags::Lockable;
}

Texture::~Texture()
{
    // The device may be gone already (a font freed after it): its context took
    // the texture with it then.
    if (!Device3D::IsAlive(mDevice, mDeviceSerial))
        return;
    mDevice->ForgetTexture(this);
    if (mGpuTexture != 0)
        mDevice->GetBackend()->ReleaseTextureObject(mGpuTexture);
}

// Takes over the image and returns a texture the caller owns. Unlike the constructor it does not
// add Lockable, so DiscardPixels may drop the pixels unless the flags forbid it. An image without
// levels is accepted, as RenderTarget does.
Texture* Texture::FromImage(Device3D* device, DdsImage image, unsigned flags)
{
    Texture* texture = new Texture;
    texture->mDevice = device;
    texture->mDeviceSerial = device != nullptr ? device->GetSerial() : 0;
    texture->mFlags = flags;
    if ((flags & TextureFlags::SingleLevel) && image.mLevels.size() > 1)
        image.mLevels.resize(1);
    texture->mImage = std::move(image);
    texture->mLevelCount = unsigned(texture->mImage.mLevels.size());
    texture->mLocks.resize(texture->mLevelCount);
    return texture;
}

Texture* Texture::Load(Device3D* device, const char* path, unsigned flags, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(path, bytes))
    {
        error = std::string("Could not open texture file \"") + (path != nullptr ? path : "") + "\"";
        return nullptr;
    }
    DdsImage image;
    std::string reason;
    if (!ParseDds(bytes.data(), bytes.size(), image, reason))
    {
        error = std::string("Could not load texture \"") + path + "\": " + reason;
        return nullptr;
    }
    Texture* texture = FromImage(device, std::move(image), flags);
    texture->mName = path;
    return texture;
}

// Decodes one whole level to 32-bit pixels. Fails for a level that does not exist, which after
// DiscardPixels is each of them.
bool Texture::LevelPixels(unsigned level, std::vector<uint32_t>& pixels) const
{
    if (level >= mImage.mLevels.size())
        return false;
    unsigned width = mImage.GetLevelWidth(level), height = mImage.GetLevelHeight(level);
    pixels.resize(size_t(width) * height);
    DecodeToArgb(mImage.mFormat, width, height, mImage.mLevels[level].data(), pixels.data());
    return true;
}

// Gives access to a level or a rectangle of it. L8 and the two 8-bit-per-channel formats hand out
// the stored bytes themselves; other formats hand out a decoded copy that reaches the level only
// in UnLock. A level can be locked once at a time.
bool Texture::Lock(TextureData& data, unsigned level, const LockRect* rect)
{
    if (level >= mImage.mLevels.size() || level >= mLocks.size() || mLocks[level].mLocked)
        return false;
    unsigned width = mImage.GetLevelWidth(level), height = mImage.GetLevelHeight(level);
    LockRect area{0, 0, int(width), int(height)};
    if (rect != nullptr)
    {
        // Right and bottom are exclusive; an empty, reversed or overhanging rectangle is refused,
        // not clipped.
        if (rect->mLeft < 0 || rect->mTop < 0 || rect->mRight > int(width) || rect->mBottom > int(height) ||
            rect->mLeft >= rect->mRight || rect->mTop >= rect->mBottom)
            return false;
        area = *rect;
    }
    LockState& state = mLocks[level];
    uint8_t* base;
    unsigned bytesPerPixel;
    if (mImage.mFormat == TextureFormat::L8 || mImage.mFormat == TextureFormat::A8R8G8B8 ||
        mImage.mFormat == TextureFormat::X8R8G8B8)
    {
        base = mImage.mLevels[level].data();
        bytesPerPixel = mImage.mFormat == TextureFormat::L8 ? 1 : 4;
    }
    else
    {
        // The whole level is decoded even for a small rectangle, because UnLock encodes the whole
        // level again.
        LevelPixels(level, state.mConverted);
        if (TextureFormat::IsBlockCompressed(mImage.mFormat))
            state.mOriginal = state.mConverted;
        base = reinterpret_cast<uint8_t*>(state.mConverted.data());
        bytesPerPixel = 4;
    }
    state.mLocked = true;
    data.mWidth = unsigned(area.mRight - area.mLeft);
    data.mHeight = unsigned(area.mBottom - area.mTop);
    // The pitch is that of the full level, also for a rectangle. In a level 64 pixels wide with 4
    // bytes each, a rectangle at left 8, top 2 has pitch 256 and starts at byte 2 * 256 + 8 * 4 =
    // 544.
    data.mPitch = width * bytesPerPixel;
    data.mFormat = mImage.mFormat;
    data.mBits = base + size_t(area.mTop) * data.mPitch + size_t(area.mLeft) * bytesPerPixel;
    return true;
}

void Texture::UnLock(unsigned level)
{
    if (level >= mLocks.size() || !mLocks[level].mLocked)
        return;
    LockState& state = mLocks[level];
    state.mLocked = false;
    // An empty copy means that the caller wrote straight into the level, so there is nothing to
    // encode.
    if (!state.mConverted.empty())
    {
        // Block-compressed levels are encoded again only when they changed:
        // encoding is lossy, a read-only lock must not wear the picture down.
        bool changed = state.mOriginal.empty() || state.mOriginal != state.mConverted;
        if (changed)
            EncodeFromArgb(mImage.mFormat, mImage.GetLevelWidth(level), mImage.GetLevelHeight(level),
                           state.mConverted.data(), mImage.mLevels[level].data());
        // Emptied to give the memory back, and because the test above would otherwise take a later
        // direct lock for a converted one.
        state.mConverted.clear();
        state.mConverted.shrink_to_fit();
        state.mOriginal.clear();
        state.mOriginal.shrink_to_fit();
    }
    // Direct writes are not tracked, so every unlock of a locked level counts as a change.
    mGpuDirty = true;
}

void Texture::UnLock()
{
    for (unsigned level = 0; level < mLocks.size(); ++level)
        UnLock(level);
}

bool Texture::Save(const char* fileName)
{
    if (mImage.mLevels.empty())
        return false;
    std::vector<uint8_t> bytes = WriteDds(mImage);
    return WriteGameFile(fileName, bytes.data(), bytes.size());
}

// Fills one level from a level of another texture, scaled to fit by picking single pixels without
// blending. Pixels equal to colourKey in all four channels become transparent black; a key of 0
// turns this off. Other levels are not touched.
bool Texture::LoadLevelFrom(unsigned level, Texture& source, unsigned sourceLevel, uint32_t colourKey)
{
    // A locked level is refused, since its pending UnLock could write an older copy over the new
    // pixels.
    if (level >= mImage.mLevels.size() || (level < mLocks.size() && mLocks[level].mLocked))
        return false;
    std::vector<uint32_t> pixels;
    // The source is decoded into a buffer of its own before anything is written, so source may be
    // this same texture.
    if (!source.LevelPixels(sourceLevel, pixels))
        return false;
    unsigned sourceWidth = source.mImage.GetLevelWidth(sourceLevel);
    unsigned sourceHeight = source.mImage.GetLevelHeight(sourceLevel);
    unsigned width = mImage.GetLevelWidth(level), height = mImage.GetLevelHeight(level);
    std::vector<uint32_t> converted(size_t(width) * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            // Multiplies before dividing to keep the fraction: from 8 pixels to 4, x = 3 reads
            // source column 3 * 8 / 4 = 6.
            uint32_t pixel = pixels[size_t(y * sourceHeight / height) * sourceWidth + x * sourceWidth / width];
            if (colourKey != 0 && pixel == colourKey)
                pixel = 0;
            converted[size_t(y) * width + x] = pixel;
        }
    EncodeFromArgb(mImage.mFormat, width, height, converted.data(), mImage.mLevels[level].data());
    mGpuDirty = true;
    return true;
}

// Frees the pixels in memory and leaves the GPU handle alone. Afterwards Lock, LevelPixels and
// Save fail, because no levels are left.
void Texture::DiscardPixels()
{
    if (mFlags & TextureFlags::Lockable)
        return;
    // A locked level's caller may still hold a pointer into these buffers, so one lock keeps all
    // levels.
    for (const LockState& state : mLocks)
        if (state.mLocked)
            return;
    mImage.mLevels.clear();
    mImage.mLevels.shrink_to_fit();
}
