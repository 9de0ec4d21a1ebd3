// The screens the client shows while it works (the status lines of start-up,
// joining and shutdown, and the loading screen of a level without a picture
// of its own) stand on the front end's background picture, as the front end
// around them does, rather than on black.

#include "frontend/frontEndBackground.h"
#include "frontend/frontEndScreens.h"

#include "app/application.h"
#include "client/frontEndHooks.h"
#include "client/loadingScreen.h"
#include "client/screen.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/gui/guiManager2.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{
struct Picture
{
    std::vector<uint32_t> mPixels;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    uint32_t At(unsigned x, unsigned y) const { return mPixels[size_t(y) * mWidth + x]; }
};

int Brightness(uint32_t c)
{
    return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
}
} // namespace

TEST(StatusScreens, StandOnTheFrontEndsBackground)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 800, 600))
        GTEST_SKIP() << "no display";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    Device3D* device = screen.mDevice.get();
    gApplication.mDevice = device;
    gApplication.mClientWidth = 800;
    gApplication.mClientHeight = 600;
    GUIManager2 manager;
    gGlobalState.guiManager = &manager;
    const FrontEndHooks saved = gFrontEndHooks;
    const Screen* const savedScreens[] = {gLoginScreen, gStartScreen, gMessageScreen};
    InstallFrontEndScreens();

    const auto drawn = [&](const std::function<void()>& draw)
    {
        draw();
        Picture picture;
        EXPECT_TRUE(device->ReadPixels(picture.mPixels, picture.mWidth, picture.mHeight));
        return picture;
    };
    // The background alone, as the front end draws it.
    const Picture background = drawn(
        [&]
        {
            ASSERT_TRUE(device->SceneBegin());
            device->SceneClear(0, true, true, true);
            gFrontEndBackground.Draw();
            device->SceneEnd();
            device->ScenePresent();
        });
    const Picture status = drawn([] { DrawStatusFrame("starting", nullptr); });
    const Picture loading = drawn([] { ShowLoadingScreen("crossing", nullptr, 10); });
    ShowLoadingScreen("crossing", nullptr, 100);
    ASSERT_EQ(status.mWidth, 800u);
    ASSERT_EQ(loading.mWidth, 800u);

    // Points left and right of the logos, the bar and the texts: there the
    // picture shows as it is.
    int lit = 0;
    for (unsigned y = 100; y < 500; y += 40)
        for (unsigned x : {40u, 760u})
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            lit += Brightness(background.At(x, y)) > 60 ? 1 : 0;
            EXPECT_TRUE(NearColour(status.At(x, y), background.At(x, y), 8)) << std::hex << status.At(x, y);
            EXPECT_TRUE(NearColour(loading.At(x, y), background.At(x, y), 8)) << std::hex << loading.At(x, y);
        }
    EXPECT_GT(lit, 10) << "the background picture is no black screen";

    gFrontEndBackground.Unload();
    gFrontEndHooks = saved;
    gLoginScreen = savedScreens[0];
    gStartScreen = savedScreens[1];
    gMessageScreen = savedScreens[2];
    gGlobalState.guiManager = nullptr;
    gApplication.mDevice = nullptr;
    GetStorage()->SetRoot("");
}
