/*
 * Checks how an Icon turns a text of a sheet path and four numbers into a texture and a normalised
 * rectangle. The fixture writes a one-level DDS sheet to disk, points the global storage at its
 * folder and builds a device on a window. The tests hand that device to each icon and release the
 * texture themselves while the device still lives.
 */
#include "creatures/icon.h"

#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// A null device over a game folder holding one 512 x 512 icon sheet.
class IconSheet : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name goes into the folder name, so the tests of this fixture do not write
        // over each other's sheet.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        mRoot = std::filesystem::absolute("icon_" + name);
        std::filesystem::create_directories(mRoot / "system" / "textures");
        DdsImage image;
        image.mFormat = TextureFormat::L8;
        image.mWidth = 512;
        image.mHeight = 512;
        image.mLevels.push_back(std::vector<uint8_t>(512 * 512, 0x80));
        std::vector<uint8_t> bytes = WriteDds(image);
        std::ofstream(mRoot / "system" / "textures" / "icons.dds", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        GetStorage()->SetRoot(mRoot.c_str());

        mWindow = CreateProgramWindow("icons", 0, 0, 32, 32, true);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, true);
    }
    void TearDown() override
    {
        // The device was built on the window, so it has to go before the window does.
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        GetStorage()->SetRoot("");
    }

    std::filesystem::path mRoot;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};
} // namespace

TEST_F(IconSheet, RectangleIsNormalisedByTheTextureSize)
{
    Icon icon("system/textures/icons.dds,96,48,48,48", mDevice.get());
    ASSERT_NE(icon.mTexture, nullptr);
    // The numbers are left, top, width and height: 96 / 512 = 0.1875, 48 / 512 = 0.09375, (96 +
    // 48) / 512 = 0.28125 and (48 + 48) / 512 = 0.1875.
    EXPECT_FLOAT_EQ(icon.mLeft, 0.1875f);
    EXPECT_FLOAT_EQ(icon.mTop, 0.09375f);
    EXPECT_FLOAT_EQ(icon.mRight, 0.28125f);
    EXPECT_FLOAT_EQ(icon.mBottom, 0.1875f);

    // Icons of one sheet share its texture until the last gives it back.
    Icon second("system/textures/icons.dds,0,0,48,48", mDevice.get());
    EXPECT_EQ(second.mTexture, icon.mTexture);
    icon.ReleaseTexture();
    EXPECT_EQ(icon.mTexture, nullptr);
    EXPECT_EQ(second.mTexture->GetWidth(), 512u);
    second.ReleaseTexture();
    // This icon gave its texture back above; a second release must do nothing.
    icon.ReleaseTexture();
}

TEST_F(IconSheet, TextsThatNameNoTextureGiveAnIconWithout)
{
    const char* texts[] = {
        "",
        "system/textures/missing.dds,96,48,48,48",
        "system/textures/icons.dds,96,48,48",
        "system/textures/icons.dds",
    };
    for (const char* text : texts)
    {
        Icon icon(text, mDevice.get());
        EXPECT_EQ(icon.mTexture, nullptr) << text;
        EXPECT_EQ(icon.mLeft, 0.0f) << text;
        EXPECT_EQ(icon.mRight, 0.0f) << text;
        icon.ReleaseTexture();
    }
    Icon withoutDevice("system/textures/icons.dds,96,48,48,48", nullptr);
    EXPECT_EQ(withoutDevice.mTexture, nullptr);
}
