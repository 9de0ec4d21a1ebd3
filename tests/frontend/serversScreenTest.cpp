/*
 * Starts and stops hosted game servers through the servers screen's handlers and checks that the
 * list's texts agree with what really runs. The fixture sets up an offline account and enters the
 * screen; the tests then call the click and button handlers directly and compare the rows with
 * HostedServers. The servers belong to the account and not to the screen, so they run on when the
 * screen is left and have to be deleted separately. A server can also end on its own thread, which
 * the list takes up in the screen's next Frame.
 */
#include "frontend/serversScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/hostedServers.h"
#include "frontend/playerAccount.h"

#include "app/settings.h"
#include "client/client.h"
#include "client/screen.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/system/time.h"
#include "server/registeredServer.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Only its address is used, to recognise the request to go back; its callbacks are null.
const Screen kStandInStartScreen = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Copies the row texts, so a result stays valid when the list changes later.
std::vector<std::string> Texts(GUIListBox* list)
{
    std::vector<std::string> texts;
    for (unsigned i = 0; list != nullptr && i < list->GetElementCount(); ++i)
        texts.push_back(list->GetElement(i)->GetText());
    return texts;
}

// An offline account with two registered servers and a guild game on the
// second; the servers play the emulation's small level on free ports.
class ServersScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path folder = MakeScratchGameFolder("localCharacters");
        // The shipped folders are linked rather than copied, while localCharacters is a folder of
        // the scratch directory itself.
        for (const char* sub : {"data", "levels", "system"})
            fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, folder / sub);
        LocalMasterServerConnection::ResetConfiguration();
        // Follows the reset, which would otherwise be free to undo it. The servers started by a
        // test play this level.
        LocalMasterServerConnection::SetMapCycle("lobby");
        gSettings.mLocalMode = true;
        gClient.mPlayer = new SessionAccount{0, "key"};
        gPlayerAccount = new PlayerAccount();
        gPlayerAccount->mServers = {AccountServer{7, "Seven"}, AccountServer{12, "Twelve"}};
        // The guild game has id 3 and names server 12, so a double click on it has to act on the
        // second row.
        gPlayerAccount->mGuildGames = {GuildGame{3, 12, "Cup"}};
        // Needs the account set above, which holds the hosted servers. Port 0 lets the system pick
        // a free port, so the two servers and tests run side by side do not collide.
        for (unsigned id : {7u, 12u})
            HostedServers::Get(id)->mPortOverride = 0;
        gGlobalState.guiManager = &mManager;
        gStartScreen = &kStandInStartScreen;
        gPendingScreen = nullptr;
        // Comes last because the screen fills its lists from the account and needs the GUI
        // manager.
        ServersScreen::Enter();
    }
    void TearDown() override
    {
        ServersScreen::Leave();
        gFrontEndBackground.Unload();
        // Leaving the screen does not stop its servers, so they are deleted here, before the
        // account whose list holds the pointers.
        for (RegisteredServer* server : gClient.mPlayer->mHostedServers)
            delete server;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        delete gPlayerAccount;
        gPlayerAccount = nullptr;
        gSettings.mLocalMode = false;
        gStartScreen = nullptr;
        gPendingScreen = nullptr;
        gGlobalState.guiManager = nullptr;
        LocalMasterServerConnection::ResetConfiguration();
    }
    GUIListBox* Servers() { return ServersScreen::GetServersList(); }
    // Fetches the row anew on each call, so no reference is kept while starting or stopping a
    // server changes the list.
    GUIListBoxElement& ServerRow(unsigned index) { return *Servers()->GetElement(index); }

    GUIManager2 mManager;
};
} // namespace

TEST_F(ServersScreenTest, DoubleClicksStartAndStopServersAndPutGuildGamesOnThem)
{
    EXPECT_EQ(Texts(Servers()), (std::vector<std::string>{"Seven", "Twelve"}));
    EXPECT_EQ(Texts(ServersScreen::GetGuildGamesList()), (std::vector<std::string>{"Cup"}));

    // The same handler starts a stopped server and stops a running one, so the two calls in this
    // test have opposite effects.
    ServersScreen::OnServerDoubleClick(*Servers(), ServerRow(0));
    EXPECT_TRUE(HostedServers::IsRunning(7));
    EXPECT_EQ(Texts(Servers()), (std::vector<std::string>{"Seven (Active)", "Twelve"}));
    ServersScreen::OnServerDoubleClick(*Servers(), ServerRow(0));
    EXPECT_FALSE(HostedServers::IsRunning(7));
    EXPECT_EQ(Texts(Servers()), (std::vector<std::string>{"Seven", "Twelve"}));

    // The guild game goes onto its server, which starts with it; a second
    // double click takes it off and leaves the server stopped.
    GUIListBox* guild = ServersScreen::GetGuildGamesList();
    ServersScreen::OnGuildGameDoubleClick(*guild, *guild->GetElement(0));
    EXPECT_TRUE(HostedServers::IsRunning(12));
    // The guild game is given by its id, 3; once it has been taken off, the answer is -1.
    EXPECT_EQ(HostedServers::GetGuildGame(HostedServers::Find(12)), 3);
    EXPECT_EQ(Texts(Servers()), (std::vector<std::string>{"Seven", "Twelve (Active)"}));
    ServersScreen::OnGuildGameDoubleClick(*guild, *guild->GetElement(0));
    EXPECT_FALSE(HostedServers::IsRunning(12));
    EXPECT_EQ(HostedServers::GetGuildGame(HostedServers::Find(12)), -1);
}

TEST_F(ServersScreenTest, StartAndStopNeedASelectionAndServersOutliveTheScreen)
{
    // No row is selected after Enter, so both handlers have nothing to act on and must leave the
    // two servers stopped.
    ServersScreen::OnStart();
    ServersScreen::OnStop();
    EXPECT_FALSE(HostedServers::IsRunning(7));
    EXPECT_FALSE(HostedServers::IsRunning(12));

    Servers()->SetSelectedIndex(1);
    ServersScreen::OnStart();
    EXPECT_TRUE(HostedServers::IsRunning(12));
    EXPECT_FALSE(HostedServers::IsRunning(7));
    // A second start leaves it running.
    RegisteredServer* twelve = HostedServers::Find(12);
    ServersScreen::OnStart();
    EXPECT_TRUE(HostedServers::IsRunning(12));
    // The same pointer shows that the second start did not replace the server with a new one.
    EXPECT_EQ(HostedServers::Find(12), twelve);

    ServersScreen::OnBack();
    EXPECT_EQ(gPendingScreen, &kStandInStartScreen);
    // OnBack only requests the start screen, so the test leaves the screen itself.
    ServersScreen::Leave();
    EXPECT_TRUE(HostedServers::IsRunning(12)) << "leaving the screen stopped the server";
    ServersScreen::Enter();
    EXPECT_EQ(Texts(Servers()), (std::vector<std::string>{"Seven", "Twelve (Active)"}));
    // Entering again builds a new list, so the row has to be selected before OnStop can act on it.
    Servers()->SetSelectedIndex(1);
    ServersScreen::OnStop();
    EXPECT_FALSE(HostedServers::IsRunning(12));
}

// A server that cannot load its level stops by itself: the list shown
// follows (no " (Active)"), keeping the chosen row, and the server can be
// started again.
TEST_F(ServersScreenTest, AServerThatStoppedByItselfIsListedStoppedAndStartsAgain)
{
    // Set before the start, so the server thread meets a level it cannot load.
    LocalMasterServerConnection::SetMapCycle("noSuchLevel");
    Servers()->SetSelectedIndex(0);
    ServersScreen::OnStart();
    RegisteredServer* seven = HostedServers::Find(7);
    ASSERT_NE(seven, nullptr);
    // The thread ends on its own; the bound only keeps a broken server from
    // hanging the test.
    for (int i = 0; i < 6000 && seven->IsThreadRunning(); ++i)
        SleepMs(10);
    // The loop above waits for at most 6000 * 10 ms, about 60 seconds, and ends as soon as the
    // thread does.
    ASSERT_FALSE(seven->IsThreadRunning()) << "the server played a level that does not exist";
    EXPECT_FALSE(HostedServers::IsRunning(7));
    // The thread ended without a click on this screen; this frame brings the row's text up to
    // date.
    ServersScreen::Frame();
    EXPECT_EQ(Texts(Servers()), (std::vector<std::string>{"Seven", "Twelve"}));
    EXPECT_EQ(Servers()->GetSelectedIndex(), 0);

    // A level that exists is set again before the restart, or the server would stop by itself once
    // more.
    LocalMasterServerConnection::SetMapCycle("lobby");
    ServersScreen::OnServerDoubleClick(*Servers(), ServerRow(0));
    EXPECT_TRUE(HostedServers::IsRunning(7));
    EXPECT_EQ(Texts(Servers()), (std::vector<std::string>{"Seven (Active)", "Twelve"}));
}
