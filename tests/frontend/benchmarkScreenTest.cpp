// The benchmark's result as the player meets it after a run: a tabbed window
// over the title picture with the figures of the result file, the version
// text, and an Ok button that leads back to the start screen.

#include "client/benchmarkScreen.h"
#include "frontend/frontEndScreens.h"

#include "app/application.h"
#include "client/benchmarkRecorder.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/frontEndHooks.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The window's client size. Width is also the row stride used to index the pixel arrays, so a
// picture passed to Difference has to be 800 pixels wide.
constexpr unsigned kWidth = 800, kHeight = 600;

// Mean absolute channel difference of two pictures over a rectangle.
float Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& r)
{
    // The rectangle's edges are cut to whole pixels, with right and bottom exclusive. It has to
    // lie inside both pictures, as nothing here clamps it.
    double sum = 0.0;
    unsigned n = 0;
    for (unsigned y = unsigned(r.top); y < unsigned(r.bottom); ++y)
        for (unsigned x = unsigned(r.left); x < unsigned(r.right); ++x, ++n)
        {
            const uint32_t p = a[size_t(y) * kWidth + x], q = b[size_t(y) * kWidth + x];
            // Shifts 0, 8 and 16 take the three colour channels; the top byte, alpha, is left out.
            for (int s = 0; s < 24; s += 8)
                sum += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
        }
    // The sum is divided by pixels, not by channels, so the result is the three channels'
    // differences together: pixels that differ by 5 in each channel give 15, and the largest
    // result is 765. The thresholds below are on that scale. An empty rectangle gives 0.
    return n != 0 ? float(sum / n) : 0.0f;
}

bool Queued(const GUIManager2& manager, const std::string& text)
{
    // The match is on the whole string, and it reads what the manager holds from the latest frame,
    // so a frame has to run first.
    for (const GUIRenderItem& item : manager.GetRenderItems())
        if (item.mKind == GUIRenderItem::Kind::Text && item.mText == text)
            return true;
    return false;
}
} // namespace

TEST(BenchmarkScreenShown, TheResultWindowShowsTheFiguresAndItsOkButtonLeadsBack)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, kWidth, kHeight))
        GTEST_SKIP() << "no display";
    const fs::path previous = fs::current_path();
    const fs::path folder = previous / "benchmarkScreen";
    // Clears what an earlier run left. Links are removed as links, so the game's own folders
    // behind them stay untouched.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* sub : {"data", "system"})
        fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, folder / sub);
    fs::current_path(folder);
    const std::string previousRoot = GetStorage()->GetRoot();
    GetStorage()->SetRoot(folder.c_str());
    {
        // A hundred warm-up frames, left out, then thirty at 50 per second.
        std::ofstream result(BenchmarkRecorder::kFileName);
        // The stream lives only in this block, so the file is flushed and closed before Enter
        // needs it.
        result << "<benchmark><graphics>test</graphics><frames>";
        // Frames 1 to 100 take 0.5 s and 101 to 130 take 0.02 s. Counting the slow ones as well
        // would give 130 frames in 50.6 s, about 2.6 per second instead of 50.
        for (int i = 1; i <= 130; ++i)
            result << "<frame id=\"" << i << "\" time=\"" << (i <= 100 ? "0.5" : "0.02")
                   << "\" objects=\"10\" triangles=\"2000\" vertices=\"3000\" />\n";
        result << "</frames></benchmark>";
    }

    Device3D* device = screen.mDevice.get();
    Mouse mouse;
    Keyboard keyboard;
    gApplication.mDevice = device;
    gApplication.mClientWidth = kWidth;
    gApplication.mClientHeight = kHeight;
    gApplication.mActive = true;
    gApplication.mLastFrameTime = 0.02f;
    gApplication.mMouse = &mouse;
    gApplication.mKeyboard = &keyboard;
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font.xml", device));
    gClientFonts.mFont = &font;
    gClientFonts.mSmallFont = &font;
    gClientTextures.mTitle = device->GetTexture("system/textures/start.dds", 4);
    ASSERT_NE(gClientTextures.mTitle, nullptr);
    GUIManager2 manager;
    gGlobalState.guiManager = &manager;
    // The hooks and the three screen pointers are globals that outlive this test, so they are kept
    // here and put back at the end.
    const FrontEndHooks savedHooks = gFrontEndHooks;
    const Screen* const savedScreens[] = {gLoginScreen, gStartScreen, gMessageScreen};
    InstallFrontEndScreens();
    gPendingScreen = nullptr;

    const auto frame = [&]
    {
        // Input is updated before the screen's frame, so a button or key event given before the
        // call is seen by that same frame.
        mouse.Update();
        keyboard.Update();
        BenchmarkScreen::Frame();
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(device->ReadPixels(pixels, width, height));
        EXPECT_EQ(width, kWidth);
        // Each frame writes to the same name, so the gallery keeps the picture of the last one.
        if (const char* gallery = std::getenv("MIRELUNE_GALLERY"))
            WriteBmpFile((std::string(gallery) + "/benchmarkScreen.bmp").c_str(), pixels.data(), width, height);
        return pixels;
    };

    BenchmarkScreen::Enter();
    EXPECT_EQ(gBenchmarkStatistics.countedFrames, 30u);
    GUIElement2* window = BenchmarkScreen::GetWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<uint32_t> shown = frame();
    EXPECT_EQ(gPendingScreen, nullptr);
    // In the middle of the window, 420 x 600.
    const Rect& at = window->GetRect();
    // (800 - 420) / 2 = 190, and a window 600 high fills the height, so its top is 0.
    EXPECT_FLOAT_EQ(at.left, 190.0f);
    EXPECT_FLOAT_EQ(at.top, 0.0f);
    EXPECT_FLOAT_EQ(at.GetWidth(), 420.0f);
    EXPECT_TRUE(Queued(manager, "Benchmark Result")) << "the tab's caption";
    EXPECT_TRUE(Queued(manager, "Ok"));
    const Rect& ok = BenchmarkScreen::GetOkButton()->GetRect();
    EXPECT_FLOAT_EQ(ok.left, at.left + 150.0f);
    EXPECT_FLOAT_EQ(ok.top, at.top + 530.0f);

    // The title picture's banner shows either side of the window.
    const std::vector<uint32_t> black(size_t(kWidth) * kHeight, 0xFF000000u);
    // Both strips stop 5 pixels short of the window, which spans 190 to 610, so its own pixels
    // cannot satisfy the check.
    EXPECT_GT(Difference(shown, black, Rect(150, 140, 185, 300)), 15.0f) << "the banner, left";
    EXPECT_GT(Difference(shown, black, Rect(615, 140, 650, 300)), 15.0f) << "the banner, right";

    // The figures in the window and the version text in the lower right
    // corner: without the main font neither is drawn, the rest is.
    gClientFonts.mFont = nullptr;
    // Only the main font is taken away, and it is put back straight after this frame because the
    // later frames draw with it.
    const std::vector<uint32_t> bare = frame();
    gClientFonts.mFont = &font;
    EXPECT_GT(Difference(shown, bare, Rect(at.left + 20, at.top + 50, at.left + 300, at.top + 70)), 3.0f)
        << "the first line of figures";
    EXPECT_GT(Difference(shown, bare, Rect(at.left + 20, at.top + 150, at.left + 300, at.top + 250)), 1.0f)
        << "the later lines";
    EXPECT_GT(Difference(shown, bare, Rect(kWidth - 150, kHeight - 40, kWidth - 10, kHeight - 15)), 1.0f)
        << "the version text";
    // The control: a strip without text has to stay the same, which ties the differences above to
    // the missing font and not to a changing background.
    EXPECT_LT(Difference(shown, bare, Rect(150, 140, 185, 300)), 0.5f);

    // A click on Ok, where the button is drawn, leads back to the start.
    gApplication.mMouseX = int(ok.left + ok.GetWidth() / 2);
    gApplication.mMouseY = int(ok.top + ok.GetHeight() / 2);
    // One frame with the pointer already on the button comes before the press.
    frame();
    mouse.OnButton(0, true);
    frame();
    EXPECT_EQ(gPendingScreen, nullptr) << "on the button's release";
    mouse.OnButton(0, false);
    frame();
    EXPECT_EQ(gPendingScreen, gStartScreen);
    // Escape too.
    gPendingScreen = nullptr;
    // The pointer leaves the button, so only the key can set the pending screen.
    gApplication.mMouseX = 10;
    keyboard.OnKeyEvent(1, true, false);
    frame();
    keyboard.OnKeyEvent(1, false, false);
    EXPECT_EQ(gPendingScreen, gStartScreen);
    gPendingScreen = nullptr;

    BenchmarkScreen::Leave();
    EXPECT_EQ(BenchmarkScreen::GetWindow(), nullptr);
    EXPECT_EQ(BenchmarkScreen::GetOkButton(), nullptr);
    // Without its window the screen goes back to the start at once.
    BenchmarkScreen::Frame();
    EXPECT_EQ(gPendingScreen, gStartScreen);
    gPendingScreen = nullptr;

    // The texture goes back while the device still exists; the device belongs to the local window
    // object.
    device->Release(gClientTextures.mTitle);
    gFrontEndHooks = savedHooks;
    gLoginScreen = savedScreens[0];
    gStartScreen = savedScreens[1];
    gMessageScreen = savedScreens[2];
    // The manager, font, mouse and keyboard are locals of this test, so the globals must not point
    // at them after it returns.
    gGlobalState.guiManager = nullptr;
    gClientFonts.mFont = nullptr;
    gClientFonts.mSmallFont = nullptr;
    gApplication.mMouse = nullptr;
    gApplication.mKeyboard = nullptr;
    gApplication.mActive = false;
    gApplication.mDevice = nullptr;
    GetStorage()->SetRoot(previousRoot.c_str());
    fs::current_path(previous);
}
