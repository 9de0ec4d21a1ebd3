/*
 * Follows image data from DdsImage levels to DDS bytes, game files and Texture objects, and back
 * again. Round trips compare whole levels of seeded noise, while other tests feed in damaged
 * headers, pass pixels through block compression and a colour key, or edit a level between Lock
 * and UnLock. The last test rewrites a game file on one thread while another reads it. Textures
 * here have either no device or one opened without OpenGL.
 */
#include "graphicsTestSupport.h"

#include "platform/graphics/ddsImage.h"
#include "platform/graphics/texture.h"
#include "platform/storage/storage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The same seed gives the same bytes, so a failure can be repeated. The noise is the stored form
// of each level, not colours: for the DXT formats it makes arbitrary blocks, which a round trip
// has to carry over byte for byte instead of decoding and encoding them again.
DdsImage MakeImage(uint32_t format, unsigned width, unsigned height, unsigned levels, unsigned seed)
{
    std::mt19937 random(seed);
    DdsImage image;
    image.mFormat = format;
    image.mWidth = width;
    image.mHeight = height;
    for (unsigned level = 0; level < levels; ++level)
    {
        std::vector<uint8_t> bytes(
            TextureFormat::GetLevelBytes(format, image.GetLevelWidth(level), image.GetLevelHeight(level)));
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        image.mLevels.push_back(std::move(bytes));
    }
    return image;
}

struct FormatCase
{
    uint32_t mFormat;
    unsigned mWidth, mHeight, mLevels;
};

// Sizes halve per level, rounding down and stopping at 1: 5 x 3 gives 2 x 1 and then 1 x 1, three
// levels in all. The 6 x 10 entry has sides that are not multiples of the 4-texel block, and the 2
// x 2 one stops before its chain is complete.
const FormatCase kFormats[] = {
    {TextureFormat::L8, 8, 4, 4},       {TextureFormat::R8G8B8, 5, 3, 3}, {TextureFormat::A8R8G8B8, 16, 16, 5},
    {TextureFormat::X8R8G8B8, 2, 2, 1}, {TextureFormat::DXT1, 8, 8, 4},   {TextureFormat::DXT3, 16, 4, 5},
    {TextureFormat::DXT5, 6, 10, 4},
};

TEST(DdsFile, WriteThenReadGivesTheSameLevelsForEveryFormat)
{
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(TextureFormat::GetName(c.mFormat));
        DdsImage image = MakeImage(c.mFormat, c.mWidth, c.mHeight, c.mLevels, c.mFormat);
        std::vector<uint8_t> bytes = WriteDds(image);
        DdsImage read;
        std::string error;
        ASSERT_TRUE(ParseDds(bytes.data(), bytes.size(), read, error)) << error;
        EXPECT_EQ(read.mFormat, c.mFormat);
        EXPECT_EQ(read.mWidth, c.mWidth);
        EXPECT_EQ(read.mHeight, c.mHeight);
        // Comparing the nested vectors checks the number of levels, the size of each and all their
        // bytes at once.
        EXPECT_EQ(read.mLevels, image.mLevels);
    }
}

// Saved through a texture and loaded through the device's cache, each format
// comes back with the same pixels.
TEST(DdsFile, TextureSaveAndLoadKeepThePixels)
{
    DeviceOnWindow open;
    ASSERT_TRUE(open.Open(false));
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(TextureFormat::GetName(c.mFormat));
        std::unique_ptr<Texture> texture(
            Texture::FromImage(open.mDevice.get(), MakeImage(c.mFormat, c.mWidth, c.mHeight, c.mLevels, 7), 1));
        std::string name = std::string("saved/") + TextureFormat::GetName(c.mFormat) + ".dds";
        ASSERT_TRUE(texture->Save(name.c_str()));
        Texture* loaded = open.mDevice->GetTexture(name.c_str(), TextureFlags::Lockable);
        ASSERT_NE(loaded, nullptr) << open.mDevice->GetLastError();
        EXPECT_EQ(loaded->GetFormat(), c.mFormat);
        EXPECT_EQ(loaded->GetLevelCount(), c.mLevels);
        EXPECT_EQ(loaded->GetImage().mLevels, texture->GetImage().mLevels);
        // Release takes the pointer by reference and clears it, which the next line relies on.
        open.mDevice->Release(loaded);
        EXPECT_EQ(loaded, nullptr);
    }
}

TEST(DdsFile, TruncatedOrLyingHeadersAreRefused)
{
    // An 8 x 8 image has at most four levels (8, 4, 2, 1), so this file holds a full chain and a
    // count of five is one too many.
    std::vector<uint8_t> good = WriteDds(MakeImage(TextureFormat::A8R8G8B8, 8, 8, 4, 1));
    // Works on a copy, so each case differs from the good file in one 32-bit field only.
    auto patched = [&](size_t at, uint32_t value)
    {
        std::vector<uint8_t> bytes = good;
        memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    struct Case
    {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    // The magic and the header take 4 + 124 = 128 bytes, so 100 bytes end inside the header.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 100);
    // Offsets are written as 4 bytes of magic plus the place in the header. Height 16 asks for 16
    // * 8 * 4 = 512 bytes in the first level alone, while the whole chain holds 256 + 64 + 16 + 4
    // = 340. The four-character case changes only the pixel-format flags, so the reader turns to a
    // code field that was not filled in for a 32-bit image.
    const Case cases[] = {
        {"one byte short", truncated},
        {"cut inside the header", headerOnly},
        {"not DDS", patched(0, 0x12345678)},
        {"header size 123", patched(4, 123)},
        {"pixel-format size 0", patched(4 + 72, 0)},
        {"height 0", patched(4 + 8, 0)},
        {"width beyond 16384", patched(4 + 12, 20000)},
        {"height grows past the data", patched(4 + 8, 16)},
        {"more levels than the size allows", patched(4 + 24, 5)},
        {"unknown four-character code", patched(4 + 72 + 4, 0x4)},
        {"cube map", patched(4 + 108, 0x200)},
    };
    for (const Case& c : cases)
    {
        DdsImage image;
        std::string error;
        EXPECT_FALSE(ParseDds(c.mBytes.data(), c.mBytes.size(), image, error)) << c.mWhat;
        EXPECT_FALSE(error.empty()) << c.mWhat;
    }
    DdsImage image;
    std::string error;
    // The unpatched file must parse, or the refusals above could stem from something other than
    // the patched field.
    EXPECT_TRUE(ParseDds(good.data(), good.size(), image, error)) << error;
}

TEST(DdsFile, BlockCompressionKeepsColoursOfTheBlockEnds)
{
    // Two colours exact in 5:6:5 and alpha 0 or 255 survive each format.
    uint32_t pixels[16];
    // Every row mixes red and blue, and a block with just two colours can store both as its ends,
    // so no texel needs an interpolated value.
    for (int i = 0; i < 16; ++i)
        pixels[i] = (i % 3 == 0) ? 0xFFFF0000u : 0xFF0000FFu;
    for (uint32_t format : {TextureFormat::DXT1, TextureFormat::DXT3, TextureFormat::DXT5})
    {
        // Sixteen bytes fit a DXT3 or DXT5 block; DXT1 fills only the first eight.
        uint8_t block[16];
        uint32_t decoded[16];
        EncodeFromArgb(format, 4, 4, pixels, block);
        DecodeToArgb(format, 4, 4, block, decoded);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(decoded[i], pixels[i]) << TextureFormat::GetName(format) << " texel " << i;
    }
    // DXT1 keeps fully transparent texels transparent.
    pixels[5] = 0x00000000;
    uint8_t block[8];
    uint32_t decoded[16];
    EncodeFromArgb(TextureFormat::DXT1, 4, 4, pixels, block);
    DecodeToArgb(TextureFormat::DXT1, 4, 4, block, decoded);
    // Only the alpha of the cleared texel is checked. Texel 0 is red because 0 % 3 == 0, and it
    // shows that the opaque neighbours keep their colour in a block that also holds transparency.
    EXPECT_EQ(decoded[5] >> 24, 0u);
    EXPECT_EQ(decoded[0], 0xFFFF0000u);
}

TEST(Texture, LockPresentsWideFormatsAsThirtyTwoBitsAndWritesThemBack)
{
    DdsImage image = MakeImage(TextureFormat::R8G8B8, 4, 2, 1, 3);
    std::unique_ptr<Texture> texture(Texture::FromImage(nullptr, image, TextureFlags::Lockable));
    TextureData data;
    ASSERT_TRUE(texture->Lock(data, 0));
    EXPECT_EQ(data.mFormat, TextureFormat::R8G8B8);
    // The pitch is that of the 32-bit view, 4 texels * 4 bytes; a stored row takes only 12 bytes.
    EXPECT_EQ(data.mPitch, 16u);
    uint32_t first;
    memcpy(&first, data.mBits, 4);
    // The stored bytes run blue, green, red, so byte 2 lands in bits 16 to 23. The format has no
    // alpha, and the view fills it with 0xFF.
    EXPECT_EQ(first, 0xFF000000u | uint32_t(image.mLevels[0][2]) << 16 | uint32_t(image.mLevels[0][1]) << 8 |
                         image.mLevels[0][0]);
    TextureData again;
    // A separate TextureData is used, so the refused call cannot disturb the view still being
    // written through.
    EXPECT_FALSE(texture->Lock(again, 0)) << "a locked level is locked once";
    uint32_t written = 0xFF123456;
    memcpy(data.mBits + 4 * 5, &written, 4); // (1, 1)
    texture->UnLock();
    // Texel (1, 1) is number 1 * 4 + 1 = 5, so its three stored bytes start at 5 * 3 = 15, blue
    // first. The alpha that was written has no place in them.
    const std::vector<uint8_t>& stored = texture->GetImage().mLevels[0];
    EXPECT_EQ(stored[15], 0x56);
    EXPECT_EQ(stored[16], 0x34);
    EXPECT_EQ(stored[17], 0x12);

    // A part of a level: bits start at the corner, the pitch is the level's.
    LockRect rect{1, 1, 3, 2};
    // The right and bottom edges are exclusive: columns 1 to 2 and row 1 give a view of 2 x 1.
    ASSERT_TRUE(texture->Lock(data, 0, &rect));
    EXPECT_EQ(data.mWidth, 2u);
    EXPECT_EQ(data.mHeight, 1u);
    memcpy(&first, data.mBits, 4);
    // The first texel of the part is the (1, 1) written earlier, now expanded again from its three
    // stored bytes.
    EXPECT_EQ(first, 0xFF123456u);
    texture->UnLock(0);
    LockRect outside{2, 0, 5, 1};
    // Right edge 5 lies beyond the width of 4; such a rectangle is refused, not clipped.
    EXPECT_FALSE(texture->Lock(data, 0, &outside));
    EXPECT_FALSE(texture->Lock(data, 1)) << "no such level";
}

TEST(Texture, MadeTexturesFollowTheirFlags)
{
    struct Case
    {
        unsigned mFlags;
        uint32_t mFormat;
        unsigned mLevels;
    };
    // The longer side sets the chain: 64, 32, 16, 8, 4, 2, 1 makes seven levels. Both values that
    // contain the bit 4 (77 and 13) give a single level, and 585 is 73 plus 512, which changes the
    // format to DXT5.
    const Case cases[] = {
        {73, TextureFormat::A8R8G8B8, 7}, // lockable 32-bit with its chain (64 x 32)
        {77, TextureFormat::A8R8G8B8, 1}, // one level
        {13, TextureFormat::A8R8G8B8, 1},
        {585, TextureFormat::DXT5, 7}, // block-compressed, for saving
    };
    for (const Case& c : cases)
    {
        Texture texture(64, 32, nullptr, c.mFlags);
        EXPECT_EQ(texture.GetFormat(), c.mFormat) << c.mFlags;
        EXPECT_EQ(texture.GetLevelCount(), c.mLevels) << c.mFlags;
        TextureData data;
        EXPECT_TRUE(texture.Lock(data, c.mLevels - 1)) << c.mFlags;
        // The shorter side reaches 1 first, so only the width is followed here: 64 >> 6 is 1 for
        // the last of seven levels.
        EXPECT_EQ(data.mWidth, std::max(64u >> (c.mLevels - 1), 1u)) << c.mFlags;
        EXPECT_FALSE(texture.Lock(data, c.mLevels)) << "the chain ends with a failed lock";
    }
}

// A level converted into a block-compressed texture turns the colour key
// transparent and keeps other colours.
TEST(Texture, LoadLevelFromConvertsFormatsWithTheColourKey)
{
    Texture source(8, 8, nullptr, 73);
    TextureData data;
    ASSERT_TRUE(source.Lock(data, 0));
    // The first 32 texels are the upper four rows. The border between the colours therefore falls
    // between 4 x 4 blocks, and each compressed block holds one colour only. The flat index relies
    // on rows that follow each other without padding.
    for (unsigned i = 0; i < 64; ++i)
        reinterpret_cast<uint32_t*>(data.mBits)[i] = i < 32 ? 0xFF000000u : 0xFFFFFFFFu;
    source.UnLock();
    Texture target(8, 8, nullptr, 585);
    ASSERT_TRUE(target.LoadLevelFrom(0, source, 0, 0xFF000000));
    ASSERT_TRUE(target.Lock(data, 0));
    // A texel equal to the key loses its colour as well as its alpha, so the whole value is zero.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(data.mBits)[0], 0u);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(data.mBits)[63], 0xFFFFFFFFu);
    target.UnLock();
}

TEST(Texture, MissingAndBrokenFilesGiveNullWithAReason)
{
    DeviceOnWindow open;
    ASSERT_TRUE(open.Open(false));
    EXPECT_EQ(open.mDevice->GetTexture("no/such/texture.dds"), nullptr);
    EXPECT_NE(std::string(open.mDevice->GetLastError()).find("no/such/texture.dds"), std::string::npos);
    // The magic is right and the remaining bytes are zero, so the length is what the reader has to
    // complain about.
    uint8_t junk[10] = {'D', 'D', 'S', ' '};
    ASSERT_TRUE(WriteGameFile("junk.dds", junk, sizeof junk));
    EXPECT_EQ(open.mDevice->GetTexture("junk.dds"), nullptr);
    EXPECT_NE(std::string(open.mDevice->GetLastError()).find("shorter"), std::string::npos);
}
// Cache files are shared by every thread and program using the game folder: a
// reader finds an old file or a whole new one, never one cut off mid-write.
TEST(Texture, AGameFileBeingWrittenIsNeverReadHalfMade)
{
    // The two contents differ in both length and letter, so a cut-off or mixed file equals
    // neither.
    const std::vector<uint8_t> small(1000, 'a');
    const std::vector<uint8_t> large(300000, 'b');
    // The file has to exist before the reader starts, since a failed open would read as zero bytes
    // and match neither content.
    ASSERT_TRUE(WriteGameFile("shared.bin", small.data(), small.size()));
    std::atomic<bool> stop{false};
    std::thread writer(
        [&]
        {
            // Even rounds write the large content, so the first round already replaces the small
            // one and every later write changes the file.
            for (int i = 0; i < 200 && !stop; ++i)
            {
                const std::vector<uint8_t>& bytes = i % 2 == 0 ? large : small;
                EXPECT_TRUE(WriteGameFile("shared.bin", bytes.data(), bytes.size()));
            }
            stop = true;
        });
    // The reader opens the resolved path itself, as another program would, so no lock inside the
    // storage can hide a half-written file.
    std::string resolved;
    ASSERT_TRUE(GetStorage()->ResolvePath("shared.bin", resolved));
    int reads = 0;
    while (!stop)
    {
        std::ifstream file(resolved, std::ios::binary);
        const std::vector<uint8_t> seen((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(seen == small || seen == large) << "read " << seen.size() << " bytes";
        ++reads;
    }
    writer.join();
    // Without a single completed read the test would have shown nothing.
    EXPECT_GT(reads, 0);
}
} // namespace
