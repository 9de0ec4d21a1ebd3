/*
 * Tests the ways from the start screen into a game: choosing a server, starting a local, practice
 * or tutorial game, joining over the network, command-line starts and launching a level in edit
 * mode. The first three tests check pure calculations and need no set-up. The others run on a
 * fixture that fills global state, call one route and then read what it left behind:
 * gPendingScreen, the type of gClient.mNet, gServerToJoin, the hosted servers and the map cycle of
 * LocalMasterServerConnection. Because that state is global, TearDown has to put it back before
 * the next test runs.
 */
#include "frontend/hostedServers.h"
#include "frontend/playerAccount.h"
#include "frontend/startScreen.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/editorNewLevel.h"
#include "client/frontEndHooks.h"
#include "client/gameConnection.h"
#include "client/gameScreen.h"
#include "client/screen.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/gui/guiManager2.h"
#include "platform/net/netClientInterface.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "server/netLocalClient.h"
#include "server/registeredServer.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// All its members are null because the tests compare only its address with gPendingScreen to see
// that a message was asked for.
const Screen kStandInMessageScreen = {nullptr, nullptr, nullptr, nullptr, nullptr};
std::string gShownMessage;

// The port is the same for each entry, and fields not set here keep their defaults. An empty
// address makes the entry stand for the automatic element that heads a server list.
ServerListEntry Listed(const char* address, int players, int maxPlayers, bool canJoin = true)
{
    ServerListEntry entry;
    entry.mAddress = address;
    entry.mPort = 7000;
    entry.mPlayers = players;
    entry.mMaxPlayers = maxPlayers;
    entry.mCanJoin = canJoin;
    return entry;
}

// A logged-in offline player in a game folder that links the shipped
// content; the routes' servers and network clients are cleaned up after.
class StartScreenRoutes : public testing::Test
{
protected:
    void SetUp() override
    {
        // The shipped directories are linked, not copied, so a test may drop a link from its
        // scratch folder without touching the content behind it.
        mFolder = MakeScratchGameFolder("localCharacters");
        for (const char* sub : {"data", "levels", "system"})
            fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, mFolder / sub);
        LocalMasterServerConnection::ResetConfiguration();
        gSettings.mLocalMode = true;
        gClient.mPlayer = new SessionAccount{0, "key"};
        gPlayerAccount = new PlayerAccount();
        // The ids are deliberately not in ascending order, so a result in the account's order can
        // be told from one sorted by id.
        gPlayerAccount->mServers = {AccountServer{7, "Seven"}, AccountServer{12, "Twelve"}, AccountServer{3, "Three"}};
        gMessageScreen = &kStandInMessageScreen;
        // The lambda captures nothing and leaves its text in a global, where a test can look for
        // it after the route has returned.
        gFrontEndHooks.mShowMessage = [](const char* text) { gShownMessage = text; };
        gShownMessage.clear();
        gPendingScreen = nullptr;
    }
    void TearDown() override
    {
        // Must come first: the list of hosted servers lives in gClient.mPlayer and the account's
        // entries in gPlayerAccount, and both are deleted below. The loop then frees the servers
        // still in the list, which holds plain pointers, before the player that holds the list
        // goes.
        StartScreen::RemoveLocalServers();
        for (RegisteredServer* server : gClient.mPlayer->mHostedServers)
            delete server;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gPlayerAccount;
        gPlayerAccount = nullptr;
        gFrontEndHooks.mShowMessage = nullptr;
        gMessageScreen = nullptr;
        gPendingScreen = nullptr;
        // These settings and the pending join outlive the fixture object. A value left from one
        // route, such as no-device mode or a server id from the command line, would otherwise
        // change how the next test runs.
        gSettings.mLocalMode = false;
        gSettings.mNoDeviceMode = false;
        gEndWithHostedServers = false;
        gServerToJoin = ServerToJoin();
        StartScreen::ResetCommandLineServerId();
        LocalMasterServerConnection::ResetConfiguration();
    }

    std::vector<RegisteredServer*>& Hosted() { return gClient.mPlayer->mHostedServers; }

    fs::path mFolder;
};
} // namespace

TEST(StartScreenJoin, QuickJoinPicksTheFullestServerWithRoom)
{
    struct Case
    {
        const char* mWhat;
        std::vector<ServerListEntry> mEntries;
        // Index into mEntries with the automatic element counted as 0, or -1 when no server can be
        // picked.
        int mPick;
    };
    // Equal counts are settled in two ways. With 3 players each, b at index 2 beats c at index 3;
    // but when nobody plays anywhere, the last server wins, so three empty ones after the
    // automatic element give index 3.
    const Case cases[] = {
        // The automatic element (no address) is never picked itself; a full
        // server is passed over; of equal counts the first wins.
        {"counts", {Listed("", 0, 0), Listed("a", 0, 8), Listed("b", 3, 8), Listed("c", 3, 8), Listed("d", 5, 5)}, 2},
        {"all empty: the last", {Listed("", 0, 0), Listed("a", 0, 8), Listed("b", 0, 8), Listed("c", 0, 8)}, 3},
        {"not joinable", {Listed("", 0, 0), Listed("a", 4, 8, false), Listed("b", 1, 8)}, 2},
        {"no room anywhere", {Listed("", 0, 0), Listed("a", 8, 8), Listed("b", 2, 2)}, -1},
        {"empty list", {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartScreen::PickBestServer(c.mEntries), c.mPick) << c.mWhat;
}

TEST(StartScreenJoin, PracticeLevelFollowsTheRandomValue)
{
    // The rows agree with value * 3 / 32768 in whole numbers: 10922 * 3 = 32766 gives 0, 10923 * 3
    // = 32769 gives 1, 21846 * 3 = 65538 gives 2, and 32767 still gives 2. 32769 would come to 3,
    // one past the last index expected here, and falls back to 0, as a negative value does.
    const int cases[][2] = {{0, 0}, {10922, 0}, {10923, 1}, {21846, 2}, {32767, 2}, {32769, 0}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StartScreen::PracticeLevelIndex(c[0]), c[1]) << c[0];
}

TEST(StartScreenJoin, ServerConfigIsOneElementWhoseValuesCannotBreakOut)
{
    // The attribute order and spacing are part of the check, since the whole text is compared. The
    // second call uses the largest 32-bit id, which would come out as -1 if it were printed as a
    // signed number.
    EXPECT_EQ(StartScreen::BuildServerConfig(0, "Local Server", true, "Fenholt Crossing"),
              "<server id=\"0\" name=\"Local Server\" maxNumberOfPlayers=\"16\" port=\"3170\" private=\"true\" "
              "mapCycle=\"Fenholt Crossing\" />");
    // A name from the master server with quotes and brackets stays text.
    EXPECT_EQ(StartScreen::BuildServerConfig(4294967295u, "a\" x=\"<b>&", false, "vale"),
              "<server id=\"4294967295\" name=\"a&quot; x=&quot;&lt;b&gt;&amp;\" maxNumberOfPlayers=\"16\" "
              "port=\"3170\" private=\"false\" mapCycle=\"vale\" />");
}

TEST_F(StartScreenRoutes, ASecondLocalGameReplacesTheFirstServer)
{
    ASSERT_TRUE(StartScreen::StartLocalGame("crossing"));
    ASSERT_EQ(Hosted().size(), 1u);
    // Read only until the second start, which takes this server out of the list; after that the
    // test goes through Hosted() again.
    RegisteredServer* first = Hosted()[0];
    EXPECT_EQ(first->mServerId, 0u);
    EXPECT_TRUE(first->mThread != nullptr);
    EXPECT_EQ(gPendingScreen, &kGameScreen);
    EXPECT_NE(dynamic_cast<NetLocalClient*>(gClient.mNet), nullptr) << "a local game talks in-process";
    EXPECT_EQ(gServerToJoin.mAddress, "");
    EXPECT_EQ(gGlobalState.clientMode, GlobalState::kNetworkGame);
    ASSERT_FALSE(gPlayerAccount->mServers.empty());
    // The local game is entered in the account as server 0, ahead of the three entries from SetUp.
    EXPECT_EQ(gPlayerAccount->mServers[0].mId, 0);
    EXPECT_EQ(gPlayerAccount->mServers[0].mName, "Local Server");
    String mapCycle;
    LocalMasterServerConnection::GetMapCycle(mapCycle);
    EXPECT_STREQ(mapCycle.GetText(), "crossing");

    ASSERT_TRUE(StartScreen::StartLocalGame("shrines"));
    ASSERT_EQ(Hosted().size(), 1u) << "the first local server was not removed";
    EXPECT_TRUE(Hosted()[0]->mThread != nullptr);
    // Counts the entries with id 0, because a replacement that left the old account entry behind
    // would still pass the check on the hosted list.
    size_t localNames = 0;
    for (const AccountServer& server : gPlayerAccount->mServers)
        localNames += server.mId == 0 ? 1 : 0;
    EXPECT_EQ(localNames, 1u);
    LocalMasterServerConnection::GetMapCycle(mapCycle);
    EXPECT_STREQ(mapCycle.GetText(), "shrines");

    StartScreen::RemoveLocalServers();
    EXPECT_TRUE(Hosted().empty());
    // Only the entry with id 0 goes; the three servers from SetUp stay.
    EXPECT_EQ(gPlayerAccount->mServers.size(), 3u);
}

TEST_F(StartScreenRoutes, PracticeSetsTheBotsAndAMissingTutorialShowsAMessage)
{
    // The level is drawn at random, so the test can't expect a certain one and accepts any of
    // kPracticeLevels.
    StartScreen::StartPractice();
    EXPECT_EQ(LocalMasterServerConnection::GetUseBotsUpTo(), 6);
    EXPECT_EQ(LocalMasterServerConnection::GetBotHandicap(), 100);
    String mapCycle;
    LocalMasterServerConnection::GetMapCycle(mapCycle);
    bool practiceLevel = false;
    // The loop does two jobs: it looks for the chosen level among the candidates, and it checks
    // that each candidate has a world file, so that no draw can lead to a missing level.
    for (const char* level : StartScreen::kPracticeLevels)
    {
        practiceLevel = practiceLevel || std::string(mapCycle.GetText()) == level;
        EXPECT_TRUE(GetStorage()->Exists((std::string("levels/") + level + "/world.xml").c_str())) << level;
    }
    EXPECT_TRUE(practiceLevel) << mapCycle.GetText();
    EXPECT_EQ(gPendingScreen, &kGameScreen);

    // The tutorial plays its own level with its mode.
    gPendingScreen = nullptr;
    StartScreen::StartTutorial();
    EXPECT_EQ(gPendingScreen, &kGameScreen);
    LocalMasterServerConnection::GetMapCycle(mapCycle);
    EXPECT_STREQ(mapCycle.GetText(), "tutorial");

    // It keeps the practice's bot settings; without its level it tells the
    // player and starts nothing.
    StartScreen::RemoveLocalServers();
    // Puts a practice level back into the map cycle, which still says "tutorial" from the
    // successful start above. Without this the check below that the cycle is not "tutorial" would
    // fail even though the refused start changed nothing.
    StartScreen::StartPractice();
    gPendingScreen = nullptr;
    // Removes the link itself, not the levels it points to. The empty directory in its place
    // leaves the tutorial's level nowhere to be found.
    fs::remove(mFolder / "levels");
    fs::create_directory(mFolder / "levels");
    StartScreen::StartTutorial();
    EXPECT_EQ(gPendingScreen, &kStandInMessageScreen);
    EXPECT_FALSE(gShownMessage.empty());
    LocalMasterServerConnection::GetMapCycle(mapCycle);
    EXPECT_STRNE(mapCycle.GetText(), "tutorial");
    EXPECT_EQ(LocalMasterServerConnection::GetUseBotsUpTo(), 6);
    EXPECT_EQ(LocalMasterServerConnection::GetBotHandicap(), 100);
}

TEST_F(StartScreenRoutes, JoiningNeedsAJoinableChoice)
{
    // Nothing listed: the "no" signal, no game.
    StartScreen::JoinSelectedServer();
    EXPECT_EQ(gPendingScreen, nullptr);
    EXPECT_EQ(gClient.mNet, nullptr);

    ServerListEntry entry = Listed("10.1.2.3", 1, 8);
    // Differs from the 7000 that Listed fills in, so the check below proves that the port comes
    // from this entry.
    entry.mPort = 3171;
    // The checks cover only what is set up at once on the client's side, so the test needs no
    // answer from this address.
    StartScreen::ConnectToServer(entry);
    EXPECT_EQ(gPendingScreen, &kGameScreen);
    ASSERT_NE(gClient.mNet, nullptr);
    EXPECT_EQ(dynamic_cast<NetLocalClient*>(gClient.mNet), nullptr) << "a listed server is joined over the network";
    EXPECT_EQ(gServerToJoin.mAddress, "10.1.2.3");
    EXPECT_EQ(gServerToJoin.mPort, 3171);
}

TEST_F(StartScreenRoutes, CommandLineStartsTheNamedServersAndSelects)
{
    // The hosted servers listen on ports of their own, as the real master
    // server would give them.
    for (unsigned id : {7u, 12u, 3u})
    {
        // Pushed in the account's order 7, 12, 3, which is why the indices 0 to 2 below mean those
        // ids. The list takes the servers over and TearDown deletes them.
        RegisteredServer* server = new RegisteredServer();
        server->mServerId = id;
        server->mLocalMode = true;
        // Port 0 lets the system choose a free port, so two servers can run side by side;
        // mListeningPort tells which one it became.
        server->mPortOverride = 0;
        Hosted().push_back(server);
    }
    // Offline every hosted game plays the emulation's map cycle.
    LocalMasterServerConnection::SetMapCycle("lobby");
    gSettings.mNoDeviceMode = true;
    gApplication.SetTitle("Mirelune");
    StartScreen::ParseCommandLine("local -startServers 12,7 -selectCharacter 11 -connectToServer 5 noDevice");
    EXPECT_TRUE(Hosted()[0]->mThread != nullptr);
    EXPECT_TRUE(Hosted()[1]->mThread != nullptr);
    EXPECT_TRUE(Hosted()[2]->mThread == nullptr) << "server 3 was not named";
    // Named in the account's order, whatever the order of the ids.
    EXPECT_STREQ(gApplication.mWindowTitle.GetText(), "Mirelune - Running Server(s): Seven, Twelve");
    // Each value ends at the next blank.
    EXPECT_STREQ(gSettings.mPlayerCharacterFile, "11");
    // Asking for a different id must not use up the stored one: 4 is refused, and 5 can still be
    // taken afterwards.
    EXPECT_FALSE(StartScreen::TakeCommandLineServerId(4));
    EXPECT_TRUE(StartScreen::TakeCommandLineServerId(5));
    EXPECT_FALSE(StartScreen::TakeCommandLineServerId(5)) << "the server id is used once";
    // The servers come up on their own threads, so the test polls for at most 500 * 10 ms, about
    // five seconds. A server that is not ready by then fails the expectations below instead of
    // hanging the test.
    for (int i = 0; i < 500 && !(Hosted()[0]->mAcceptingPlayers && Hosted()[1]->mAcceptingPlayers); ++i)
        SleepMs(10);
    EXPECT_TRUE(Hosted()[0]->mAcceptingPlayers.load());
    EXPECT_TRUE(Hosted()[1]->mAcceptingPlayers.load());
    EXPECT_NE(Hosted()[0]->mListeningPort.load(), 0u);
}

TEST_F(StartScreenRoutes, EditModeLaunchesALevelOnTheFirstRegisteredServer)
{
    // Lives on the stack, so the global pointer is cleared at the end of the test, before the
    // manager goes out of scope.
    GUIManager2 manager;
    gGlobalState.guiManager = &manager;
    gSettings.mEditMode = true;
    gSettings.mAdvertiseServer = false;
    fs::create_directories(mFolder / "temporary");
    // The account's first server plays the level, on a port of its own here.
    HostedServers::Get(7)->mPortOverride = 0;
    StartScreen::Enter();
    const std::vector<std::string> names = StartScreen::GetLevelNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "New");
    EXPECT_NE(std::find(names.begin(), names.end(), "crossing"), names.end());

    // A new level is the level editor's window; no server starts for it.
    EXPECT_TRUE(StartScreen::LaunchLevel("new", "New"));
    EXPECT_EQ(gPendingScreen, &kNewLevelScreen);
    EXPECT_FALSE(HostedServers::IsRunning(7));
    gPendingScreen = nullptr;

    StartScreen::SetEditBoxChecked(false);
    ASSERT_TRUE(StartScreen::LaunchLevel("directory", "crossing"));
    EXPECT_EQ(gPendingScreen, &kGameScreen);
    // Unlike StartLocalGame, this route joins its own server over the network, through localhost.
    // The port is the fixed 3170 although the server's override is 0, so the test checks the
    // recorded target and not a finished connection.
    EXPECT_EQ(gServerToJoin.mAddress, "localhost");
    EXPECT_EQ(gServerToJoin.mPort, 3170);
    EXPECT_EQ(dynamic_cast<NetLocalClient*>(gClient.mNet), nullptr);
    EXPECT_TRUE(HostedServers::IsRunning(7));
    String mapCycle;
    LocalMasterServerConnection::GetMapCycle(mapCycle);
    EXPECT_STREQ(mapCycle.GetText(), "crossing");

    // The Edit box's state outlives the visit.
    StartScreen::SetEditBoxChecked(true);
    StartScreen::Leave();
    StartScreen::Enter();
    EXPECT_TRUE(StartScreen::EditBoxChecked());
    StartScreen::Leave();
    gSettings.mEditMode = false;
    gGlobalState.guiManager = nullptr;
}

TEST_F(StartScreenRoutes, ALevelNeedsARegisteredServer)
{
    // With no server to play on, the launch has to fail before a network client is made, which is
    // why gClient.mNet must still be null.
    gPlayerAccount->mServers.clear();
    EXPECT_FALSE(StartScreen::LaunchLevel("directory", "crossing"));
    EXPECT_EQ(gPendingScreen, &kStandInMessageScreen);
    EXPECT_EQ(gClient.mNet, nullptr);
}
