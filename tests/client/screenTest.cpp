#include "client/screen.h"
#include "app/application.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string gTrace;
const Screen* gAskFromFrame = nullptr;
const Screen* gAskFromEnter = nullptr;
int gExitStatus = -1;

extern const Screen kFirst;
extern const Screen kSecond;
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
    EXPECT_EQ(gTrace, "frame1 leave1 enter2 frame2 ");

    gTrace.clear();
    gPendingScreen = &kFrameOnly;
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
    gApplication.mOnQuit = nullptr;
    EXPECT_EQ(gTrace, "quit ");
    EXPECT_EQ(gExitStatus, 0);
}

TEST_F(Screens, RestartWithoutHostedServersQuitsBeforeAnyScreen)
{
    gPendingScreen = &kFirst;
    gRestartRequested = true;
    TickScreens();
    EXPECT_EQ(gExitStatus, 0);
    EXPECT_EQ(gTrace, "");
    EXPECT_EQ(gCurrentScreen, nullptr);
}
