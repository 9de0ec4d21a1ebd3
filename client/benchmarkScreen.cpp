#include "client/benchmarkScreen.h"

#include "app/application.h"
#include "client/benchmarkRecorder.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/input/keyboard.h"
#include "platform/system/time.h"
#include "util/log.h"

#include <string>

const Screen kBenchmarkScreen = {BenchmarkScreen::Enter, BenchmarkScreen::Frame, BenchmarkScreen::Leave, nullptr,
                                 nullptr};

namespace
{
constexpr int kKeyEscape = 1;
constexpr int kKeyReturn = 28;
constexpr int kKeySysRq = 183;
constexpr unsigned kIdleFrameMs = 10;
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
}

void BenchmarkScreen::Frame()
{
    Device3D* device = gApplication.mDevice;
    Keyboard* keyboard = gApplication.mKeyboard;
    if (keyboard != nullptr && (keyboard->WasKeyPressed(kKeyEscape) || keyboard->WasKeyPressed(kKeyReturn)))
        gPendingScreen = gStartScreen;
    if (device == nullptr || !gApplication.mActive || !device->HasDeviceAccess())
    {
        SleepMs(kIdleFrameMs);
        return;
    }
    if (keyboard != nullptr && keyboard->WasKeyPressed(kKeySysRq))
        device->SaveScreenshot("screenShots/%date%_%num3%.bmp");
    if (!device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    DrawTitleLogo();
    if (gClientFonts.mFont != nullptr)
    {
        const float left = float(device->GetViewportWidth()) * 0.5f - 210.0f;
        const float top = float(device->GetViewportHeight()) * 0.5f - 300.0f;
        const std::string text = gBenchmarkStatistics.Format();
        RenderString2(device, gClientFonts.mFont, left + 20.0f, top + 200.0f, text.c_str());
    }
    device->SceneEnd();
    device->ScenePresent();
}

void BenchmarkScreen::Leave() {}
