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
#include <string>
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

namespace
{
std::vector<int> gDrawnPercents;
void RecordDrawn(int percent)
{
    gDrawnPercents.push_back(percent);
}
} // namespace

// A level reports a step for every object it places; the screen is drawn
// for the first and the last call and whenever the bar has reached the next
// five percent, so a load of a thousand steps presents 21 frames.
TEST(LoadingScreenRender, OnlyEveryFifthPercentIsDrawn)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 800, 600))
        GTEST_SKIP() << "no display";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    gApplication.mDevice = screen.mDevice.get();
    gApplication.mClientWidth = 800;
    gApplication.mClientHeight = 600;
    gLoadingFrameObserver = RecordDrawn;

    std::vector<int> thousandSteps;
    for (int i = 0; i < 1000; ++i)
        thousandSteps.push_back(i / 10);
    thousandSteps.push_back(100);
    std::vector<int> everyFifth;
    for (int percent = 0; percent <= 100; percent += 5)
        everyFifth.push_back(percent);
    struct Case
    {
        const char* mName;
        std::vector<int> mCalls;
        std::vector<int> mDrawn;
    };
    const Case cases[] = {
        {"a thousand steps", thousandSteps, everyFifth},
        // Jumps draw where they land; a sequence that starts late still
        // draws its first call.
        {"jumps", {0, 3, 4, 7, 12, 14, 99, 99, 100}, {0, 7, 12, 99, 100}},
        {"a late start", {42, 43, 100}, {42, 100}},
    };
    for (const Case& c : cases)
    {
        gDrawnPercents.clear();
        for (int percent : c.mCalls)
        {
            ShowLoadingScreen("crossing", nullptr, percent);
            // Every call still moves the bar's state.
            EXPECT_FLOAT_EQ(gLoadingScreen.mBarWidth, 3.0f + float(percent) * 4.8f) << c.mName;
        }
        EXPECT_EQ(gDrawnPercents, c.mDrawn) << c.mName;
        EXPECT_FALSE(gLoadingScreen.mOpen) << c.mName;
    }

    gLoadingFrameObserver = nullptr;
    gApplication.mDevice = nullptr;
    GetStorage()->SetRoot("");
}
