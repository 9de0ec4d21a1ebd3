/*
 * Writes a tiny recording byte by byte, plays it through StartPlayback and GameScreen::Frame, and
 * checks how keys, settings and the last record affect the clock, the camera and the next screen.
 * Start has to run before any key press, because it brings up the recorder and the camera. No
 * screen loop runs here: a requested change just stays in gPendingScreen, where the tests read it.
 * The globals, the storage root and the working folder are shared with other tests, so TearDown
 * resets them.
 */
#include "app/application.h"
#include "app/settings.h"
#include "client/benchmarkRecorder.h"
#include "client/benchmarkScreen.h"
#include "client/client.h"
#include "client/gameScreen.h"
#include "client/hudHooks.h"
#include "client/playback.h"
#include "client/recording.h"
#include "platform/input/keyboard.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "world/camera.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Only its address matters: as gStartScreen it is what gPendingScreen must equal once a playback
// has ended.
const Screen kStandIn = {nullptr, nullptr, nullptr, nullptr, nullptr};

// These go straight to Keyboard::OnKeyEvent, so they must match the numbers by which the game
// screen knows its keys.
constexpr int kKeyP = 25;
constexpr int kKeyC = 46;
constexpr int kKeyPadPlus = 78;
constexpr int kKeyPadMinus = 74;

// One record is the time, the message's size and then its bytes, so a message of 13 bytes takes 4
// + 4 + 13 = 21 bytes in the file.
void Append(std::string& file, float time, NetPacket message)
{
    const int32_t size = int32_t(message.GetSize());
    file.append(reinterpret_cast<const char*>(&time), 4);
    file.append(reinterpret_cast<const char*>(&size), 4);
    file.append(reinterpret_cast<const char*>(message.GetMessageBytes()), message.GetSize());
}

// The playback keys and its end, on a recording of an identity at 1 s and
// two messages after it, in a game folder of the test's own. Without a
// level the messages find no world; the clock and the screens are what
// counts here.
class PlaybackFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = fs::current_path();
        mFolder =
            mPrevious / (std::string("playback_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left files here, and they would count as this run's
        // output.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "recordedGames");
        fs::create_directories(mFolder / "system");
        // Relative paths, such as the recording's and the benchmark file's, now lead into this
        // folder.
        fs::current_path(mFolder);
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(mFolder.c_str());

        std::string file = "MLGR";
        NetPacket version;
        ProtocolVersionMessage{6}.Write(version);
        Append(file, 0.5f, version);
        ThisIsYouMessage you;
        // Deliberately far from the record's own time of 1.0: the playback clock follows the
        // record, as Start checks.
        you.mWorldTime = 40.0f;
        NetPacket identity;
        you.Write(identity);
        Append(file, 1.0f, identity);
        Append(file, 1.5f, NetPacket(PACKET_DESTROY_OBJECT));
        Append(file, 2.0f, NetPacket(PACKET_DESTROY_OBJECT));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a playback opens it.
        std::ofstream("recordedGames/short.mlr", std::ios::binary) << file;

        mKeyboard = std::make_unique<Keyboard>();
        gApplication.mKeyboard = mKeyboard.get();
        // The time each frame advances the clock at normal speed.
        gApplication.mLastFrameTime = 0.02f;
        gStartScreen = &kStandIn;
        gPendingScreen = nullptr;
    }
    void TearDown() override
    {
        // Comes first, while the camera, the keyboard and the folder still exist. It also runs
        // after a test that has already left the screen.
        GameScreen::Leave();
        delete gCamera;
        gCamera = nullptr;
        gApplication.mKeyboard = nullptr;
        gStartScreen = nullptr;
        gPendingScreen = nullptr;
        gSettings.mBenchmark = false;
        gSettings.mUseManualPlaybackCamera = false;
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
    }
    // Gives exactly one Frame a full press. The second Update clears it; otherwise the next plain
    // Frame could take P as pressed again and undo the pause.
    void Press(int key)
    {
        mKeyboard->OnKeyEvent(key, true, false);
        mKeyboard->OnKeyEvent(key, false, false);
        mKeyboard->Update();
        GameScreen::Frame();
        mKeyboard->Update();
    }
    void Start()
    {
        ASSERT_TRUE(StartPlayback("recordedGames/short.mlr"));
        EXPECT_EQ(gPendingScreen, &kGameScreen);
        // Cleared because the tests' loops run until a new screen is requested.
        gPendingScreen = nullptr;
        EXPECT_EQ(gGlobalState.clientMode, GlobalState::kPlayback);
        ASSERT_NE(gCamera, nullptr);
        EXPECT_TRUE(gCamera->mPlayback);
        // The first frame rebuilds everything before the identity.
        GameScreen::Frame();
        ASSERT_NE(gGameRecorder, nullptr);
        EXPECT_TRUE(gGameRecorder->mStarted);
        // The records at 0.5 and 1.0 are both consumed, and the clock stands on the identity's
        // time without a frame's step added.
        EXPECT_FLOAT_EQ(gGameRecorder->mClock, 1.0f);
    }

    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
    // Owned here; gApplication merely borrows it, and TearDown clears that pointer before the
    // fixture is destroyed.
    std::unique_ptr<Keyboard> mKeyboard;
};
} // namespace

TEST_F(PlaybackFrame, PauseAndSpeedMoveTheClockAndTheEndGivesTheStartScreenBack)
{
    Start();
    Press(kKeyP);
    EXPECT_TRUE(gGameRecorder->mPaused);
    EXPECT_FLOAT_EQ(GetPlaybackStep(0.02f), 0.0f);
    GameScreen::Frame();
    EXPECT_FLOAT_EQ(gGameRecorder->mClock, 1.0f);
    Press(kKeyP);
    EXPECT_FALSE(gGameRecorder->mPaused);
    Press(kKeyPadPlus);
    Press(kKeyPadPlus);
    Press(kKeyPadMinus);
    // Two steps up and one down leave one step up. A frame of 0.02 then moves the clock by 0.02 *
    // 1.2 = 0.024.
    EXPECT_FLOAT_EQ(gGameRecorder->mSpeed, 1.2f);
    EXPECT_FLOAT_EQ(GetPlaybackStep(0.02f), 0.024f);

    // About 42 frames are enough; the limit ends the loop if the playback never does.
    for (int frame = 0; frame < 200 && gPendingScreen == nullptr; ++frame)
        GameScreen::Frame();
    EXPECT_TRUE(gGameRecorder->mEnded);
    EXPECT_EQ(gPendingScreen, &kStandIn);
    // The clock ran only while not paused: the last record (2.0 s) was due
    // after about (2.0 - 1.0) / 0.024 frames.
    EXPECT_GT(gGameRecorder->mClock, 2.0f);
    // With steps of 0.024 the first clock value past 2.0 is at most about 2.024.
    EXPECT_LT(gGameRecorder->mClock, 2.05f);

    // Reaching the end sets mEnded but keeps the recorder; leaving the screen is what removes it.
    GameScreen::Leave();
    EXPECT_EQ(gGameRecorder, nullptr);
    EXPECT_EQ(gGlobalState.clientMode, GlobalState::kNetworkGame);
}

TEST_F(PlaybackFrame, ABenchmarkRunsAtAFixedStepAndEndsOnItsScreen)
{
    // Has to be set before Start, since the benchmark recorder is expected right after it.
    gSettings.mBenchmark = true;
    fs::remove(BenchmarkRecorder::kFileName);
    Start();
    ASSERT_NE(gBenchmarkRecorder, nullptr);
    gGameRecorder->mSpeed = 3.0f;
    // Neither the frame time nor the speed counts: 0.5 * 3 would be 1.5, yet the step stays a
    // thirtieth of a second.
    EXPECT_FLOAT_EQ(GetPlaybackStep(0.5f), 0.033333335f);
    for (int frame = 0; frame < 200 && gPendingScreen == nullptr; ++frame)
        GameScreen::Frame();
    EXPECT_EQ(gPendingScreen, &kBenchmarkScreen);
    // Unlike the game recorder, this one is already gone at the end, before the screen is left.
    EXPECT_EQ(gBenchmarkRecorder, nullptr);
    // Written once, at the end, even without a frame drawn.
    EXPECT_TRUE(fs::exists(BenchmarkRecorder::kFileName));
}

TEST_F(PlaybackFrame, CSwitchesBetweenTheRecordedAndAFreeCamera)
{
    Start();
    // Without the free camera's file the recorded camera stays.
    Press(kKeyC);
    EXPECT_FALSE(gSettings.mUseManualPlaybackCamera);
    EXPECT_TRUE(gCamera->mPlayback);

    std::ofstream("system/cameraEdit.xml") << "<camera pitch=\"45\" minPitch=\"10\" maxPitch=\"80\" distance=\"20\" "
                                              "minDistance=\"5\" maxDistance=\"60\" />";
    Press(kKeyC);
    EXPECT_TRUE(gSettings.mUseManualPlaybackCamera);
    EXPECT_FALSE(gCamera->mPlayback);
    EXPECT_EQ(GetGameCamera(), gCamera);
    // The recorded camera's keys do not move a free camera.
    const Vector3 before = gCamera->GetPosition();
    // The same packet is used again below, so the differing result comes from the camera and not
    // from the message.
    RecordedCameraMessage key;
    key.mTime = 1.0f;
    key.mPosition = Vector3(100.0f, 50.0f, 100.0f);
    NetPacket packet;
    key.Write(packet);
    ApplyRecordedCamera(packet);
    EXPECT_EQ(gCamera->GetPosition().x, before.x);

    Press(kKeyC);
    EXPECT_FALSE(gSettings.mUseManualPlaybackCamera);
    // An ASSERT, because the casts to PlaybackCamera below are valid only for the recorded camera.
    ASSERT_TRUE(gCamera->mPlayback);
    // A key of the wrong size is refused; a whole one is taken.
    NetPacket shortKey(PACKET_RECORDED_CAMERA);
    shortKey.WriteFloat(1.0f);
    ApplyRecordedCamera(shortKey);
    // The newest key goes into slot 3, so a time still at zero shows that nothing was taken.
    EXPECT_FLOAT_EQ(static_cast<PlaybackCamera*>(gCamera)->mKeys[3].time, 0.0f);
    ApplyRecordedCamera(packet);
    EXPECT_FLOAT_EQ(static_cast<PlaybackCamera*>(gCamera)->mKeys[3].position.x, 100.0f);
}

namespace
{
// The hook is a plain function pointer and cannot carry state, so the count is a global.
int gBigMapToggles = 0;
void CountBigMapToggle()
{
    ++gBigMapToggles;
}
} // namespace

TEST_F(PlaybackFrame, TheMapKeyOpensTheBigMapAsInAGame)
{
    Start();
    auto* const previous = gHudHooks.mToggleBigMap;
    gHudHooks.mToggleBigMap = CountBigMapToggle;
    gBigMapToggles = 0;
    Press(int(gSettings.mKeyMap.mToggleMap));
    Press(int(gSettings.mKeyMap.mToggleMap));
    // Put back before the check, so the hook does not outlive this test.
    gHudHooks.mToggleBigMap = previous;
    // One call for each press, which also shows that a press is not seen twice.
    EXPECT_EQ(gBigMapToggles, 2);
}
