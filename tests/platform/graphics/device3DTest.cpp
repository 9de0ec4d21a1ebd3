/*
 * Tests the device as a whole: its state after opening, clears, scissor, screenshots, exit
 * handling and the Direct3D face it offers. The parameterised tests run the same steps on both
 * backends, where true means OpenGL and false the null device, whose read-back is always expected
 * to be opaque black. The other tests make their own window and device, and destroy the device
 * before the window. Screenshot tests write into the working directory and remove their folders
 * first, because file numbers depend on what is already there.
 */
#include "graphicsTestSupport.h"

#include "app/application.h"
#include "platform/storage/storage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
class DeviceBothBackends : public ::testing::TestWithParam<bool>
{
protected:
    // A skip in SetUp keeps the test body from running, so the bodies may use the device without
    // checking it.
    void SetUp() override
    {
        if (!mDevice.Open(GetParam(), 64, 48))
            GTEST_SKIP() << "no display for an OpenGL window";
    }
    Device3D& Device() { return *mDevice.mDevice; }
    DeviceOnWindow mDevice;
};

TEST_P(DeviceBothBackends, KindViewportAndAccessFollowTheWindow)
{
    EXPECT_EQ(Device().IsNullDevice(), !GetParam());
    EXPECT_EQ(Device().GetViewportWidth(), 64u);
    EXPECT_EQ(Device().GetViewportHeight(), 48u);
    EXPECT_FLOAT_EQ(Device().GetRenderSettings().mWidth, 64.0f);
    EXPECT_FALSE(Device().GetRenderSettings().mFullScreen);
    EXPECT_TRUE(Device().HasDeviceAccess());
    EXPECT_STRNE(Device().GetDeviceDescription(), "");
}

// The clear colour reaches the screenshot file on the OpenGL device; the null
// device writes a black picture of the same size.
TEST_P(DeviceBothBackends, ClearedSceneReadsBackFromTheScreenshot)
{
    ASSERT_TRUE(Device().SceneBegin());
    Device().SceneClear(0xFF336699, true, true, true);
    Device().SceneEnd();
    Device().ScenePresent();
    // With the folder gone the counter must start at 000, and SaveScreenshot has to make the
    // folder itself. The backslash in the name becomes a directory separator, as the path read
    // below shows.
    std::filesystem::remove_all("shots");
    ASSERT_TRUE(Device().SaveScreenshot("shots\\clear_%num3%.bmp")) << Device().GetLastError();

    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(ReadBmpFile("shots/clear_000.bmp", pixels, width, height));
    ASSERT_EQ(width, 64u);
    ASSERT_EQ(height, 48u);
    uint32_t expected = GetParam() ? 0xFF336699u : 0xFF000000u;
    // The four corners and a pixel near the middle: 24 * 64 + 31 is column 31 of row 24.
    for (unsigned at : {0u, 63u, 24u * 64 + 31, 47u * 64, 47u * 64 + 63})
        EXPECT_EQ(pixels[at], expected) << "pixel " << at;
}

// Ending and beginning the scene again inside a frame keeps what is there; a
// colour-only clear leaves it to the next clear.
TEST_P(DeviceBothBackends, SceneKeepsItsContentsAcrossEndAndBegin)
{
    ASSERT_TRUE(Device().SceneBegin());
    Device().SceneClear(0xFF102030);
    Device().SceneEnd();
    ASSERT_TRUE(Device().SceneBegin());
    // The first flag is the one for colour. It is off here, so the white must not show and the
    // earlier colour has to survive.
    Device().SceneClear(0xFFFFFFFF, false, true, true);
    Device().SceneEnd();
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(Device().ReadPixels(pixels, width, height));
    ASSERT_EQ(pixels.size(), size_t(width) * height);
    EXPECT_EQ(pixels[10 * width + 10], GetParam() ? 0xFF102030u : 0xFF000000u);
}

TEST_P(DeviceBothBackends, ClearsKeepToTheScissorRectangleWhileItIsOn)
{
    ASSERT_TRUE(Device().SceneBegin());
    Device().SceneClear(0xFF000000);
    // The arguments are left, top, right and bottom, with right and bottom exclusive: (8, 4) and
    // (15, 11) turn white, while column 16, row 12 and row 3 stay black.
    Device().SetScissorRect(8, 4, 16, 12);
    Device().SetD3DRenderState(RenderStateId::ScissorTestEnable, 1);
    Device().SceneClear(0xFFFFFFFF, true, false, false);
    Device().SetD3DRenderState(RenderStateId::ScissorTestEnable, 0);
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(Device().ReadPixels(pixels, width, height));
    uint32_t white = GetParam() ? 0xFFFFFFFFu : 0xFF000000u;
    EXPECT_EQ(pixels[4 * width + 8], white);
    EXPECT_EQ(pixels[11 * width + 15], white);
    EXPECT_EQ(pixels[12 * width + 8], 0xFF000000u);
    EXPECT_EQ(pixels[4 * width + 16], 0xFF000000u);
    EXPECT_EQ(pixels[3 * width + 8], 0xFF000000u);
    Device().SceneClear(0xFF00FF00);
    ASSERT_TRUE(Device().ReadPixels(pixels, width, height));
    EXPECT_EQ(pixels[0], GetParam() ? 0xFF00FF00u : 0xFF000000u) << "with the test off the whole target";
}

INSTANTIATE_TEST_SUITE_P(Backends, DeviceBothBackends, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OpenGL" : "Null"; });

TEST(Device3D, HeadlessWindowAlwaysGivesTheNullDevice)
{
    Window* window = CreateProgramWindow("headless", 0, 0, 320, 200, true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsHeadlessWindow(window));
    {
        // The null device is not asked for here; the headless window alone forces it. The inner
        // scope ends the device before its window is destroyed.
        Device3D device(window, false);
        EXPECT_TRUE(device.IsNullDevice());
        EXPECT_EQ(device.GetViewportWidth(), 320u);
        MinimizeWindow(window);
        EXPECT_FALSE(device.HasDeviceAccess());
    }
    DestroyProgramWindow(window);
}

// A program that leaves through exit() (the display's error handler does)
// destroys the application's device among the exit handlers, after or before
// this layer's own statics: it must not touch one that is already gone.
TEST(Device3D, TheApplicationsDeviceCanBeDestroyedDuringExit)
{
    // The statement runs in a child process, so exit() does not end the test run. A crash in one
    // of the exit handlers would change the status from 0.
    EXPECT_EXIT(
        {
            Window* window = CreateProgramWindow("exit", 0, 0, 64, 64, true);
            gApplication.mDevice = new Device3D(window, true);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Device3D, ScreenshotNamesCountUpAndStayInTheGameFolder)
{
    std::filesystem::remove_all("numbered");
    std::filesystem::create_directory("numbered");
    EXPECT_EQ(Device3D::ExpandScreenshotName("numbered/shot_%num3%.bmp"), "numbered/shot_000.bmp");
    // An empty file is enough to take number 000, so the next expansion must give 001.
    fclose(fopen("numbered/shot_000.bmp", "wb"));
    EXPECT_EQ(Device3D::ExpandScreenshotName("numbered\\shot_%num3%.bmp"), "numbered/shot_001.bmp");
    std::string dated = Device3D::ExpandScreenshotName("%date%.bmp");
    // The time changes from run to run, so only the length of the expanded name is compared.
    EXPECT_EQ(dated.size(), std::string("YYYY-MM-DD_HH-MM-SS.bmp").size());

    Window* window = CreateProgramWindow("headless", 0, 0, 8, 8, true);
    {
        Device3D device(window, true);
        // A name that climbs out of the working directory is refused, and the reason is left in
        // GetLastError.
        EXPECT_FALSE(device.SaveScreenshot("../outside.bmp"));
        EXPECT_STRNE(device.GetLastError(), "");
    }
    DestroyProgramWindow(window);
}
} // namespace

#include "platform/graphics/direct3DDevice.h"
#include "platform/graphics/texture.h"

namespace
{
TEST(Direct3DDevice, OnlyTheOpenGLDeviceHasOneAndItTakesCursorsFromKeptPixels)
{
    DeviceOnWindow headless;
    ASSERT_TRUE(headless.Open(false));
    EXPECT_EQ(headless.mDevice->GetDirect3DDevice(), nullptr);

    DeviceOnWindow open;
    // The headless half above has already run by now, so a machine without a display still checks
    // that much.
    if (!open.Open(true))
        GTEST_SKIP() << "no display for an OpenGL window";
    Direct3DDevice* direct = open.mDevice->GetDirect3DDevice();
    ASSERT_NE(direct, nullptr);
    // Both textures are declared after the device's holder and so are destroyed before it. The 32
    // x 32 one is accepted as a cursor, while a null texture and a 512 x 512 one are refused.
    Texture cursor(32, 32, open.mDevice.get(), 77);
    EXPECT_TRUE(direct->SetCursorProperties(15, 15, &cursor));
    EXPECT_FALSE(direct->SetCursorProperties(15, 15, nullptr));
    Texture huge(512, 512, open.mDevice.get(), 77);
    EXPECT_FALSE(direct->SetCursorProperties(15, 15, &huge));
}
} // namespace
