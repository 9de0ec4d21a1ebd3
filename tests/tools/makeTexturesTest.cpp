#include "tools/content/interfaceSheet.h"
#include "tools/content/textureSet.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "support/committedContent.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "world/terrainTextures.h"
#include "world/textureMerger.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace
{
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every texture name the game's code asks for by default, with the format
// the code needs where it needs one (0: any format it can load).
struct Expected
{
    const char* name;
    uint32_t format;
};
const Expected kShippedTextures[] = {
    {"system/textures/white.dds", TextureFormat::L8},
    {kBlackTextureName, TextureFormat::L8},
    {"system/textures/noNormal.dds", 0},
    {"system/textures/palette.dds", TextureFormat::A8R8G8B8},
    {"system/textures/skyDome.dds", 0},
    {"system/textures/cloudShadow.dds", 0},
    {"system/textures/icons.dds", 0},
    {"system/textures/shadow.dds", 0},
    {"system/textures/target.dds", 0},
    {"system/textures/target_friend.dds", 0},
    {"system/textures/enemy.dds", 0},
    {kDefaultTerrainDiffuseTextureName, 0},
    {kDefaultTerrainSpecularTextureName, TextureFormat::L8},
    {kDefaultTerrainNormalTextureName, 0},
    {"data/textures/waterBump_01.dds", 0},
    {"data/textures/waterBump_02.dds", 0},
};

class ShippedTextures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWindow = CreateProgramWindow("textures", 0, 0, 32, 32, true);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, true);
    }
    void TearDown() override
    {
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        GetStorage()->SetRoot("");
    }
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};
} // namespace

// Painting twice gives the same bytes, and the files in the game folder are
// what the tool paints now.
TEST(MakeTextures, PaintsTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentTextures::MakeFiles, "makeTextures");
}

TEST(MakeGuiTextures, PaintsTheSameBytesTwiceAndTheShippedSheetIsCurrent)
{
    ExpectSameTwiceAndCommitted(ContentInterface::MakeAll, "makeGuiTextures");
}

TEST_F(ShippedTextures, EveryDefaultTextureNameLoadsFromTheGameFolder)
{
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    for (const Expected& expected : kShippedTextures)
    {
        Texture* texture = mDevice->GetTexture(expected.name, 0);
        ASSERT_NE(texture, nullptr) << expected.name << ": " << mDevice->GetLastError();
        if (expected.format != 0)
        {
            EXPECT_EQ(texture->GetFormat(), expected.format) << expected.name;
        }
        mDevice->Release(texture);
    }
    Texture* icons = mDevice->GetTexture("system/textures/icons.dds", 0);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->GetWidth(), 512u);
    EXPECT_EQ(icons->GetHeight(), 512u);
    mDevice->Release(icons);
}

// The merges the terrain and the meshes make of the defaults: specular into
// the atlas, black into the bump map, white into the flat normal.
TEST_F(ShippedTextures, DefaultTexturesMergeAsTheTerrainAndMeshesNeed)
{
    const std::filesystem::path root = MakeScratchGameFolder("temporary");
    std::string error;
    ASSERT_TRUE(ContentFiles::WriteOutputFiles(root, ContentTextures::MakeFiles(), error)) << error;
    struct Merge
    {
        const char* alpha;
        const char* colour;
        unsigned size;
    };
    const Merge merges[] = {
        {kDefaultTerrainSpecularTextureName, kDefaultTerrainDiffuseTextureName, ContentTextures::kAtlasSize},
        {kBlackTextureName, kDefaultTerrainNormalTextureName, ContentTextures::kAtlasSize},
        {"system/textures/white.dds", "system/textures/noNormal.dds", 1},
    };
    int count = 0;
    for (const Merge& merge : merges)
    {
        // One output name per merge: the device keeps loaded textures by name.
        const std::string out = "temporary/merged" + std::to_string(count++) + ".dds";
        ASSERT_TRUE(MergeTextureRGBAlpha(mDevice.get(), merge.alpha, merge.colour, out.c_str()))
            << merge.alpha << " + " << merge.colour;
        Texture* merged = mDevice->GetTexture(out.c_str(), 0);
        ASSERT_NE(merged, nullptr) << mDevice->GetLastError();
        EXPECT_EQ(merged->GetWidth(), merge.size) << merge.colour;
        mDevice->Release(merged);
    }
}

// New terrain cells hold colour 0 and the editor starts at 255: both must
// leave the ground untinted.
TEST(MakeTextures, PaletteLeavesTheDefaultColoursUntinted)
{
    const std::vector<uint8_t> bytes =
        ReadBytes(std::filesystem::path(MIRELUNE_TEST_GAME_DIR) / "system/textures/palette.dds");
    ASSERT_GE(bytes.size(), 128u + 1024u);
    for (size_t index : {size_t(0), size_t(255)})
        for (size_t channel = 0; channel < 4; ++channel)
            EXPECT_EQ(bytes[128 + 4 * index + channel], 0xFF) << "colour " << index;
}
