#include "frontend/playerAccount.h"
#include "frontend/startScreen.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/gameConnection.h"
#include "client/gameScreen.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "masterserver/localMasterServerConnection.h"
#include "masterserver/masterServerCommunicator.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/net/netClientInterface.h"
#include "platform/system/time.h"
#include "server/netLocalClient.h"
#include "server/registeredServer.h"
#include "server/server.h"
#include "support/hangGuard.h"
#include "support/httpResponder.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
} // namespace

// A master server on loopback lists a game server that this process hosts
// on the network; the start screen shows it, "Play Now!" on it joins it over
// the network, and the player is in its game.
TEST(ServerListJoin, AListedServerOfThisProcessIsJoinedOverTheNetwork)
{
    const fs::path folder = MakeScratchGameFolder("localCharacters");
    for (const char* sub : {"data", "levels", "system"})
        fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, folder / sub);
    std::ofstream(folder / "localCharacters" / "wren.xml") << "<character name=\"Wren\" className=\"Templar\" />\n";

    // The hosted game: offline master emulation, any free port.
    LocalMasterServerConnection::ResetConfiguration();
    LocalMasterServerConnection::SetMapCycle("lobby");
    RegisteredServer hosted;
    hosted.mServerId = 5;
    hosted.mLocalMode = true;
    hosted.mPortOverride = 0;
    hosted.StartThread();
    // The hosted game runs on its own thread in real time: the test waits on
    // what it does, bounded only against a hang.
    unsigned port = 0;
    ASSERT_TRUE(UntilWithinHangGuard([&] { return (port = hosted.mListeningPort.load()) != 0; }));

    HttpResponder responder(
        [port](const std::string& query)
        {
            if (query.find("command=getServers") == std::string::npos)
                return HttpResponder::Reply{"<error>unexpected</error>"};
            return HttpResponder::Reply{"<success><server id=\"9\" name=\"Full\" ip=\"10.9.9.9\" port=\"1\" "
                                        "canJoin=\"false\"/><server id=\"5\" name=\"Here\" ip=\"127.0.0.1\" port=\"" +
                                        std::to_string(port) +
                                        "\" canJoin=\"true\" players=\"0\" maxPlayers=\"16\" bots=\"0\" "
                                        "ranked=\"0\"/></success>"};
        });
    MasterServerCommunicator* master = new MasterServerCommunicator();
    master->SetAddress("127.0.0.1", "/", responder.GetPort());
    gClient.mMasterServer = master;
    gClient.mPlayer = new SessionAccount{77, "key"};
    gClient.mMessageLog.Init(5);
    gPlayerAccount = new PlayerAccount();
    gPlayerAccount->mPlayerId = 77;
    gPlayerAccount->mNumberOfCharacterSlots = 2;
    gPlayerAccount->mCharacters.push_back(CharacterEntry{0, "Wren", "Templar", true, true});
    GUIManager2 manager;
    gGlobalState.guiManager = &manager;
    // Any local port: tests run side by side.
    const unsigned previousClientPort = gSettings.mClientPort;
    gSettings.mClientPort = 0;
    gApplication.mLastFrameTime = 0.02f;
    gPendingScreen = nullptr;

    StartScreen::Enter();
    UntilWithinHangGuard([] { return StartScreen::GetServers().size() >= 3 || StartScreen::ShowsListError(); },
                         []
                         {
                             StartScreen::Frame();
                             SleepMs(10);
                         });
    ASSERT_EQ(StartScreen::GetServers().size(), 3u) << StartScreen::GetListStatus();
    EXPECT_NE(responder.GetQueries()[0].find("playerId=77&characterId=0"), std::string::npos)
        << responder.GetQueries()[0];
    // The list box: the automatic choice first, a server that cannot be
    // joined with its name only.
    GUIListBox* list = StartScreen::GetServerListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetElementCount(), 3u);
    EXPECT_STREQ(list->GetElement(1)->GetText(), "Full");
    EXPECT_TRUE(list->GetElement(1)->mColumnTexts.empty() || list->GetElement(1)->mColumnTexts[0].IsEmpty());
    EXPECT_STREQ(list->GetElement(2)->GetText(), "Here");
    ASSERT_FALSE(list->GetElement(2)->mColumnTexts.empty());
    EXPECT_STREQ(list->GetElement(2)->mColumnTexts[0].GetText(), "0 / 16");
    // A double click on a server that cannot be joined does nothing; Play
    // Now on it gives the "no" signal, nothing more.
    list->mOnDoubleClick(*list, *list->GetElement(1));
    EXPECT_EQ(gPendingScreen, nullptr);
    StartScreen::SelectServer(1);
    StartScreen::JoinSelectedServer();
    EXPECT_EQ(gPendingScreen, nullptr);
    StartScreen::SelectServer(2);
    StartScreen::JoinSelectedServer();
    ASSERT_EQ(gPendingScreen, &kGameScreen);
    EXPECT_EQ(gServerToJoin.mAddress, "127.0.0.1");
    EXPECT_EQ(gServerToJoin.mPort, port);
    ASSERT_NE(gClient.mNet, nullptr);
    EXPECT_EQ(dynamic_cast<NetLocalClient*>(gClient.mNet), nullptr);
    StartScreen::Leave();

    // The game screen connects by itself and the server names the player.
    gCurrentScreen = &kGameScreen;
    gPendingScreen = nullptr;
    UntilWithinHangGuard([] { return gGlobalState.playerCharacter != nullptr || gPendingScreen != nullptr; },
                         []
                         {
                             GameScreen::Frame();
                             SleepMs(1);
                         });
    ASSERT_NE(gGlobalState.playerCharacter, nullptr) << "the server never named the player's creature";
    EXPECT_STREQ(gGlobalState.playerCharacter->mName, "Wren");
    EXPECT_TRUE(gClient.mNet->IsConnected());
    EXPECT_EQ(hosted.mRunningServer.load()->mServerId, 5u);

    gCurrentScreen = nullptr;
    GameScreen::Leave();
    delete gClient.mNet;
    gClient.mNet = nullptr;
    hosted.StopThread();
    delete gClient.mMasterServer;
    gClient.mMasterServer = nullptr;
    delete gClient.mPlayer;
    gClient.mPlayer = nullptr;
    delete gPlayerAccount;
    gPlayerAccount = nullptr;
    gGlobalState.guiManager = nullptr;
    gSettings.mClientPort = previousClientPort;
    LocalMasterServerConnection::ResetConfiguration();
}
