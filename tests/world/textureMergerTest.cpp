/*
 * Checks how source textures are merged into generated DDS files, how mip chains are built, and
 * when cached results are reused. A typical test writes small sources with WriteSource, runs a
 * merge on the fixture's device, and decodes the saved file with ReadLevel to compare exact
 * pixels. The log is the second witness: its messages show why a source was refused, and the
 * number of save messages shows whether a cache was rebuilt. The last two tests go through
 * CreateTerrainTextures and Terrain, and change a global quality setting that they put back at the
 * end.
 */
#include "worldTestSupport.h"

#include "app/settings.h"
#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/window.h"
#include "util/tiger.h"
#include "world/terrain.h"
#include "world/terrainTextures.h"
#include "world/textureMerger.h"

#include <chrono>
#include <functional>

namespace
{
namespace fs = std::filesystem;

// Gives each test empty source and output folders, a small window and a device made on that
// window.
class TextureMerger : public InScratchFolder
{
protected:
    void SetUp() override
    {
        InScratchFolder::SetUp();
        // Files left from an earlier run could pass for an up-to-date cache or for the output of a
        // refused merge. Removing a folder that does not exist is not an error.
        for (const char* folder : {"temporary", "src", "system"})
            fs::remove_all(folder);
        mWindow = CreateProgramWindow("merger", 0, 0, 32, 32, true);
        mDevice = std::make_unique<Device3D>(mWindow, true);
    }
    void TearDown() override
    {
        // The device was created on the window, so it has to go first.
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        InScratchFolder::TearDown();
    }

    // A one-level DDS file whose pixel (x, y) is pixel(x, y) as 0xAARRGGBB
    // (for L8 the low byte).
    static void WriteSource(const char* path, uint32_t format, unsigned width, unsigned height,
                            const std::function<uint32_t(unsigned, unsigned)>& pixel)
    {
        // Every format starts from the same 32-bit pixels. Widening to size_t before multiplying
        // keeps large sizes from overflowing.
        std::vector<uint32_t> argb(size_t(width) * height);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                argb[size_t(y) * width + x] = pixel(x, y);
        DdsImage image;
        image.mFormat = format;
        image.mWidth = width;
        image.mHeight = height;
        // The storage size depends on the format, so it is asked for instead of being computed
        // from width and height.
        image.mLevels.emplace_back(TextureFormat::GetLevelBytes(format, width, height));
        // L8 bypasses the encoder: the low byte of the pixel is stored as it is, so 0x5A stays
        // 0x5A.
        if (format == TextureFormat::L8)
            for (size_t i = 0; i < argb.size(); ++i)
                image.mLevels[0][i] = uint8_t(argb[i]);
        else
            EncodeFromArgb(format, width, height, argb.data(), image.mLevels[0].data());
        std::vector<uint8_t> bytes = WriteDds(image);
        // A failed assertion leaves this helper alone; the calling test carries on.
        ASSERT_TRUE(WriteGameFile(path, bytes.data(), bytes.size())) << path;
    }

    // A saved file's level as 0xAARRGGBB pixels.
    static std::vector<uint32_t> ReadLevel(const char* path, unsigned level, DdsImage& image)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        // The fatal macros need a function returning void, so failures here are recorded and the
        // function continues.
        EXPECT_TRUE(ReadGameFile(path, bytes)) << path;
        EXPECT_TRUE(ParseDds(bytes.data(), bytes.size(), image, error)) << error;
        // A level the file does not have gives an empty vector, which callers can tell by its
        // size.
        if (level >= image.mLevels.size())
            return {};
        std::vector<uint32_t> pixels(size_t(image.GetLevelWidth(level)) * image.GetLevelHeight(level));
        DecodeToArgb(image.mFormat, image.GetLevelWidth(level), image.GetLevelHeight(level),
                     image.mLevels[level].data(), pixels.data());
        return pixels;
    }

    // Sets an explicit age, so that which file is newer does not depend on how fast the test runs
    // or how finely the file system keeps time.
    static void SetAge(const char* path, int secondsAgo)
    {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }

    Window* mWindow = nullptr;
    // Held by a smart pointer so that TearDown can destroy it ahead of the window.
    std::unique_ptr<Device3D> mDevice;
};

TEST_F(TextureMerger, SinglePixelAlphaSpreadsOverALargeColourSource)
{
    // Colour stripes eight pixels wide, red and blue, survive block
    // compression and the first levels of the chain exactly.
    WriteSource("src/grey.dds", TextureFormat::L8, 1, 1, [](unsigned, unsigned) { return 0x5Au; });
    WriteSource("src/stripes.dds", TextureFormat::R8G8B8, 256, 256,
                [](unsigned x, unsigned) { return (x / 8) % 2 == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    // A 1 x 1 source is stretched to the size of the other, so all 65536 pixels get alpha 0x5A.
    ASSERT_TRUE(MergeTextureRGBAlpha(mDevice.get(), "src/grey.dds", "src/stripes.dds", "temporary/out.dds"));

    DdsImage image;
    std::vector<uint32_t> top = ReadLevel("temporary/out.dds", 0, image);
    EXPECT_EQ(image.mWidth, 256u);
    EXPECT_EQ(image.mHeight, 256u);
    // Halving 256 down to 1 takes eight steps, which makes nine levels.
    EXPECT_EQ(image.mLevels.size(), 9u) << "a full chain down to 1 x 1";
    ASSERT_EQ(top.size(), 256u * 256u);
    // Each 4 x 4 block lies inside one stripe and holds a single colour, which is why exact
    // equality can be asked of a compressed file.
    for (unsigned y = 0; y < 256; ++y)
        for (unsigned x = 0; x < 256; ++x)
            ASSERT_EQ(top[y * 256 + x], (x / 8) % 2 == 0 ? 0x5AFF0000u : 0x5A0000FFu) << x << "," << y;
    std::vector<uint32_t> second = ReadLevel("temporary/out.dds", 1, image);
    ASSERT_EQ(second.size(), 128u * 128u);
    EXPECT_EQ(second[0], 0x5AFF0000u);
    // Pixel 4 here comes from pixels 8 and 9 of the top level, the start of the first blue stripe.
    EXPECT_EQ(second[4], 0x5A0000FFu) << "the stripes are four wide one level down";
    std::vector<uint32_t> last = ReadLevel("temporary/out.dds", 8, image);
    ASSERT_EQ(last.size(), 1u);
    // At 1 x 1 the stripes have blended, so only alpha, the same everywhere, has a fixed value.
    EXPECT_EQ(last[0] >> 24, 0x5Au);

    // The label sourceRBG is matched exactly as it is logged.
    EXPECT_NE(ReadLog().find(" - INFO : Saved generated texture \"temporary/out.dds\"\n"
                             "\tsourceAlpha \"src/grey.dds\" sourceRBG \"src/stripes.dds\"\n"),
              std::string::npos)
        << ReadLog();
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(fs::exists("temporary/out.dds.part"));
}

TEST_F(TextureMerger, UnusableSourcesAreRefusedWithoutAFile)
{
    WriteSource("src/l8.dds", TextureFormat::L8, 4, 4, [](unsigned x, unsigned) { return x; });
    WriteSource("src/rgb.dds", TextureFormat::R8G8B8, 4, 4, [](unsigned, unsigned) { return 0xFF102030u; });
    WriteSource("src/rgb256.dds", TextureFormat::R8G8B8, 256, 256, [](unsigned, unsigned) { return 0xFF102030u; });
    // 128 against 256 is refused because the sizes differ and neither is 1, the size that may be
    // stretched.
    WriteSource("src/l8128.dds", TextureFormat::L8, 128, 128, [](unsigned, unsigned) { return 7u; });
    WriteSource("src/dxt.dds", TextureFormat::DXT5, 4, 4, [](unsigned, unsigned) { return 0xFF102030u; });
    // A column and a row would stretch into 8192 x 8192 pixels.
    WriteSource("src/column.dds", TextureFormat::L8, 1, 8192, [](unsigned, unsigned) { return 1u; });
    WriteSource("src/row.dds", TextureFormat::R8G8B8, 8192, 1, [](unsigned, unsigned) { return 0xFF000001u; });
    struct Case
    {
        const char* mAlpha;
        const char* mColour;
        const char* mLogged;
    };
    // The first two pairs use one file in both roles, so it is right for one role and wrong for
    // the other, and the message must name the wrong one.
    const Case cases[] = {
        {"src/rgb.dds", "src/rgb.dds",
         "ERROR : Invalid format for alpha file, save as L8 DDS src/rgb.dds (D3DFMT_R8G8B8, 20, 16)\n"},
        {"src/l8.dds", "src/l8.dds",
         "ERROR : Invalid format for rgb file, save as R8G8B8 DDS src/l8.dds (D3DFMT_L8, 50, 4)\n"},
        {"src/l8.dds", "src/dxt.dds", "ERROR : Invalid format for rgb file, save as R8G8B8 DDS src/dxt.dds"},
        {"src/l8128.dds", "src/rgb256.dds",
         "ERROR : Invalid dimensions for texture merger src/l8128.dds + src/rgb256.dds\n"},
        {"src/column.dds", "src/row.dds", "too large"},
        {"src/missing.dds", "src/rgb.dds", "ERROR : Could not open texture file \"src/missing.dds\""},
    };
    for (const Case& c : cases)
    {
        // Adds the expected message to each failure in this round, which tells the cases apart.
        SCOPED_TRACE(c.mLogged);
        EXPECT_FALSE(MergeTextureRGBAlpha(mDevice.get(), c.mAlpha, c.mColour, "temporary/refused.dds"));
        EXPECT_FALSE(fs::exists("temporary/refused.dds"));
        EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos) << ReadLog();
    }
    // The single-source merge accepts two formats and has its own wording for a wrong one.
    EXPECT_FALSE(MergeTextureARGB(mDevice.get(), "src/l8.dds", "temporary/refused.dds"));
    EXPECT_NE(ReadLog().find("Invalid format for rgb file, save as R8G8B8 or D3DFMT_A8R8G8B8 DDS src/l8.dds"),
              std::string::npos);
    EXPECT_FALSE(fs::exists("temporary/refused.dds"));
    // The log covers the whole test, so this one look rules out a save by any of the merges above.
    EXPECT_EQ(ReadLog().find("Saved generated texture"), std::string::npos);
}

TEST_F(TextureMerger, SmallResultIsSavedUncompressedWithItsMeanBelow)
{
    // An A8R8G8B8 colour source is taken with a warning; its own alpha is
    // replaced. A 2 x 2 result has no room for 4 x 4 blocks: it is saved as
    // it is, and its 1 x 1 level is the truncated mean of the four pixels.
    const uint8_t greys[4] = {10, 20, 30, 41};
    WriteSource("src/alpha.dds", TextureFormat::L8, 2, 2, [&](unsigned x, unsigned y) { return greys[y * 2 + x]; });
    // The top bytes are alphas that must not show up in the result. Only blue varies among the
    // colours, and it sums to 25.
    const uint32_t colours[4] = {0x11000003u, 0x22000005u, 0x33000007u, 0x4400000Au};
    WriteSource("src/argb.dds", TextureFormat::A8R8G8B8, 2, 2,
                [&](unsigned x, unsigned y) { return colours[y * 2 + x]; });
    ASSERT_TRUE(MergeTextureRGBAlpha(mDevice.get(), "src/alpha.dds", "src/argb.dds", "temporary/small.dds"));
    EXPECT_NE(ReadLog().find("WARNING : A8R8G8B8 rgb file supplied, wasting 25% disk space with src/argb.dds\n"),
              std::string::npos);

    DdsImage image;
    std::vector<uint32_t> top = ReadLevel("temporary/small.dds", 0, image);
    EXPECT_EQ(image.mFormat, TextureFormat::A8R8G8B8);
    // 2 x 2 and 1 x 1.
    ASSERT_EQ(image.mLevels.size(), 2u);
    ASSERT_EQ(top.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(top[i], uint32_t(greys[i]) << 24 | (colours[i] & 0xFFFFFF)) << i;
    std::vector<uint32_t> below = ReadLevel("temporary/small.dds", 1, image);
    ASSERT_EQ(below.size(), 1u);
    // alpha (10 + 20 + 30 + 41) / 4 = 25, blue (3 + 5 + 7 + 10) / 4 = 6
    EXPECT_EQ(below[0], 0x19000006u);
}

TEST_F(TextureMerger, SingleSourceCopiesGetOpaqueAlphaAndKeyedBlack)
{
    // R8G8B8 gets alpha 255; once compressed, opaque black turns into
    // transparent black. An A8R8G8B8 source too small to compress keeps
    // its alpha.
    WriteSource("src/rgb.dds", TextureFormat::R8G8B8, 4, 4,
                [](unsigned x, unsigned y) { return x == 0 && y == 0 ? 0xFF000000u : 0xFF00FF00u; });
    // Blue differs by one between the two pixels, a step that is kept because the file is not
    // compressed.
    WriteSource("src/argb.dds", TextureFormat::A8R8G8B8, 2, 1, [](unsigned x, unsigned) { return 0x40FF0000u + x; });
    ASSERT_TRUE(MergeTextureARGB(mDevice.get(), "src/rgb.dds", "temporary/rgb.dds"));
    ASSERT_TRUE(MergeTextureARGB(mDevice.get(), "src/argb.dds", "temporary/argb.dds"));

    DdsImage image;
    std::vector<uint32_t> rgb = ReadLevel("temporary/rgb.dds", 0, image);
    // 4 x 4 is just large enough for one compressed block.
    EXPECT_EQ(image.mFormat, TextureFormat::DXT5);
    ASSERT_EQ(rgb.size(), 16u);
    // The source pixel was opaque black; both its alpha and its colour are 0 after compression.
    EXPECT_EQ(rgb[0], 0x00000000u);
    EXPECT_EQ(rgb[1], 0xFF00FF00u);
    std::vector<uint32_t> argb = ReadLevel("temporary/argb.dds", 0, image);
    EXPECT_EQ(image.mFormat, TextureFormat::A8R8G8B8);
    ASSERT_EQ(argb.size(), 2u);
    EXPECT_EQ(argb[1], 0x40FF0001u);
    std::string log = ReadLog();
    // The two labels differ in spelling: sourceARBG is logged for the source without alpha and
    // sourceARGB for the one with it.
    EXPECT_NE(log.find("\tsourceARBG \"src/rgb.dds\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tsourceARGB \"src/argb.dds\"\n"), std::string::npos) << log;
}

TEST_F(TextureMerger, MipChainOfAOneRowTextureAveragesPairs)
{
    // Below a 4 x 1 level: 2 x 1 means of horizontal pairs (the missing
    // second row reads row 0), truncated; then the mean of those.
    Texture texture(4, 1, mDevice.get(), TextureFlags::Lockable | TextureFlags::ThirtyTwoBit | TextureFlags::FullChain);
    // The widths are 4, 2 and 1, with the height staying at 1.
    ASSERT_EQ(texture.GetLevelCount(), 3u);
    TextureData data;
    ASSERT_TRUE(texture.Lock(data, 0));
    const uint32_t row[4] = {0x01020304u, 0x03040506u, 0xFF000010u, 0xFD000021u};
    for (uint32_t x = 0; x < 4; ++x)
        SetTexturePixel(data, x, 0, row[x]);
    // UnLock takes no level, so each lock is closed before another level is opened or the chain is
    // built.
    texture.UnLock();
    BuildMipChain(&texture);
    ASSERT_TRUE(texture.Lock(data, 1));
    EXPECT_EQ(data.mWidth, 2u);
    EXPECT_EQ(data.mHeight, 1u);
    // Channels are averaged separately. Row 0 counts twice, which leaves the pair's mean: (1 + 3 +
    // 1 + 3) / 4 = 2 for alpha.
    EXPECT_EQ(GetTexturePixel(data, 0, 0), 0x02030405u);
    // Alpha sums to 0x1FC, more than a byte holds, and halves to 0xFE. Blue is (0x10 + 0x21) / 2 =
    // 24.5, cut to 0x18.
    EXPECT_EQ(GetTexturePixel(data, 1, 0), 0xFE000018u);
    texture.UnLock();
    ASSERT_TRUE(texture.Lock(data, 2));
    // Built from level 1, not from the top: alpha (0x02 + 0xFE) / 2 = 0x80, blue (0x05 + 0x18) / 2
    // = 14.5, cut to 0x0E.
    EXPECT_EQ(GetTexturePixel(data, 0, 0), 0x8001020Eu);
    texture.UnLock();
}

TEST_F(TextureMerger, TerrainTexturesAreCachedAndRebuiltWhenStale)
{
    // The setting is global and outlives the test, so its old value is kept for the end.
    const unsigned previousQuality = gSettings.mShaderQuality;
    gSettings.mShaderQuality = 1;
    WriteSource("src/diffuse.dds", TextureFormat::R8G8B8, 4, 4, [](unsigned, unsigned) { return 0xFFFF0000u; });
    WriteSource("src/specular.dds", TextureFormat::L8, 4, 4, [](unsigned, unsigned) { return 0x80u; });
    WriteSource("src/bump.dds", TextureFormat::R8G8B8, 4, 4, [](unsigned, unsigned) { return 0xFF00FFFFu; });
    WriteSource(kBlackTextureName, TextureFormat::L8, 1, 1, [](unsigned, unsigned) { return 0u; });

    // The cache name is a digest of the two source names joined in order, so the same pair leads
    // to the same file.
    const String diffuseCache = GeneratedTextureFileName("src/diffuse.dds", "src/specular.dds");
    const String normalCache = GeneratedTextureFileName("src/bump.dds", kBlackTextureName);
    EXPECT_STREQ(
        diffuseCache.GetText(),
        (std::string("temporary/") + HexDigestString("src/diffuse.ddssrc/specular.dds").GetText() + ".dds").c_str());
    // "temporary/" has 10 characters, the digest 48 hex digits and ".dds" 4.
    EXPECT_EQ(diffuseCache.GetLength(), 10u + 48u + 4u);
    // Swapping the sources swaps the roles of colour and alpha, so it must lead to another file.
    EXPECT_STRNE(diffuseCache.GetText(), GeneratedTextureFileName("src/specular.dds", "src/diffuse.dds").GetText());

    // Both textures are released before returning, so the test holds none from one call to the
    // next.
    auto create = [&](bool expectNormal)
    {
        Texture* diffuse = nullptr;
        Texture* normal = nullptr;
        CreateTerrainTextures(mDevice.get(), "src/diffuse.dds", "src/specular.dds", "src/bump.dds", diffuse, normal);
        EXPECT_NE(diffuse, nullptr);
        EXPECT_EQ(normal != nullptr, expectNormal);
        if (diffuse != nullptr)
            mDevice->Release(diffuse);
        if (normal != nullptr)
            mDevice->Release(normal);
    };
    // Counts over the whole log, so the expected numbers add up: 2 at first, 2 when nothing is
    // stale, then 3 and 4.
    auto saves = [&] { return CountOccurrences(ReadLog(), "Saved generated texture"); };

    create(true);
    EXPECT_EQ(saves(), 2);
    DdsImage image;
    // Colour comes from the diffuse source and alpha, 0x80, from the specular one.
    EXPECT_EQ(ReadLevel(diffuseCache.GetText(), 0, image)[0], 0x80FF0000u);
    // The normal map is paired with the black texture, so its alpha is 0.
    EXPECT_EQ(ReadLevel(normalCache.GetText(), 0, image)[0], 0x0000FFFFu);

    // Up to date: loaded as they are.
    for (const String* cache : {&diffuseCache, &normalCache})
        SetAge(cache->GetText(), 5);
    // The sources are made older than the caches, 10 seconds against 5, so neither cache counts as
    // stale.
    for (const char* source : {"src/diffuse.dds", "src/specular.dds", "src/bump.dds", kBlackTextureName})
        SetAge(source, 10);
    create(true);
    EXPECT_EQ(saves(), 2);

    // A changed, newer diffuse source remakes its cache only.
    WriteSource("src/diffuse.dds", TextureFormat::R8G8B8, 4, 4, [](unsigned, unsigned) { return 0xFF0000FFu; });
    create(true);
    EXPECT_EQ(saves(), 3);
    EXPECT_EQ(ReadLevel(diffuseCache.GetText(), 0, image)[0], 0x800000FFu);
    // Still the one save from the first call, so the third save belongs to the diffuse cache.
    EXPECT_EQ(CountOccurrences(ReadLog(), std::string("Saved generated texture \"") + normalCache.GetText()), 1);

    // A deleted cache is made again; without shader quality the normal map
    // is made but not loaded.
    gSettings.mShaderQuality = 0;
    fs::remove(normalCache.GetText());
    create(false);
    // The one further save is the deleted normal cache, made although no normal texture is
    // returned.
    EXPECT_EQ(saves(), 4);
    EXPECT_TRUE(fs::exists(normalCache.GetText()));
    gSettings.mShaderQuality = previousQuality;
}

TEST_F(TextureMerger, TerrainGraphicsLoadTheGeneratedTexturesOfItsDefaultSources)
{
    const unsigned previousQuality = gSettings.mShaderQuality;
    gSettings.mShaderQuality = 2;
    WriteSource(kDefaultTerrainDiffuseTextureName, TextureFormat::R8G8B8, 4, 4,
                [](unsigned, unsigned) { return 0xFF00FF00u; });
    // A 1 x 1 specular source is enough, since it is stretched over the 4 x 4 diffuse one.
    WriteSource(kDefaultTerrainSpecularTextureName, TextureFormat::L8, 1, 1, [](unsigned, unsigned) { return 9u; });
    WriteSource(kDefaultTerrainNormalTextureName, TextureFormat::R8G8B8, 4, 4,
                [](unsigned, unsigned) { return 0xFF0000FFu; });
    WriteSource(kBlackTextureName, TextureFormat::L8, 1, 1, [](unsigned, unsigned) { return 0u; });
    {
        // The inner block destroys the terrain, and the textures it refers to, while the device
        // still exists.
        Terrain terrain(nullptr);
        terrain.Create(1, 1);
        terrain.CreateGraphics(mDevice.get());
        ASSERT_NE(terrain.mDiffuseTexture, nullptr);
        ASSERT_NE(terrain.mNormalTexture, nullptr);
        // The texture is named after the generated file, which shows that the merged result was
        // loaded and not the source.
        EXPECT_STREQ(
            terrain.mDiffuseTexture->GetName(),
            GeneratedTextureFileName(kDefaultTerrainDiffuseTextureName, kDefaultTerrainSpecularTextureName).GetText());
        EXPECT_STREQ(terrain.mNormalTexture->GetName(),
                     GeneratedTextureFileName(kDefaultTerrainNormalTextureName, kBlackTextureName).GetText());
        // Made again on a second call, without keeping the first ones.
        terrain.CreateGraphics(mDevice.get());
        EXPECT_NE(terrain.mDiffuseTexture, nullptr);
    }
    // Two calls to CreateGraphics made two files in all, so the second call reused the caches.
    EXPECT_EQ(CountOccurrences(ReadLog(), "Saved generated texture"), 2);
    gSettings.mShaderQuality = previousQuality;
}
} // namespace
