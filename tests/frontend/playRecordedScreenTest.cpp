/*
 * Plays through the list of recordings as a user would: from the start screen to the list, then by
 * double click, button or key to the game, back, or to the message screen. The fixture builds a
 * scratch game folder, a real window and a device, and feeds pointer and key states into the GUI
 * manager and the keyboard. A screen asks for the next one through gPendingScreen, and the switch
 * waits for TickScreens, so a test can look at the request first. The playback that results is
 * read from the global recorder, camera and client mode. The name filter is tested apart, without
 * a window.
 */
#include "frontend/playRecordedScreen.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/benchmarkRecorder.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameScreen.h"
#include "client/playback.h"
#include "client/recording.h"
#include "client/screen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/messageScreen.h"
#include "frontend/startScreen.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "support/clientFontsFixture.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "world/camera.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kEscape = 1;

// A null list gives an empty vector, so a missing list shows up as a failed comparison rather than
// a crash.
std::vector<std::string> Texts(GUIListBox* list)
{
    std::vector<std::string> texts;
    for (unsigned i = 0; list != nullptr && i < list->GetElementCount(); ++i)
        texts.push_back(list->GetElement(i)->GetText());
    return texts;
}

// A scratch game folder over the shipped game whose recordedGames/ holds two
// copies of the shipped recording among things that are not recordings.
// The screens run in a window with the shipped fonts and are driven by the
// pointer and the keyboard, as a player drives them.
class PlayRecordedScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The working directory and the storage root belong to the whole process; both are kept
        // here so that TearDown can put them back for the tests that follow.
        mPrevious = fs::current_path();
        mPreviousRoot = GetStorage()->GetRoot();
        const fs::path scratch = MakeScratchFolderOverShippedGame("playRecorded_");
        fs::current_path(scratch);
        // A folder named like a recording, so the extension alone cannot decide what is listed.
        // The relative paths from here on resolve inside the scratch folder, which was made
        // current just above.
        fs::create_directories("recordedGames/2026-11-30_001.mlr");
        const fs::path shipped = fs::path(MIRELUNE_TEST_GAME_DIR) / kBenchmarkRecordingFile;
        // The older name is created first, so the order expected in the list is the reverse of the
        // order of creation.
        for (const char* name : {"2026-12-01_001.mlr", "2026-12-02_001.mlr"})
            fs::copy_file(shipped, fs::path("recordedGames") / name);
        std::ofstream("recordedGames/notes.txt") << "not a recording";
        // The extension is that of a recording; in its name, the leading dot is what sets this
        // file apart.
        std::ofstream("recordedGames/.2026-12-09_001.mlr") << "MLGR";

        gGlobalState.guiManager = &mManager;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        gApplication.mLastFrameTime = 0.05f;
        mKeyboard = std::make_unique<Keyboard>();
        gApplication.mKeyboard = mKeyboard.get();
        gStartScreen = &kStartScreen;
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        gSettings.mLocalMode = true;
        gSettings.mBenchmark = false;
        // The master server and the account are owned through gClient's raw pointers and are
        // deleted in TearDown.
        gClient.mMasterServer = new LocalMasterServerConnection();
        gClient.mPlayer = new SessionAccount();
        gGlobalState.clientMode = GlobalState::kNetworkGame;

        // A skip in SetUp leaves out the test body but still runs TearDown, which therefore has to
        // cope with a window and a device that were not made.
        if (!WindowSystemAvailable())
            GTEST_SKIP() << "no display";
        mWindow = CreateProgramWindow("playRecorded", 0, 0, 800, 600, false);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, false);
        gApplication.mDevice = mDevice.get();
        gApplication.mActive = true;
        LoadClientFonts(mDevice.get());
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        // The current screen is left first, while the manager, the fonts and the device it may use
        // still exist.
        if (gCurrentScreen != nullptr && gCurrentScreen->mLeave != nullptr)
            gCurrentScreen->mLeave();
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        gStartScreen = nullptr;
        LeaveRecordingSession();
        FinishBenchmark();
        // Starting a playback leaves a camera in the global pointer; deleting a null pointer does
        // nothing, so tests without a playback pass through here too.
        delete gCamera;
        gCamera = nullptr;
        // The background and the fonts are released before the device, since the fonts were loaded
        // through it.
        gFrontEndBackground.Unload();
        FreeClientFonts();
        delete gClient.mMasterServer;
        gClient.mMasterServer = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        gSettings.mLocalMode = false;
        gSettings.mBenchmark = false;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        gGlobalState.guiManager = nullptr;
        gApplication.mKeyboard = nullptr;
        gApplication.mActive = false;
        gApplication.mDevice = nullptr;
        // The device was created on the window and has to go before the window does.
        mDevice.reset();
        if (mWindow != nullptr)
            DestroyProgramWindow(mWindow);
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
    }

    // Calls the frame function directly and leaves out TickScreens, so a screen requested during a
    // frame stays in gPendingScreen for the test to check.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            gCurrentScreen->mFrame();
    }

    // From the start screen through its button to the list of recordings.
    void OpenList()
    {
        // The first TickScreens makes the start screen current and the second one the list. Each
        // is followed by a frame before its elements are used.
        gPendingScreen = &kStartScreen;
        TickScreens();
        Frames(1);
        Click(StartScreen::GetPlayRecordedButton());
        ASSERT_EQ(gPendingScreen, &kPlayRecordedScreen);
        TickScreens();
        Frames(1);
    }

    // One GUI frame with the left button's state set by hand. The button counts as down only in
    // the frame that presses it, so a click takes two calls: one with press, one with release.
    void PointerFrame(float x, float y, bool press, bool release)
    {
        GUIManager2Input& input = mManager.GetInput();
        input.mPressed[0] = press;
        input.mReleased[0] = release;
        input.mDown[0] = press;
        mManager.SetMousePosition(x, y);
        mManager.UpdateInput();
        mManager.Update(0.05f);
    }

    void Click(GUIElement2* element)
    {
        ASSERT_NE(element, nullptr);
        const Rect rect = element->GetRect();
        // An element without width has not been laid out, and a click at its centre would prove
        // nothing.
        ASSERT_GT(rect.GetWidth(), 0.0f);
        const float x = (rect.left + rect.right) / 2.0f;
        const float y = (rect.top + rect.bottom) / 2.0f;
        PointerFrame(x, y, true, false);
        PointerFrame(x, y, false, true);
    }

    // Two quick clicks on a row of the list.
    void DoubleClickRow(unsigned row)
    {
        GUIListBox* list = PlayRecordedScreen::GetList();
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->GetElementCount());
        const Rect rect = list->GetRect();
        const float x = rect.left + 60.0f;
        // Aims at the middle of the row: with items 20 high, row 1 lies 20 * 1.5 = 30 below the
        // top. This holds for a list that is not scrolled, which the index check below confirms.
        const float y = rect.top + list->GetItemSize() * (float(row) + 0.5f);
        ASSERT_EQ(list->GetElementIndexAt(x, y), int(row));
        // Two clicks are four frames of 0.05 seconds, so about 0.2 seconds of GUI time pass for
        // the pair.
        for (int i = 0; i < 2; ++i)
        {
            PointerFrame(x, y, true, false);
            PointerFrame(x, y, false, true);
        }
    }

    // Press and release both arrive before the first Update, so the frame has to notice a key that
    // is already up again. The second Update moves the keyboard past this key press before the
    // test goes on.
    void PressKey(int key)
    {
        mKeyboard->OnKeyEvent(key, true, false);
        mKeyboard->OnKeyEvent(key, false, false);
        mKeyboard->Update();
        Frames(1);
        mKeyboard->Update();
    }

    fs::path mPrevious;
    std::string mPreviousRoot;
    GUIManager2 mManager;
    std::unique_ptr<Keyboard> mKeyboard;
    // Not owned by a smart pointer: TearDown destroys it explicitly, after the device.
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};
} // namespace

TEST_F(PlayRecordedScreenTest, ListsTheRecordingsNewestFirstAndPlaysTheChosenOne)
{
    OpenList();
    // Other files, folders and hidden names in the folder are not offered.
    EXPECT_EQ(Texts(PlayRecordedScreen::GetList()),
              (std::vector<std::string>{"2026-12-02_001.mlr", "2026-12-01_001.mlr"}));
    ASSERT_NE(PlayRecordedScreen::GetPlayFromInput(), nullptr);
    // The start time field is built with the screen but hidden at first, so a test can reach it
    // without making it visible.
    EXPECT_FALSE(PlayRecordedScreen::GetPlayFromInput()->IsVisible());

    DoubleClickRow(1);
    EXPECT_EQ(gPendingScreen, &kGameScreen);
    EXPECT_EQ(gGlobalState.clientMode, GlobalState::kPlayback);
    ASSERT_NE(gGameRecorder, nullptr);
    EXPECT_EQ(gGameRecorder->mMode, GameRecorder::kPlayback);
    // With the benchmark box unticked, playback runs at once and no benchmark recorder is made.
    EXPECT_FALSE(gGameRecorder->mPaused);
    EXPECT_EQ(gBenchmarkRecorder, nullptr);
    ASSERT_NE(gCamera, nullptr);
    EXPECT_TRUE(gCamera->mPlayback);
}

TEST_F(PlayRecordedScreenTest, BackAndEscapeReturnToTheStartScreen)
{
    OpenList();
    Click(PlayRecordedScreen::GetBackButton());
    EXPECT_EQ(gPendingScreen, &kStartScreen);
    // Carries out the switch that the button only asked for; leaving the list screen clears its
    // list pointer.
    TickScreens();
    EXPECT_EQ(gCurrentScreen, &kStartScreen);
    EXPECT_EQ(PlayRecordedScreen::GetList(), nullptr);

    // Opening the list a second time also shows that the screen can be entered again after it was
    // left.
    OpenList();
    PressKey(kEscape);
    EXPECT_EQ(gPendingScreen, &kStartScreen);
    EXPECT_EQ(gGlobalState.clientMode, GlobalState::kNetworkGame);
    EXPECT_EQ(gGameRecorder, nullptr);
}

TEST_F(PlayRecordedScreenTest, TheBenchmarkBoxAndTheStartTimeShapeThePlayback)
{
    OpenList();
    GUICheckBox* box = PlayRecordedScreen::GetBenchmarkCheckBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsChecked());
    Click(box);
    // The click reaches the global setting at once, before a recording is chosen. TearDown sets it
    // back to false for the next test.
    EXPECT_TRUE(gSettings.mBenchmark);

    // The text has to be in the field before the double click that starts the playback; it becomes
    // the recorder's clock, 12.5.
    PlayRecordedScreen::GetPlayFromInput()->SetText("12.5");
    DoubleClickRow(0);
    EXPECT_EQ(gPendingScreen, &kGameScreen);
    ASSERT_NE(gGameRecorder, nullptr);
    EXPECT_TRUE(gGameRecorder->mPaused);
    EXPECT_FLOAT_EQ(gGameRecorder->mClock, 12.5f);
    EXPECT_NE(gBenchmarkRecorder, nullptr);
}

TEST_F(PlayRecordedScreenTest, ARecordingThatCannotBePlayedEndsOnTheMessageScreen)
{
    // Newest, so listed first: the wrong magic makes it unplayable.
    std::ofstream("recordedGames/2026-12-03_001.mlr", std::ios::binary) << "NOPE and nothing more";
    OpenList();
    ASSERT_EQ(Texts(PlayRecordedScreen::GetList()).front(), "2026-12-03_001.mlr");
    DoubleClickRow(0);
    EXPECT_EQ(gPendingScreen, &kMessageScreen);
    // A failed start leaves no trace of playback: the mode is still the one from SetUp and no
    // recorder remains.
    EXPECT_EQ(gGlobalState.clientMode, GlobalState::kNetworkGame);
    EXPECT_EQ(gGameRecorder, nullptr);
}

// Uses no fixture because the check works on the name alone, so it also runs where no display is
// available.
TEST(PlayRecordedScreenNames, OnlyPlainRecordingNamesAreOffered)
{
    // The extension matches in either case and needs a name before it. Names with a path separator
    // of either kind, a drive colon or a line break are refused, so a listed name stays inside the
    // folder.
    const struct
    {
        const char* mName;
        bool mListed;
    } cases[] = {
        {"2026-12-01_001.mlr", true},
        {"match.MLR", true},
        {"notes.txt", false},
        {"2026-12-01_001.mlr.bak", false},
        {".mlr", false},
        {".hidden.mlr", false},
        {"../settings.mlr", false},
        {"sub/inner.mlr", false},
        {"sub\\inner.mlr", false},
        {"c:game.mlr", false},
        {"line\nbreak.mlr", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayRecordedScreen::IsListableRecordingName(c.mName), c.mListed) << c.mName;
    // Null is checked outside the table, because the loop prints the name when a case fails.
    EXPECT_FALSE(PlayRecordedScreen::IsListableRecordingName(nullptr));
    // 200 letters and the extension make 204 characters, which is too long although each character
    // is allowed. The temporary string lives until the call has returned.
    EXPECT_FALSE(PlayRecordedScreen::IsListableRecordingName((std::string(200, 'a') + ".mlr").c_str()));
}
