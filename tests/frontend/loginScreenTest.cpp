/*
 * Runs the login screen through its static functions, against either the in-process offline master
 * server or a communicator pointed at a small HTTP responder on this machine. A test enters the
 * screen, supplies a name and password, then runs frames until gPendingScreen names the next
 * screen or an error text appears. The outcome is read from gPlayerAccount, gClient.mPlayer and
 * the queries the responder recorded. All of these but the queries are process-wide, so the
 * fixture sets what the screen needs before a test and clears it afterwards.
 */
#include "frontend/loginScreen.h"
#include "frontend/createAccountScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/playerAccount.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/screen.h"
#include "masterserver/localMasterServerConnection.h"
#include "masterserver/masterServerCommunicator.h"
#include "platform/gui/guiManager2.h"
#include "platform/system/time.h"
#include "support/hangGuard.h"
#include "support/httpResponder.h"
#include "support/scratchGameFolder.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Only the address counts: a finished login puts it into gPendingScreen and the tests compare it.
// Nothing here ticks the screens, so the null entries are not called.
const Screen kStandInStartScreen = {nullptr, nullptr, nullptr, nullptr, nullptr};

class LoginScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = MakeScratchGameFolder("localCharacters");
        // The manager is a member, so each test gets a new one. TearDown has to clear this pointer
        // before the fixture, and the manager with it, is destroyed.
        gGlobalState.guiManager = &mManager;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        gStartScreen = &kStandInStartScreen;
        gPendingScreen = nullptr;
        // The offline login takes its user name from this setting, which is why that test expects
        // "Tester" without typing anything.
        Settings::SetText(gSettings.mPlayerName, "Tester");
    }
    // Leaves the screen and unloads the backdrop while the GUI manager is still set, and clears
    // that pointer last. The master server, player and account are owned through raw globals, so
    // they are deleted and nulled here; a test that never logged in has null ones, which delete
    // ignores.
    void TearDown() override
    {
        LoginScreen::Leave();
        gFrontEndBackground.Unload();
        delete gClient.mMasterServer;
        gClient.mMasterServer = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        delete gPlayerAccount;
        gPlayerAccount = nullptr;
        gSettings.mLocalMode = false;
        gPendingScreen = nullptr;
        gStartScreen = nullptr;
        gGlobalState.guiManager = nullptr;
    }
    // Runs frames until the master server has answered; the answer comes
    // in real time, and the bound only guards against a hang.
    void FramesUntilAnswered()
    {
        // A success shows as a pending screen and a refusal as an error text, so either one ends
        // the wait. A test that logs in a second time must null gPendingScreen first, or this
        // returns before the new answer has come.
        UntilWithinHangGuard([]
                             { return gPendingScreen != nullptr || !std::string(LoginScreen::GetErrorText()).empty(); },
                             []
                             {
                                 LoginScreen::Frame();
                                 SleepMs(10);
                             });
    }
    std::filesystem::path mFolder;
    GUIManager2 mManager;
};
} // namespace

TEST_F(LoginScreenTest, OfflineLogsInByItselfWithTheLocalCharacters)
{
    // The account is expected to list the characters in the order of the file names: a.xml gives
    // Wren at index 0, b.xml gives Oswin at index 1.
    std::ofstream(mFolder / "localCharacters" / "a.xml") << "<character name=\"Wren\" className=\"Templar\" />";
    std::ofstream(mFolder / "localCharacters" / "b.xml") << "<character name=\"Oswin\" className=\"Reaver\" />";
    gSettings.mLocalMode = true;
    gClient.mMasterServer = new LocalMasterServerConnection();
    // The offline emulation reads the characters from the game folder.
    LoginScreen::Enter();
    // One frame is enough here, with no waiting, because the offline answer does not travel over a
    // connection.
    LoginScreen::Frame();
    ASSERT_EQ(gPendingScreen, &kStandInStartScreen) << LoginScreen::GetErrorText();
    ASSERT_NE(gPlayerAccount, nullptr);
    EXPECT_EQ(gPlayerAccount->mUsername, "Tester");
    ASSERT_EQ(gPlayerAccount->mCharacters.size(), 2u);
    EXPECT_EQ(gPlayerAccount->mCharacters[0].mName, "Wren");
    EXPECT_EQ(gPlayerAccount->mCharacters[0].mClassName, "Templar");
    EXPECT_EQ(gPlayerAccount->mCharacters[1].mName, "Oswin");
    // Offline play hosts the in-process local server.
    ASSERT_EQ(gPlayerAccount->mServers.size(), 1u);
    EXPECT_EQ(gPlayerAccount->mServers[0].mId, 1);
    EXPECT_EQ(gPlayerAccount->mServers[0].mName, "Local Server");
    ASSERT_NE(gClient.mPlayer, nullptr);
    EXPECT_FALSE(gClient.mPlayer->mSessionKey.empty());
}

TEST_F(LoginScreenTest, OnlineReplyFillsTheAccountAndAnErrorShowsItsText)
{
    // The responder's function holds this by reference, so changing it turns the next answer into
    // a refusal on the same port. It is changed only when no request is under way.
    bool refuse = false;
    HttpResponder responder(
        [&refuse](const std::string&)
        {
            if (refuse)
                return HttpResponder::Reply{"<error>Wrong password</error>"};
            // Character 8 comes with an id alone, to show that an entry without a name is kept and
            // marked by mHasName being false rather than dropped.
            return HttpResponder::Reply{"<success><sessionKey>k3y</sessionKey><playerId>42</playerId>"
                                        "<numberOfCharacterSlots>4</numberOfCharacterSlots>"
                                        "<character id=\"7\" name=\"Wren\" class=\"Templar\"/>"
                                        "<character id=\"8\"/>"
                                        "<server id=\"12\" name=\"Home\"/>"
                                        "<guildGame id=\"3\" name=\"Cup\" serverId=\"12\"/></success>"};
        });
    MasterServerCommunicator* master = new MasterServerCommunicator();
    master->SetAddress("127.0.0.1", "/", responder.GetPort());
    gClient.mMasterServer = master;

    LoginScreen::Enter();
    // The blank and the ampersand are there to be escaped.
    LoginScreen::SetInputs("Wren Smith", "p&ss word");
    LoginScreen::SendLogin();
    FramesUntilAnswered();
    ASSERT_EQ(gPendingScreen, &kStandInStartScreen) << LoginScreen::GetErrorText();
    EXPECT_EQ(gPlayerAccount->mPlayerId, 42u);
    EXPECT_EQ(gPlayerAccount->mNumberOfCharacterSlots, 4);
    ASSERT_EQ(gPlayerAccount->mCharacters.size(), 2u);
    EXPECT_EQ(gPlayerAccount->mCharacters[0].mId, 7);
    EXPECT_EQ(gPlayerAccount->mCharacters[0].mClassName, "Templar");
    EXPECT_FALSE(gPlayerAccount->mCharacters[1].mHasName);
    ASSERT_EQ(gPlayerAccount->mServers.size(), 1u);
    EXPECT_EQ(gPlayerAccount->mServers[0].mName, "Home");
    ASSERT_EQ(gPlayerAccount->mGuildGames.size(), 1u);
    EXPECT_EQ(gPlayerAccount->mGuildGames[0].mServerId, 12);
    EXPECT_EQ(gClient.mPlayer->mSessionKey, "k3y");
    EXPECT_EQ(gClient.mPlayer->mPlayerId, 42u);
    // What was typed cannot add parameters to the request.
    const std::vector<std::string> queries = responder.GetQueries();
    ASSERT_EQ(queries.size(), 1u);
    // "p&ss word" has to arrive as "p%26ss%20word". Sent as it is, the ampersand would end the
    // password at "p" and start another parameter named "ss word".
    EXPECT_NE(queries[0].find("username=Wren%20Smith&password=p%26ss%20word"), std::string::npos) << queries[0];
    EXPECT_EQ(std::string(gSettings.mPlayerName), "Wren Smith");

    refuse = true;
    // Still set from the first login; left so, the wait below would end at once and the refusal
    // would go unchecked.
    gPendingScreen = nullptr;
    LoginScreen::SendLogin();
    FramesUntilAnswered();
    EXPECT_EQ(gPendingScreen, nullptr);
    EXPECT_STREQ(LoginScreen::GetErrorText(), "Wrong password");
}

TEST_F(LoginScreenTest, MasterThatDoesNotAnswerShowsAnErrorAfterTheDeadline)
{
    HttpResponder responder([](const std::string&) { return HttpResponder::Reply{"", true}; });
    MasterServerCommunicator* master = new MasterServerCommunicator();
    master->SetAddress("127.0.0.1", "/", responder.GetPort());
    // Short, so that the request's own deadline ends the wait with an error text, well before the
    // hang guard would.
    master->SetRequestTimeout(0.2);
    gClient.mMasterServer = master;
    LoginScreen::Enter();
    LoginScreen::SetInputs("Wren", "secret");
    LoginScreen::SendLogin();
    FramesUntilAnswered();
    EXPECT_EQ(gPendingScreen, nullptr);
    EXPECT_STRNE(LoginScreen::GetErrorText(), "");
    // The request must have been given up, not merely reported as failed while it is still
    // pending.
    EXPECT_FALSE(master->IsBusy());
}

// The command line names the user; the password comes only from the
// environment. With both the login goes out at once, without the variable
// the form waits for the password to be typed, and a password on the line is
// never sent nor logged.
TEST_F(LoginScreenTest, CommandLineLogsInWithThePasswordFromTheEnvironmentOnly)
{
    HttpResponder responder(
        [](const std::string&)
        {
            return HttpResponder::Reply{"<success><sessionKey>k3y</sessionKey><playerId>42</playerId>"
                                        "<server id=\"12\" name=\"Home\"/></success>"};
        });
    MasterServerCommunicator* master = new MasterServerCommunicator();
    master->SetAddress("127.0.0.1", "/", responder.GetPort());
    gClient.mMasterServer = master;
    // Holds a name followed by further words, and a password that must be ignored, so one line
    // covers both rules.
    const char* line = "-username Wren more words -password typed";

    ::unsetenv(LoginScreen::kPasswordVariable);
    LoginScreen::Enter();
    // With both fields emptied, whatever is sent can only have come from TakeCommandLine.
    LoginScreen::SetInputs("", "");
    LoginScreen::TakeCommandLine(line);
    EXPECT_FALSE(master->IsBusy()) << "no login without a password";
    EXPECT_EQ(gPlayerAccount, nullptr);
    // Sending by hand shows what the command line left in the form: the name, and no password.
    LoginScreen::SendLogin();
    ASSERT_NE(gPlayerAccount, nullptr);
    EXPECT_EQ(gPlayerAccount->mUsername, "Wren") << "the name is cut at its first blank";
    FramesUntilAnswered();
    ASSERT_EQ(responder.GetQueries().size(), 1u);
    // The ampersand after "password=" pins the value as empty; a password taken from the line
    // would read "password=typed&".
    EXPECT_NE(responder.GetQueries()[0].find("username=Wren&password=&"), std::string::npos)
        << responder.GetQueries()[0];
    LoginScreen::Leave();

    gPendingScreen = nullptr;
    ::setenv(LoginScreen::kPasswordVariable, "s3cret word", 1);
    LoginScreen::Enter();
    LoginScreen::SetInputs("", "");
    LoginScreen::TakeCommandLine(line);
    ::unsetenv(LoginScreen::kPasswordVariable);
    // SendLogin is not called in this second round, so a busy communicator means TakeCommandLine
    // sent the login itself.
    EXPECT_TRUE(master->IsBusy()) << "the login goes out at once";
    FramesUntilAnswered();
    ASSERT_EQ(gPendingScreen, &kStandInStartScreen) << LoginScreen::GetErrorText();
    EXPECT_EQ(gPlayerAccount->mPlayerId, 42u);
    const std::vector<std::string> queries = responder.GetQueries();
    // One query from each round: index 0 was sent by hand, index 1 by the command line with the
    // variable set.
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_NE(queries[1].find("username=Wren&password=s3cret%20word&"), std::string::npos) << queries[1];
    EXPECT_EQ(queries[1].find("typed"), std::string::npos) << queries[1];

    std::ifstream logFile("application.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(std::string("set the environment variable ") + LoginScreen::kPasswordVariable),
              std::string::npos)
        << log;
    // Searching for the part before the blank finds the password both as "s3cret word" and in its
    // escaped form "s3cret%20word".
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    EXPECT_EQ(log.find("typed"), std::string::npos) << log;
}

TEST_F(LoginScreenTest, LinksLeadToTheNewAccountFormAndTheWebSitesPages)
{
    LoginScreen::Enter();
    LoginScreen::OnCreateAccount();
    EXPECT_EQ(gPendingScreen, &kCreateAccountScreen);
    // The site's address may end in a slash or not; both forms must give exactly one slash before
    // "lostPassword".
    EXPECT_EQ(LoginScreen::LostPasswordAddress("https://www.mirelune.example/"),
              "https://www.mirelune.example/lostPassword/");
    EXPECT_EQ(LoginScreen::LostPasswordAddress("https://www.mirelune.example"),
              "https://www.mirelune.example/lostPassword/");
}
