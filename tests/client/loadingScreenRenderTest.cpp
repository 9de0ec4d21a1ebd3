#include "app/application.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/loadingScreen.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
struct Frame
{
    std::vector<uint32_t> mPixels;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    uint32_t At(unsigned x, unsigned y) const { return mPixels[size_t(y) * mWidth + x]; }
};

Frame ShowAndRead(Device3D* device, int percent)
{
    ShowLoadingScreen("crossing", nullptr, percent);
    Frame frame;
    EXPECT_TRUE(device->ReadPixels(frame.mPixels, frame.mWidth, frame.mHeight));
    return frame;
}

int Brightness(uint32_t c)
{
    return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
}
} // namespace

// The loading screen on a real window: the bar grows with the percent, and
// nothing else on the screen changes.
TEST(LoadingScreenRender, TheBarMovesBetweenTwoMoments)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 800, 600))
        GTEST_SKIP() << "no display";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    Device3D* device = screen.mDevice.get();
    gApplication.mDevice = device;
    gApplication.mClientWidth = 800;
    gApplication.mClientHeight = 600;
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font.xml", device));
    gClientFonts.mFont = &font;
    gClientTextures.mTitle = device->GetTexture("system/textures/start.dds", 4);
    gClientTextures.mPublisherLogo = device->GetTexture(PublisherLogoFile(""), 4);
    ASSERT_NE(gClientTextures.mTitle, nullptr);

    const Frame early = ShowAndRead(device, 10);
    const Frame late = ShowAndRead(device, 60);
    ShowLoadingScreen("crossing", nullptr, 100);
    ASSERT_EQ(early.mWidth, 800u);
    ASSERT_EQ(late.mHeight, 600u);

    // The bar's middle row: from its left edge (400 - 243) it covers
    // 3 + 4.8 per percent pixels.
    const unsigned row = 300 + 80 + 7 + 9;
    const unsigned left = 400 - 243;
    const unsigned between = left + 3 + 150; // covered at 60 %, not at 10 %
    EXPECT_GT(Brightness(late.At(between, row)), Brightness(early.At(between, row)) + 120)
        << std::hex << late.At(between, row) << " " << early.At(between, row);
    // Where both frames have the bar, and where neither has it, they agree.
    EXPECT_TRUE(NearColour(late.At(left + 20, row), early.At(left + 20, row), 8));
    EXPECT_TRUE(NearColour(late.At(left + 470, row), early.At(left + 470, row), 8));
    // The title banner is drawn above the middle.
    int lit = 0;
    for (unsigned x = 150; x < 650; x += 5)
        lit += Brightness(early.At(x, 300 - 150)) > 30 ? 1 : 0;
    EXPECT_GT(lit, 20);

    gClientFonts.mFont = nullptr;
    device->Release(gClientTextures.mTitle);
    device->Release(gClientTextures.mPublisherLogo);
    gClientTextures = ClientTextures();
    gApplication.mDevice = nullptr;
    GetStorage()->SetRoot("");
}
