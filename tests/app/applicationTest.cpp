/*
 * Checks the application shell from start-up through its message handling and main loop to its
 * exit. The fixture builds a headless shell for each test, with callbacks that count into gCalls
 * and an exit function that records the status and returns. Tests either hand a message straight
 * to WindowProc or post it to the queue, where the next turn's pump finds it. The last test leaves
 * the fixture aside and lets a real process exit.
 */
#include "app/application.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "util/gameClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace
{
// What the callbacks saw, reset for each test. It is global, as is gShell, because the callbacks
// capture nothing.
struct Calls
{
    int activate = 0;
    int deactivate = 0;
    int init = 0;
    int frame = 0;
    int quit = 0;
    // No status the tests expect, so a missing exit cannot pass for status 0.
    int exitStatus = -1;
    int exits = 0;
    bool deviceAtQuit = false;
    bool keyPressedInFrame = false;
    // The frame count never equals -1, so by default no frame asks to quit.
    int quitAfterFrames = -1;
    std::vector<int> characters;
};

Calls gCalls;
Application* gShell = nullptr;

void RecordExit(int status)
{
    gCalls.exitStatus = status;
    ++gCalls.exits;
}

// A shell of its own per test, headless, whose exit returns instead of ending
// the test program.
class ApplicationTest : public testing::Test
{
protected:
    // Each test works in a directory named after itself, so files the shell may write do not meet
    // those of another test. The path is relative, which is why TearDown must return to mPrevious
    // before the next test starts.
    void SetUp() override
    {
        gCalls = Calls();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        mPrevious = std::filesystem::current_path();
        std::filesystem::create_directories("shell_" + name);
        std::filesystem::current_path("shell_" + name);
        mShell = std::make_unique<Application>();
        gShell = mShell.get();
        mShell->mExitProcess = RecordExit;
        mShell->mHeadless = true;
        mShell->mOnActivate = [] { ++gCalls.activate; };
        mShell->mOnDeactivate = [] { ++gCalls.deactivate; };
        mShell->mOnInit = []
        {
            ++gCalls.init;
            gCalls.deviceAtQuit = false;
        };
        mShell->mOnFrame = []
        {
            ++gCalls.frame;
            if (gShell->mKeyboard && gShell->mKeyboard->WasKeyPressed(57))
                gCalls.keyPressedInFrame = true;
            if (gCalls.frame == gCalls.quitAfterFrames)
                gShell->Quit(0);
        };
        mShell->mOnQuit = []
        {
            ++gCalls.quit;
            gCalls.deviceAtQuit = gShell->mDevice != nullptr;
        };
        mShell->mOnChar = [](int c) { gCalls.characters.push_back(c); };
    }
    void TearDown() override
    {
        // Nothing posted by one test may reach the next one's pump.
        WindowMessage message;
        while (PeekWindowMessage(message))
        {
        }
        // gShell is cleared after the shell is destroyed, so a callback run during destruction
        // would still find it.
        mShell.reset();
        gShell = nullptr;
        std::filesystem::current_path(mPrevious);
    }

    // Calls WindowProc directly, so the effect can be checked on return and the queue is not
    // involved.
    void Send(WindowMessageType type, int64_t param = 0, int x = 0, int y = 0)
    {
        WindowMessage message;
        message.mType = type;
        message.mParam = param;
        message.mX = x;
        message.mY = y;
        mShell->WindowProc(message);
    }
    // Leaves the message in the queue, so it takes effect when the shell next pumps; used where
    // the order of messages within a turn matters.
    static void Post(WindowMessageType type, int64_t param = 0)
    {
        WindowMessage message;
        message.mType = type;
        message.mParam = param;
        PostWindowMessage(message);
    }

    std::unique_ptr<Application> mShell;
    std::filesystem::path mPrevious;
};
} // namespace

TEST_F(ApplicationTest, FirstActivationIsSwallowedAndPairsCallOnce)
{
    mShell->mActive = true; // as start-up leaves it
    // The expected numbers are running totals, not counts per step: Minimize raises the
    // deactivations from 1 to 2, and the Activate 0 after it leaves them at 2 because the shell is
    // inactive already.
    struct Step
    {
        WindowMessageType type;
        int64_t param;
        int activates;
        int deactivates;
    } steps[] = {
        {WindowMessageType::Activate, 1, 0, 0}, // the window was just created
        {WindowMessageType::Activate, 0, 0, 1},
        {WindowMessageType::Activate, 1, 1, 1},
        {WindowMessageType::Activate, 2, 1, 1}, // already active
        {WindowMessageType::Activate, 3, 1, 1}, // not an activation value
        {WindowMessageType::SysCommand, SystemCommand::Minimize, 1, 2},
        {WindowMessageType::Activate, 0, 1, 2}, // already inactive
        {WindowMessageType::SysCommand, SystemCommand::Restore, 2, 2},
        {WindowMessageType::SysCommand, SystemCommand::Maximize, 2, 2},
        {WindowMessageType::Activate, 0, 2, 3},
        {WindowMessageType::Activate, 2, 3, 3}, // activated by a click
    };
    int index = 0;
    for (const Step& step : steps)
    {
        Send(step.type, step.param);
        EXPECT_EQ(gCalls.activate, step.activates) << "step " << index;
        EXPECT_EQ(gCalls.deactivate, step.deactivates) << "step " << index;
        ++index;
    }
}

TEST_F(ApplicationTest, OnlyCharactersBelow256ReachOnChar)
{
    // Values out of range must be dropped, not cut to a byte: 256 and 0x1F600 would otherwise
    // arrive as 0, and 0x20AC as 172. 0 and 255 are the two ends that still pass, and -1 checks
    // the lower one.
    for (int64_t c : {int64_t(65), int64_t(0), int64_t(255), int64_t(256), int64_t(0x20AC), int64_t(-1),
                      int64_t(0x1F600), int64_t(13)})
        Send(WindowMessageType::Char, c);
    EXPECT_EQ(gCalls.characters, (std::vector<int>{65, 0, 255, 13}));
    mShell->mOnChar = nullptr;
    Send(WindowMessageType::Char, 66); // no callback: nothing happens
}

TEST_F(ApplicationTest, MessageAnswersAndStoredPositions)
{
    WindowMessage message;
    message.mType = WindowMessageType::MouseMove;
    message.mX = -3;
    message.mY = 700;
    // Coordinates left of or above the origin must keep their sign, hence the negative values here
    // and in the move below.
    EXPECT_EQ(mShell->WindowProc(message), 1);
    EXPECT_EQ(mShell->mMouseX, -3);
    EXPECT_EQ(mShell->mMouseY, 700);
    message.mType = WindowMessageType::Move;
    message.mX = 40;
    message.mY = -20;
    mShell->WindowProc(message);
    EXPECT_EQ(mShell->mWindowX, 40);
    EXPECT_EQ(mShell->mWindowY, -20);
    // Starts from a fresh message so the coordinates above do not carry over.
    message = WindowMessage();
    message.mType = WindowMessageType::SysCommand;
    message.mParam = SystemCommand::KeyMenu;
    EXPECT_EQ(mShell->WindowProc(message), 1);
    message.mType = WindowMessageType::SetCursor;
    EXPECT_EQ(mShell->WindowProc(message), 1);

    // Destroying the window asks the loop to end.
    message.mType = WindowMessageType::Destroy;
    EXPECT_EQ(mShell->WindowProc(message), 0);
    // True means that the loop should end: the quit asked for by Destroy has reached the queue.
    EXPECT_TRUE(mShell->PumpMessages());
}

TEST_F(ApplicationTest, FramesPerSecondAveragesThirtyFrames)
{
    const double frequency = 60000.0; // 1000 ticks are 1/60 s
    mShell->ResetFrameTiming(5000, frequency);
    mShell->UpdateFrameTiming(6000);
    EXPECT_NEAR(mShell->mLastFrameTime, 1.0f / 60.0f, 1e-6);
    // The sum over the ring is divided by 30 even when few slots are filled: one frame of 1/60 s
    // gives 30 / (1/60) = 1800.
    EXPECT_NEAR(mShell->mFramesPerSecond, 1800.0f, 0.1f); // 29 slots still empty
    // Frames 2 to 30 fill the remaining slots, the last at tick 35000. The sum is then 30/60 = 0.5
    // s, and 30 / 0.5 = 60.
    for (int frame = 2; frame <= 30; ++frame)
        mShell->UpdateFrameTiming(5000 + 1000 * frame);
    EXPECT_NEAR(mShell->mFramesPerSecond, 60.0f, 0.01f);
    // After 30 entries the index has wrapped, so the next frame overwrites the oldest.
    EXPECT_EQ(mShell->mFrameTimeIndex, 0);
    // The ring drops the oldest frame: one frame of 1/30 s among 29 of 1/60 s.
    mShell->UpdateFrameTiming(5000 + 1000 * 30 + 2000);
    // The sum is 29/60 + 2/60 = 31/60 s, so the rate falls to 1800 / 31, about 58.06.
    EXPECT_NEAR(mShell->mFramesPerSecond, 1.0f / ((29.0f / 60.0f + 1.0f / 30.0f) / 30.0f), 0.01f);
    EXPECT_NEAR(mShell->mLastFrameTime, 1.0f / 30.0f, 1e-6);
}

TEST_F(ApplicationTest, StartUpMakesWindowDeviceAndAskedDevicesBeforeOnInit)
{
    mShell->mClientWidth = 1024;
    mShell->mClientHeight = 768;
    mShell->mCreateMouse = true;
    mShell->mCreateKeyboard = true;
    // Replaces the fixture's callback, so it has to count the call itself.
    mShell->mOnInit = []
    {
        ++gCalls.init;
        // Everything exists by the time the client starts up.
        EXPECT_NE(gShell->mDevice, nullptr);
        EXPECT_NE(gShell->mMouse, nullptr);
        EXPECT_NE(gShell->mKeyboard, nullptr);
    };
    mShell->StartUp();
    EXPECT_EQ(gCalls.init, 1);
    ASSERT_NE(mShell->mWindow, nullptr);
    EXPECT_TRUE(IsHeadlessWindow(mShell->mWindow));
    unsigned width = 0, height = 0;
    GetWindowClientSize(mShell->mWindow, width, height);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 768u);
    ASSERT_NE(mShell->mDevice, nullptr);
    EXPECT_TRUE(mShell->mDevice->IsNullDevice());
    EXPECT_EQ(mShell->mDevice->GetRenderSettings().mWidth, 1024.0f);
    EXPECT_EQ(mShell->mDevice->GetRenderSettings().mHeight, 768.0f);
    // The joystick was not asked for, so none is made, unlike the mouse and the keyboard.
    EXPECT_EQ(mShell->mJoystick, nullptr);
    EXPECT_TRUE(mShell->mActive);

    // The fixed frame allowance of SetSize.
    mShell->SetSize(1024, 768);
    GetWindowClientSize(mShell->mWindow, width, height);
    // The window grows by 6 and 25 over what was asked, 1024 + 6 and 768 + 25, while mClientWidth
    // keeps the asked 1024.
    EXPECT_EQ(width, 1030u);
    EXPECT_EQ(height, 793u);
    EXPECT_EQ(mShell->mClientWidth, 1024u);
}

TEST_F(ApplicationTest, QuitMessageEndsThroughOnQuitWithStatusZero)
{
    mShell->mCreateKeyboard = true;
    mShell->mCreateMouse = true;
    mShell->StartUp();
    // An ordinary turn first, so that the frame count of 1 below shows that the quitting turn
    // added none.
    ASSERT_TRUE(mShell->RunTurn());
    EXPECT_EQ(gCalls.frame, 1);

    // Messages before the quit are still handled; the frame is not run.
    Post(WindowMessageType::Char, 'q');
    Post(WindowMessageType::Quit);
    EXPECT_FALSE(mShell->RunTurn());
    EXPECT_EQ(gCalls.characters, std::vector<int>{'q'});
    EXPECT_EQ(gCalls.frame, 1);
    EXPECT_EQ(gCalls.quit, 1);
    EXPECT_TRUE(gCalls.deviceAtQuit); // OnQuit runs before the device goes
    EXPECT_EQ(gCalls.exits, 1);
    EXPECT_EQ(gCalls.exitStatus, 0);
    EXPECT_EQ(mShell->mDevice, nullptr);
    EXPECT_EQ(mShell->mKeyboard, nullptr);
    EXPECT_EQ(mShell->mMouse, nullptr);
    EXPECT_EQ(mShell->mInputManager, nullptr);
    EXPECT_EQ(mShell->mWindow, nullptr);
    // The deactivation that tearing the window down causes calls nothing.
    Send(WindowMessageType::Activate, 0);
    EXPECT_EQ(gCalls.deactivate, 0);
    // A shell that has quit goes on answering false, so a caller's loop cannot start again.
    EXPECT_FALSE(mShell->RunTurn());
}

TEST_F(ApplicationTest, RunLoopsUntilTheClientQuits)
{
    mShell->mCreateKeyboard = true;
    // The fixture's frame callback calls Quit on the fifth frame. Since the recorded exit returns,
    // Run has to leave its loop by itself for this test to finish.
    gCalls.quitAfterFrames = 5;
    mShell->mOnInit = []
    {
        // A key that went down before the first turn is this turn's press:
        // the keyboard is updated before the frame callback.
        Keyboard::GetActive()->OnKeyEvent(57, true, false);
    };
    mShell->Run();
    EXPECT_EQ(gCalls.frame, 5);
    EXPECT_TRUE(gCalls.keyPressedInFrame);
    EXPECT_EQ(gCalls.quit, 1);
    EXPECT_EQ(gCalls.exitStatus, 0);
}

// How long a turn of the main loop lasts at least while time is real: a
// frame at 60 a second where nothing else paces the loop, a twentieth of a
// second while nothing is drawn, and no wait where the present waits for
// the display, a benchmark wants every frame or a test owns the clock.
TEST_F(ApplicationTest, TurnsArePacedWhereNothingElsePacesThem)
{
    struct Case
    {
        const char* mName;
        bool mHeadless;
        bool mActive;
        bool mVSync;
        bool mUnpaced;
        bool mOwnedClock;
        double mSeconds;
    };
    const Case cases[] = {
        {"no display", true, true, false, false, false, Application::kHeadlessFrameSeconds},
        {"no display, a test's clock", true, true, false, false, true, 0.0},
        {"no display, a benchmark", true, true, false, true, false, 0.0},
        {"v-sync off", false, true, false, false, false, Application::kFrameSeconds},
        {"v-sync on", false, true, true, false, false, 0.0},
        {"inactive", false, false, true, false, false, Application::kInactiveFrameSeconds},
        {"v-sync off, a benchmark", false, true, false, true, false, 0.0},
        {"v-sync off, a test's clock", false, true, false, false, true, 0.0},
        {"inactive, a test's clock", false, false, false, false, true, 0.0},
    };
    const bool display = WindowSystemAvailable();
    for (const Case& c : cases)
    {
        // Rows that need a real window are skipped where there is no window system; the headless
        // rows run everywhere.
        if (!c.mHeadless && !display)
            continue;
        Application shell;
        // These shells do not come from the fixture, so the exit has to be replaced here too, or
        // the Quit below would end the test program.
        shell.mExitProcess = RecordExit;
        shell.mHeadless = c.mHeadless;
        shell.StartUp();
        ASSERT_NE(shell.mDevice, nullptr) << c.mName;
        // Set after StartUp, which makes the device and leaves the shell active; set earlier,
        // mActive would be overwritten.
        shell.mDevice->GetRenderSettings().mVSync = c.mVSync;
        shell.mActive = c.mActive;
        shell.mUnpaced = c.mUnpaced;
        // Optional, so that the clock exists just for the rows that ask for it and is gone again
        // before Quit.
        std::optional<GameClock> clock;
        if (c.mOwnedClock)
            clock.emplace();
        EXPECT_EQ(shell.GetMinimumTurnSeconds(), c.mSeconds) << c.mName;
        clock.reset();
        shell.Quit(0);
    }
}

TEST(ApplicationExit, QuitMessageEndsTheProcessWithStatusZero)
{
    // The block runs in a child process, so the changed directory and the posted message stay out
    // of the other tests. mExitProcess is left as it is: Run must end the process with status 0
    // after mOnQuit has written its text. Should Run return, abort makes the exit status wrong and
    // the test fails.
    EXPECT_EXIT(
        {
            std::filesystem::create_directories("shell_exit");
            std::filesystem::current_path("shell_exit");
            Application shell;
            shell.mHeadless = true;
            shell.mOnQuit = [] { fputs("quitting\n", stderr); };
            WindowMessage quit;
            quit.mType = WindowMessageType::Quit;
            PostWindowMessage(quit);
            shell.Run();
            fputs("Run returned\n", stderr);
            std::abort();
        },
        testing::ExitedWithCode(0), "quitting");
}
