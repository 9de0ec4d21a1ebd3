/*
 * Drives the screen switching of TickScreens with records whose callbacks append a word to one
 * trace string, so a string comparison checks both which callbacks ran and in what order. A test
 * sets a pending screen or a restart request, ticks, and compares the trace, the screen pointers
 * and the exit status. Later tests start real threads to check how a restart waits for hosted
 * servers, then turn to volume and chat input. The state is program-wide: the fixture resets the
 * trace, the screen pointers, the restart flag and the exit recorder, while a test prepares the
 * settings, player or chat line itself.
 */
#include "client/screen.h"
#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/frontEndHooks.h"
#include "platform/system/time.h"
#include "server/registeredServer.h"
#include "util/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
std::string gTrace;
// Both requests are one-shot: the callback copies the pointer to gPendingScreen and clears it, so
// a screen that is ticked again does not ask twice. The fixture does not reset them, so a test
// that sets one must tick until it is consumed.
const Screen* gAskFromFrame = nullptr;
const Screen* gAskFromEnter = nullptr;
// -1 means that no exit was asked for, which keeps it apart from the status 0 of a normal quit.
int gExitStatus = -1;

extern const Screen kFirst;
extern const Screen kSecond;
// By position the callbacks are enter, frame and leave; the last two are null in all records here.
const Screen kFirst = {
    [] { gTrace += "enter1 "; },
    []
    {
        gTrace += "frame1 ";
        if (gAskFromFrame)
        {
            gPendingScreen = gAskFromFrame;
            gAskFromFrame = nullptr;
        }
    },
    [] { gTrace += "leave1 "; },
    nullptr,
    nullptr,
};
const Screen kSecond = {
    []
    {
        gTrace += "enter2 ";
        if (gAskFromEnter)
        {
            // Enter runs in the middle of a switch, so the switch must clear gPendingScreen before
            // it calls Enter; clearing it afterwards would lose this request.
            gPendingScreen = gAskFromEnter;
            gAskFromEnter = nullptr;
        }
    },
    [] { gTrace += "frame2 "; },
    nullptr, // a screen without Leave
    nullptr,
    nullptr,
};
// The running game's record has only Frame and Leave.
const Screen kFrameOnly = {nullptr, [] { gTrace += "frame3 "; }, [] { gTrace += "leave3 "; }, nullptr, nullptr};

class Screens : public testing::Test
{
protected:
    void SetUp() override
    {
        gTrace.clear();
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        gRestartRequested = false;
        gExitStatus = -1;
        // The real exit would end the test program. This replacement returns, so the code behind a
        // quit goes on running in these tests.
        gApplication.mExitProcess = [](int status) { gExitStatus = status; };
    }
    void TearDown() override
    {
        gApplication.mExitProcess = exit;
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        gRestartRequested = false;
    }
};
} // namespace

TEST_F(Screens, SwitchHappensAtTheStartOfTheNextFrame)
{
    TickScreens(); // nothing current, nothing pending
    EXPECT_EQ(gTrace, "");

    gPendingScreen = &kFirst;
    TickScreens();
    EXPECT_EQ(gTrace, "enter1 frame1 ");
    EXPECT_EQ(gCurrentScreen, &kFirst);
    EXPECT_EQ(gPendingScreen, nullptr);

    // Asked for during a frame: that frame ends, the next one switches.
    gTrace.clear();
    gAskFromFrame = &kSecond;
    TickScreens();
    EXPECT_EQ(gTrace, "frame1 ");
    TickScreens();
    // The trace was not cleared since the tick before, so its frame1 is still in front. The
    // switching tick adds leave1, enter2 and frame2, and no second frame1.
    EXPECT_EQ(gTrace, "frame1 leave1 enter2 frame2 ");

    gTrace.clear();
    gPendingScreen = &kFrameOnly;
    // kSecond has no Leave and kFrameOnly no Enter, so the switch itself adds nothing to the trace
    // and two ticks give two frames.
    TickScreens();
    TickScreens();
    EXPECT_EQ(gTrace, "frame3 frame3 ");
    gPendingScreen = &kFirst;
    gTrace.clear();
    TickScreens();
    EXPECT_EQ(gTrace, "leave3 enter1 frame1 ");
}

TEST_F(Screens, RequestFromEnterIsKept)
{
    gPendingScreen = &kSecond;
    gAskFromEnter = &kFirst;
    TickScreens();
    EXPECT_EQ(gTrace, "enter2 frame2 ");
    EXPECT_EQ(gPendingScreen, &kFirst);
    TickScreens();
    EXPECT_EQ(gTrace, "enter2 frame2 enter1 frame1 ");
}

TEST_F(Screens, RequestQuitEndsWithStatusZero)
{
    gApplication.mOnQuit = [] { gTrace += "quit "; };
    RequestQuit();
    // The fixture does not reset this hook, so it is cleared here.
    gApplication.mOnQuit = nullptr;
    EXPECT_EQ(gTrace, "quit ");
    EXPECT_EQ(gExitStatus, 0);
}

TEST_F(Screens, RestartWithoutHostedServersQuitsBeforeAnyScreen)
{
    // A screen is pending on purpose: the restart comes before the switch, so kFirst is neither
    // entered nor made current.
    gPendingScreen = &kFirst;
    gRestartRequested = true;
    TickScreens();
    EXPECT_EQ(gExitStatus, 0);
    EXPECT_EQ(gTrace, "");
    EXPECT_EQ(gCurrentScreen, nullptr);
}

namespace
{
// A hosted server whose thread ends only when the test lets it, whatever
// its running flag says: a server stuck on its network.
std::atomic<bool> gLetStuckServerEnd{false};

// The caller owns the result and gives it back through StopHostedServers, which frees the servers
// whose thread has ended. A stuck server ignores its control and watches the test's flag; the
// other kind ends once IsRunning turns false.
RegisteredServer* StartFakeServer(bool stuck)
{
    RegisteredServer* server = new RegisteredServer();
    server->mThread = new Thread(server);
    if (stuck)
    {
        server->mThread->Start(
            [](ThreadControl*)
            {
                while (!gLetStuckServerEnd.load())
                    SleepMs(1);
                return 0u;
            });
    }
    else
    {
        server->mThread->Start(
            [](ThreadControl* control)
            {
                while (control->IsRunning())
                    SleepMs(1);
                return 0u;
            });
    }
    return server;
}
} // namespace

TEST_F(Screens, RestartWaitsForTheHostedServersToEnd)
{
    // Cleared before the thread starts, because a flag left true by another test would let the
    // thread end at once.
    gLetStuckServerEnd = false;
    gClient.mPlayer = new SessionAccount();
    gClient.mPlayer->mHostedServers.push_back(StartFakeServer(true));
    gPendingScreen = &kFirst;
    gRestartRequested = true;
    // While the thread runs the restart is held back, but the tick still does its normal work, the
    // switch to kFirst included.
    TickScreens();
    EXPECT_EQ(gExitStatus, -1) << "a server thread still runs";
    EXPECT_EQ(gTrace, "enter1 frame1 ");

    gLetStuckServerEnd = true;
    // The thread may be asleep when the flag changes, so the test waits for the thread itself; a
    // tick right after the store could still find it running.
    while (gClient.mPlayer->mHostedServers[0]->IsThreadRunning())
        SleepMs(1);
    TickScreens();
    EXPECT_EQ(gExitStatus, 0);
    // No second frame1: the tick that quits does not run the current screen.
    EXPECT_EQ(gTrace, "enter1 frame1 ");
    EXPECT_TRUE(StopHostedServers(gClient.mPlayer->mHostedServers, 1.0));
    delete gClient.mPlayer;
    gClient.mPlayer = nullptr;
}

TEST_F(Screens, StoppingHostedServersHasACapAndFreesThoseThatEnded)
{
    gLetStuckServerEnd = false;
    // The stuck server stands between two that end, so removal has to work on both sides of the
    // entry that stays.
    std::vector<RegisteredServer*> servers = {StartFakeServer(false), StartFakeServer(true), StartFakeServer(false)};
    RegisteredServer* stuck = servers[1];
    // The short limit runs out on the stuck server. The call then returns false and keeps that
    // pointer in the list, so a later call can try again.
    EXPECT_FALSE(StopHostedServers(servers, 0.05));
    ASSERT_EQ(servers.size(), 1u) << "the ones that ended are freed";
    EXPECT_EQ(servers[0], stuck);

    gLetStuckServerEnd = true;
    EXPECT_TRUE(StopHostedServers(servers, 5.0));
    EXPECT_TRUE(servers.empty());
}

TEST_F(Screens, ActivationRestoresTheVolumeOnceAndTheChatLineTakesCharacters)
{
    // Deactivating swaps 0.8 for the blur volume 0.2 and remembers 0.8 for one activation. The 0.5
    // set later must survive a second activation that has no deactivation before it.
    gSettings.mMasterVolume = 0.8f;
    gSettings.mBlurVolume = 0.2f;
    OnAppDeactivate();
    EXPECT_FLOAT_EQ(gSettings.mMasterVolume, 0.2f);
    OnAppActivate();
    EXPECT_FLOAT_EQ(gSettings.mMasterVolume, 0.8f);
    gSettings.mMasterVolume = 0.5f;
    OnAppActivate();
    EXPECT_FLOAT_EQ(gSettings.mMasterVolume, 0.5f) << "restored once only";

    // The blur volume works as an upper limit: the lower of 0.5 and 0.9 is 0.5, so nothing
    // changes.
    gSettings.mBlurVolume = 0.9f;
    OnAppDeactivate();
    EXPECT_FLOAT_EQ(gSettings.mMasterVolume, 0.5f) << "a louder blur volume keeps the volume";
    OnAppActivate();

    gChatInputLine = ChatInputLine();
    OnAppChar('a');
    EXPECT_EQ(gChatInputLine.mText, "") << "closed";
    gChatInputLine.mOpen = true;
    OnAppChar(8);
    EXPECT_EQ(gChatInputLine.mText, "") << "backspace in an empty line";
    // Tab (9) and return (13) add no text, and backspace (8) takes the exclamation mark away
    // again, which leaves hi.
    for (int c : {int('h'), int('i'), 9, 13, int('!'), 8})
        OnAppChar(c);
    EXPECT_EQ(gChatInputLine.mText, "hi");
    // A key typed to bind it in the settings window is no letter of the line.
    const FrontEndHooks saved = gFrontEndHooks;
    gFrontEndHooks.mSettingsBindingKey = [] { return true; };
    OnAppChar('w');
    EXPECT_EQ(gChatInputLine.mText, "hi");
    gFrontEndHooks = saved;
    for (size_t i = 0; i < kMaxChatInputLength + 10; ++i)
        OnAppChar('x');
    EXPECT_EQ(gChatInputLine.mText.size(), kMaxChatInputLength);
    gChatInputLine = ChatInputLine();
}
