/*
 * Shows the figures of the last benchmark as text in a window, over parts of the title texture.
 * Enter loads the result and builds the window through the front end's hooks, Frame takes input
 * and draws, and Leave destroys the window and its button. Nothing here switches screens directly:
 * the button, Escape and a missing window just set gPendingScreen.
 */
#include "client/benchmarkScreen.h"

#include "app/application.h"
#include "client/benchmarkRecorder.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/frontEndHooks.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/system/time.h"
#include "util/log.h"
#include "world/globalState.h"

#include <cmath>
#include <string>

const Screen kBenchmarkScreen = {BenchmarkScreen::Enter, BenchmarkScreen::Frame, BenchmarkScreen::Leave, nullptr,
                                 nullptr};

namespace
{
constexpr int kKeyEscape = 1;
constexpr int kKeySysRq = 183;
constexpr unsigned kIdleFrameMs = 10;
constexpr float kWindowWidth = 420.0f;
constexpr float kWindowHeight = 600.0f;

GUIElement2* gWindow = nullptr;
GUIButton* gOkButton = nullptr;

// The title picture's banner over the middle, and its emblem cell below.
void DrawTitlePictures(Device3D* device)
{
    Texture* title = gClientTextures.mTitle;
    if (title == nullptr)
        return;
    const float w = float(device->GetViewportWidth());
    const float h = float(device->GetViewportHeight());
    // Truncated to whole pixels, at 1280 by 720 to 384, 190. The texture part ends at 0.3515625 =
    // 180 / 512, so a picture 512 texels high keeps its scale.
    const float x0 = std::trunc(w * 0.5f - 256.0f);
    const float y0 = std::trunc(h * 0.5f - 170.0f);
    device->DrawRect(FloatRect{x0, y0, x0 + 512.0f, y0 + 180.0f}, ColourARGB{}, FloatRect{0.0f, 0.0f, 1.0f, 0.3515625f},
                     BlendMode::Default, title);
    // A cell of 75 by 80 pixels: 0.146484375 is 75 / 512, and 0.84375 is 432 / 512, which leaves
    // the lowest 80 rows.
    device->DrawRect(FloatRect{w * 0.5f - 37.0f, h - 120.0f, w * 0.5f + 38.0f, h - 40.0f}, ColourARGB{},
                     FloatRect{0.0f, 0.84375f, 0.146484375f, 1.0f}, BlendMode::Default, title);
}
} // namespace

void BenchmarkScreen::Enter()
{
    // A file that cannot be read leaves the figures of the previous run.
    if (!gBenchmarkStatistics.Load(BenchmarkRecorder::kFileName))
        LogWarning("The benchmark result \"%s\" could not be read", BenchmarkRecorder::kFileName);
    const BenchmarkStatistics& s = gBenchmarkStatistics;
    LogInfo("Benchmark: %u frames in %f seconds, %f frames per second (%f to %f)", s.countedFrames, double(s.totalTime),
            double(s.averageFramesPerSecond), double(s.countedFrames != 0 ? s.minFramesPerSecond : 0.0f),
            double(s.maxFramesPerSecond));
    const FrontEndHooks& hooks = gFrontEndHooks;
    // The figures are in the log by now, so they can be read there even when no window can be
    // made.
    if (hooks.mCreateTabWindow == nullptr || hooks.mCreateButton == nullptr || gGlobalState.guiManager == nullptr)
        return;
    gWindow = hooks.mCreateTabWindow(Rect(0.0f, 0.0f, kWindowWidth, kWindowHeight), "Result", "Benchmark Result");
    gOkButton = hooks.mCreateButton("Ok", Rect(0.0f, 0.0f, 120.0f, 35.0f), gWindow);
    gOkButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnOk(); });
    // A button 120 wide, moved by 150, leaves 150 on either side in the window's 420.
    gOkButton->MoveBy(150.0f, 530.0f);
    Layout();
}

void BenchmarkScreen::Layout()
{
    // 210 and 300 are half of kWindowWidth and kWindowHeight and have to change with them. A
    // client area of 1280 by 720 puts the corner at 430, 60.
    if (gWindow != nullptr)
        gWindow->MoveTo(float(gApplication.mClientWidth) * 0.5f - 210.0f,
                        float(gApplication.mClientHeight) * 0.5f - 300.0f);
}

void BenchmarkScreen::OnOk()
{
    // Only names the next screen, so the button is not destroyed inside its own callback.
    gPendingScreen = gStartScreen;
}

void BenchmarkScreen::Frame()
{
    // Without its window the screen offers no way on: back to the start.
    if (gWindow == nullptr)
    {
        gPendingScreen = gStartScreen;
        return;
    }
    Device3D* device = gApplication.mDevice;
    // Sleeping keeps the loop from spinning while nothing can be drawn. Input is not read either,
    // so Escape waits until the application is active again.
    if (device == nullptr || !gApplication.mActive || !device->HasDeviceAccess())
    {
        SleepMs(kIdleFrameMs);
        return;
    }
    // Repeated each frame, so the window stays centred when the client area changes, and done
    // ahead of the mouse handling, so that clicks meet the window where it is drawn.
    Layout();
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui != nullptr)
    {
        gui->GetInput().FromMouse(gApplication.mMouse);
        gui->SetMousePosition(float(gApplication.mMouseX), float(gApplication.mMouseY));
        gui->UpdateInput();
    }
    Keyboard* keyboard = gApplication.mKeyboard;
    if (keyboard != nullptr && keyboard->WasKeyPressed(kKeyEscape))
        gPendingScreen = gStartScreen;
    if (keyboard != nullptr && keyboard->WasKeyPressed(kKeySysRq))
        device->SaveScreenshot("screenShots/%date%_%num3%.bmp");
    // From here on the code must run through to SceneEnd and ScenePresent; an early return in
    // between would leave the scene open.
    if (!device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    device->SetTextureFilterMode(0, 1);
    DrawTitlePictures(device);
    if (gui != nullptr)
    {
        gui->Update(gApplication.mLastFrameTime);
        gui->Render(device);
    }
    if (gClientFonts.mFont != nullptr)
    {
        // The window is known to exist, since Frame has returned otherwise. The text follows the
        // interface's drawing so that it lies on top of the window.
        const Rect& r = gWindow->GetRect();
        const std::string text = gBenchmarkStatistics.Format();
        RenderString2(device, gClientFonts.mFont, r.left + 20.0f, r.top + 50.0f, text.c_str());
    }
    if (gFrontEndHooks.mDrawVersionText != nullptr)
        gFrontEndHooks.mDrawVersionText();
    device->SceneEnd();
    device->ScenePresent();
}

void BenchmarkScreen::Leave()
{
    // The button was created inside the window, so it goes first, while its parent still exists.
    DestroyElement(gOkButton);
    DestroyElement(gWindow);
}

GUIElement2* BenchmarkScreen::GetWindow()
{
    return gWindow;
}

GUIButton* BenchmarkScreen::GetOkButton()
{
    return gOkButton;
}
