/*
 * Drives the create-account form without a window: inputs are set or typed, frames are run by
 * hand, and the shown error, focused input and pending screen are read back. The fixture points
 * the program's globals at its own manager and keyboard before entering the screen, and clears
 * them after leaving it. The last test plays a whole exchange with a local HTTP responder:
 * submitting sends the account request, its success leads to a login request, and that reply fills
 * the player account and sets the next screen.
 */
#include "frontend/createAccountScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/playerAccount.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/screen.h"
#include "masterserver/masterServerCommunicator.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/system/time.h"
#include "support/httpResponder.h"
#include "support/scratchGameFolder.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const Screen kStandInStartScreen = {nullptr, nullptr, nullptr, nullptr, nullptr};
const Screen kStandInLoginScreen = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Key codes for OnKeyEvent, not characters: the character Tab types is 9 and is entered
// separately.
constexpr int kTab = 15;
constexpr int kLeftShift = 42;

class CreateAccountScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MakeScratchGameFolder("system");
        gGlobalState.guiManager = &mManager;
        gApplication.mKeyboard = &mKeyboard;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        gStartScreen = &kStandInStartScreen;
        gLoginScreen = &kStandInLoginScreen;
        // A screen left pending here would end FramesUntilSettled before its first frame.
        gPendingScreen = nullptr;
        // Entering comes last, so whatever the screen reads from the globals above is already the
        // fixture's.
        CreateAccountScreen::Enter();
    }
    void TearDown() override
    {
        CreateAccountScreen::Leave();
        gFrontEndBackground.Unload();
        // The fixture owns what a test puts here with new. Deleting null does nothing, so tests
        // that set no master server need no special case.
        delete gClient.mMasterServer;
        gClient.mMasterServer = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        delete gPlayerAccount;
        gPlayerAccount = nullptr;
        gApplication.mKeyboard = nullptr;
        gPendingScreen = nullptr;
        gStartScreen = nullptr;
        gLoginScreen = nullptr;
        // The manager and keyboard are members that die with the fixture, so no global may still
        // point at them afterwards.
        gGlobalState.guiManager = nullptr;
    }
    // Presses and releases a key, then runs one frame. The release arrives before Update, so the
    // press must still count in that frame, while Shift is let go only after the frame, so the
    // screen sees it held.
    void PressKey(int key, bool withShift = false)
    {
        if (withShift)
            mKeyboard.OnKeyEvent(kLeftShift, true, false);
        mKeyboard.OnKeyEvent(key, true, false);
        // The window types Tab as a character too.
        if (key == kTab)
            mManager.GetInput().AddEnteredCharacter(9);
        mKeyboard.OnKeyEvent(key, false, false);
        mKeyboard.Update();
        CreateAccountScreen::Frame();
        if (withShift)
            mKeyboard.OnKeyEvent(kLeftShift, false, false);
        mKeyboard.Update();
    }
    // Frames until the master server's replies have been handled (bounded).
    void FramesUntilSettled()
    {
        // Sleeps for at most 500 x 10 ms, five seconds. Running out is no failure in itself; the
        // caller's checks report it. A pending screen or an error already present means that no
        // frame runs at all.
        for (int i = 0;
             i < 500 && gPendingScreen == nullptr && std::string(CreateAccountScreen::GetShownError()).empty(); ++i)
        {
            CreateAccountScreen::Frame();
            SleepMs(10);
        }
    }

    GUIManager2 mManager;
    Keyboard mKeyboard;
};
} // namespace

TEST_F(CreateAccountScreenTest, TheFormIsCheckedInOrderBeforeAnythingIsSent)
{
    struct Case
    {
        const char *mUser, *mNick, *mPassword, *mConfirmation;
        const char* mError;
        int mFocus;
    };
    // Some rows break two rules and so pin the order: an empty password against "secret" also
    // fails to match, yet passwordRequired must win. "abcde" is one character short of the
    // minimum.
    const Case cases[] = {
        {"", "n", "secret", "secret", "createAccount.usernameRequired", 0},
        {"u", "", "secret", "secret", "createAccount.nicknameRequired", 1},
        {"u", "n", "", "secret", "createAccount.passwordRequired", 2},
        {"u", "n", "secret", "", "createAccount.confirmPasswordRequired", 3},
        {"u", "n", "abcde", "abcde", "createAccount.passwordLength", 2},
        // Letter case counts.
        {"u", "n", "Secret", "secret", "createAccount.passwordNoMatch", 3},
    };
    for (const Case& c : cases)
    {
        // Dismisses the previous row's error, so the text read below belongs to this row.
        CreateAccountScreen::OnErrorOk();
        CreateAccountScreen::SetInputs(c.mUser, c.mNick, c.mPassword, c.mConfirmation);
        CreateAccountScreen::Submit();
        EXPECT_STREQ(CreateAccountScreen::GetShownError(), Language::Translate(c.mError)) << c.mError;
        EXPECT_EQ(CreateAccountScreen::GetFocusedInput(), c.mFocus) << c.mError;
    }
    // Nothing reached the (missing) master server, and no account was made.
    EXPECT_EQ(gPlayerAccount, nullptr);
}

// The inputs are numbered 0 to 3. Shift+Tab from 0 wraps to 3, Tab from 3 wraps to 0, and the next
// Tab goes on to 1.
TEST_F(CreateAccountScreenTest, TabWalksTheInputsRoundBothWays)
{
    EXPECT_EQ(CreateAccountScreen::GetFocusedInput(), 0);
    PressKey(kTab, true);
    EXPECT_EQ(CreateAccountScreen::GetFocusedInput(), 3);
    PressKey(kTab);
    EXPECT_EQ(CreateAccountScreen::GetFocusedInput(), 0);
    PressKey(kTab);
    EXPECT_EQ(CreateAccountScreen::GetFocusedInput(), 1);
}

// Typing runs ahead of the frames: a name, Tab and the next field's first
// letters can all arrive in one frame, and each goes where it was typed.
TEST_F(CreateAccountScreenTest, WhatIsTypedAfterTabInTheSameFrameGoesToTheNextInput)
{
    for (char c : std::string("Auditor"))
        mManager.GetInput().AddEnteredCharacter(static_cast<unsigned char>(c));
    mKeyboard.OnKeyEvent(kTab, true, false);
    // In the order of entry the 9 stands between the two words and marks where the input changes.
    mManager.GetInput().AddEnteredCharacter(9);
    mKeyboard.OnKeyEvent(kTab, false, false);
    for (char c : std::string("abcde"))
        mManager.GetInput().AddEnteredCharacter(static_cast<unsigned char>(c));
    mKeyboard.Update();
    CreateAccountScreen::Frame();
    EXPECT_STREQ(CreateAccountScreen::GetInputText(0), "Auditor");
    EXPECT_STREQ(CreateAccountScreen::GetInputText(1), "abcde");
    // Tab arrived both as a key and as a character, yet may move the focus only once: 1, not 2.
    EXPECT_EQ(CreateAccountScreen::GetFocusedInput(), 1);
}

TEST_F(CreateAccountScreenTest, ACreatedAccountLogsInAndARefusalShowsItsText)
{
    // Captured by reference, so changing it later changes the answers of the responder already
    // running.
    bool refuse = false;
    HttpResponder responder(
        [&refuse](const std::string& query)
        {
            if (refuse)
                return HttpResponder::Reply{"<error>That name is taken</error>"};
            if (query.find("command=createAccount") != std::string::npos)
                return HttpResponder::Reply{"<success />"};
            return HttpResponder::Reply{"<success><sessionKey>k</sessionKey><playerId>9</playerId>"
                                        "<numberOfCharacterSlots>3</numberOfCharacterSlots></success>"};
        });
    // Handed to gClient below and deleted by TearDown.
    MasterServerCommunicator* master = new MasterServerCommunicator();
    master->SetAddress("127.0.0.1", "/", responder.GetPort());
    gClient.mMasterServer = master;

    // Exactly six characters is long enough.
    CreateAccountScreen::SetInputs("Wren Smith", "Wren", "p&ss 1", "p&ss 1");
    CreateAccountScreen::SetNewsletter(false);
    CreateAccountScreen::Submit();
    FramesUntilSettled();
    // Stops the test here on failure, since the account is dereferenced below; the message then
    // carries the error the form showed.
    ASSERT_EQ(gPendingScreen, &kStandInStartScreen) << CreateAccountScreen::GetShownError();
    ASSERT_NE(gPlayerAccount, nullptr);
    EXPECT_EQ(gPlayerAccount->mUsername, "Wren Smith");
    EXPECT_EQ(gPlayerAccount->mPlayerId, 9u);
    EXPECT_EQ(gPlayerAccount->mNumberOfCharacterSlots, 3);
    const std::vector<std::string> queries = responder.GetQueries();
    ASSERT_EQ(queries.size(), 2u);
    // A bare & would end the password parameter early, so "p&ss 1" must travel as p%26ss%201.
    EXPECT_NE(queries[0].find("command=createAccount&username=Wren%20Smith&nickname=Wren&password=p%26ss%201"
                              "&newsletter=false"),
              std::string::npos)
        << queries[0];
    EXPECT_NE(queries[1].find("command=playerLogin&username=Wren%20Smith&password=p%26ss%201"), std::string::npos)
        << queries[1];

    refuse = true;
    // Without this the start screen from the first submit would still be pending, and the wait
    // would return before the refusal was handled. The inputs keep their earlier values.
    gPendingScreen = nullptr;
    CreateAccountScreen::Submit();
    FramesUntilSettled();
    EXPECT_EQ(gPendingScreen, nullptr);
    EXPECT_STREQ(CreateAccountScreen::GetShownError(), "That name is taken");
}
