#include "app/application.h"
#include "app/settings.h"
#include "client/benchmarkRecorder.h"
#include "client/benchmarkScreen.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameFrameRender.h"
#include "client/gameScreen.h"
#include "client/playback.h"
#include "client/recording.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/particleSystemManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// The benchmark on a real window: the shipped recording plays at a fixed
// step, its drawn frames are measured and written, and the benchmark screen
// shows the figures.
TEST(BenchmarkPlayback, TheShippedRecordingIsMeasuredWrittenAndShown)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 320, 240))
        GTEST_SKIP() << "no display";
    const fs::path previous = fs::current_path();
    const fs::path folder = previous / "benchmarkPlayback";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* sub : {"data", "levels", "system"})
        fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, folder / sub);
    fs::current_path(folder);
    const std::string previousRoot = GetStorage()->GetRoot();
    GetStorage()->SetRoot(folder.c_str());
    gApplication.mDevice = screen.mDevice.get();
    gApplication.mClientWidth = 320;
    gApplication.mClientHeight = 240;
    gApplication.mActive = true;
    gApplication.mLastFrameTime = 0.02f;
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font.xml", gApplication.mDevice));
    gClientFonts.mFont = &font;
    gClient.mMessageLog.Init(5);
    StartGameFrameRender(gApplication.mDevice);
    gSettings.mBenchmark = true;

    ASSERT_TRUE(StartPlayback(kBenchmarkRecordingFile));
    ASSERT_NE(gBenchmarkRecorder, nullptr);
    gCurrentScreen = gPendingScreen;
    gPendingScreen = nullptr;
    int frames = 0;
    for (; frames < 5000 && gPendingScreen == nullptr; ++frames)
        GameScreen::Frame();
    EXPECT_EQ(gPendingScreen, &kBenchmarkScreen);
    EXPECT_EQ(gBenchmarkRecorder, nullptr);

    // One line per frame drawn after the recorded identity, each with what
    // the frame drew.
    XMLDocument result;
    ASSERT_TRUE(result.Load(BenchmarkRecorder::kFileName));
    XMLNodeList* graphics = result.GetChildren("graphics");
    ASSERT_EQ(graphics->Length(), 1);
    XMLNodeList* lines = result.GetChildren("frame");
    ASSERT_GT(lines->Length(), BenchmarkStatistics::kSkippedFrames);
    EXPECT_LE(lines->Length(), frames);
    // A line counts what its frame drew: the first, which follows the
    // level's load, holds no more than the busiest of the others.
    int mostObjects = 0;
    for (int i = 1; i < lines->Length(); ++i)
        mostObjects = std::max(mostObjects, lines->Get(i)->GetAttributeInt("objects"));
    EXPECT_LE(lines->Get(0)->GetAttributeInt("objects"), mostObjects);
    for (int i = 0; i < lines->Length(); ++i)
    {
        XMLNode* line = lines->Get(i);
        ASSERT_EQ(line->GetAttributeInt("id"), i + 1);
        EXPECT_GT(line->GetAttributeInt("objects"), 0) << i;
        EXPECT_GT(line->GetAttributeInt("triangles"), 0) << i;
        EXPECT_GT(line->GetAttributeInt("vertices"), 0) << i;
        EXPECT_FLOAT_EQ(line->GetAttributeFloat("time"), 0.02f) << i;
    }

    GameScreen::Leave();
    gCurrentScreen = &kBenchmarkScreen;
    gPendingScreen = nullptr;
    BenchmarkScreen::Enter();
    EXPECT_EQ(gBenchmarkStatistics.countedFrames, unsigned(lines->Length() - BenchmarkStatistics::kSkippedFrames));
    EXPECT_NEAR(gBenchmarkStatistics.averageFramesPerSecond, 50.0f, 0.01f);
    EXPECT_GT(gBenchmarkStatistics.minTrianglesPerSecond, 0.0f);
    // What the screen shows is the front end's test: its window is made
    // with the front end's widgets.
    BenchmarkScreen::Leave();

    gCurrentScreen = nullptr;
    gSettings.mBenchmark = false;
    delete gCamera;
    gCamera = nullptr;
    StopGameFrameRender();
    gParticleSystemManager.Clear();
    gClientFonts.mFont = nullptr;
    gApplication.mActive = false;
    gApplication.mDevice = nullptr;
    GetStorage()->SetRoot(previousRoot.c_str());
    fs::current_path(previous);
}
