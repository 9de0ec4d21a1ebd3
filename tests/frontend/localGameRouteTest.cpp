#include "frontend/frontEndBackground.h"
#include "frontend/hostedServers.h"
#include "frontend/playerAccount.h"
#include "frontend/programHooks.h"
#include "frontend/startScreen.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientMain.h"
#include "client/frontEndHooks.h"
#include "client/gameScreen.h"
#include "client/hudHooks.h"
#include "client/renderer.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "interface/guiPlayerContextMenu.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/net/netClientInterface.h"
#include "platform/storage/storage.h"
#include "server/guiDeathmatchScoreInterface.h"
#include "server/guiDominationWindowInterface.h"
#include "server/guiLobbyWindowInterface.h"
#include "server/guiLoungeWindowInterface.h"
#include "server/guiRelicConquestWindowInterface.h"
#include "server/guiTutorialBoxInterface.h"
#include "server/registeredServer.h"
#include "support/testPaths.h"
#include "support/windowFocus.h"
#include "util/gameClock.h"
#include "world/globalState.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kKeyEscape = 1;
constexpr int kKeyLeft = 203;
// Bounds the whole run in frames of the test's clock: the level loads inside
// a frame, and the route takes a few hundred.
constexpr int kFrameLimit = 3000;
// Frames a move may take to show before the route fails (the ring's turn,
// the practice start, the quit).
constexpr int kMoveFrames = 100;

// What the driven run went through, checked after the program has ended.
struct RouteRecord
{
    bool mSawLogin = false;
    int mSlotsAtStart = 0;
    int mCharactersAtStart = 0;
    std::string mChosenName;
    std::string mPlayerName;
    int mBots = 0;
    // Anything of the front end's backdrop (its picture, its bars) still
    // there in the game.
    bool mBackdropInGame = false;
    bool mLocalServerRanDuringGame = false;
    bool mBackAtStart = false;
    bool mLocalServerGoneAfterwards = false;
    std::string mFailure;
};
RouteRecord gRecord;

enum class Stage
{
    Login,
    Start,
    Choose,
    PressPractice,
    ReleasePractice,
    InGame,
    Leaving,
    Back,
    Done,
};
Stage gStage = Stage::Login;
int gFrames = 0;
int gWait = 0;

const Screen* gRealLogin = nullptr;
Screen gWatchedLogin;

bool LocalServerRunning()
{
    if (gClient.mPlayer == nullptr)
        return false;
    for (RegisteredServer* server : gClient.mPlayer->mHostedServers)
        if (server->mServerId == 0 && server->IsThreadRunning())
            return true;
    return false;
}

bool HasLocalServer()
{
    if (gClient.mPlayer == nullptr)
        return false;
    for (RegisteredServer* server : gClient.mPlayer->mHostedServers)
        if (server->mServerId == 0)
            return true;
    return false;
}

void Press(int key)
{
    Keyboard* keyboard = gApplication.mKeyboard;
    keyboard->OnKeyEvent(key, true, false);
    keyboard->OnKeyEvent(key, false, false);
}

// The pointer over the practice button, laid out beside the ring's centre.
void PointAtPractice(float w, float h)
{
    gApplication.mMouseX = int(w / 2.0f + 66.0f + 74.0f);
    gApplication.mMouseY = int(h / 2.0f + 48.0f + 21.0f);
}

void Fail(const char* why)
{
    gRecord.mFailure = why;
    gStage = Stage::Done;
    RequestQuit();
}

// One program frame, then the player's next move, as a person at the
// keyboard and mouse would make it.
void DriveFrame()
{
    KeepWindowActive();
    TickScreens();
    if (gApplication.mEnded)
        return;
    if (++gFrames > kFrameLimit)
    {
        Fail("the run did not get through in time");
        return;
    }
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    switch (gStage)
    {
    case Stage::Login:
        // Offline the login screen logs in by itself.
        if (gCurrentScreen == gStartScreen)
            gStage = Stage::Start;
        break;
    case Stage::Start:
        gRecord.mSlotsAtStart = int(StartScreen::GetSlots().size());
        for (const auto& slot : StartScreen::GetSlots())
            gRecord.mCharactersAtStart += slot.mName.empty() ? 0 : 1;
        if (gRecord.mSlotsAtStart < 2)
        {
            Fail("the carousel has too few characters");
            return;
        }
        // The ring turns to the next character.
        Press(kKeyLeft);
        gStage = Stage::Choose;
        break;
    case Stage::Choose:
        if (StartScreen::GetSelectedIndex() != 1)
        {
            if (++gWait > kMoveFrames || StartScreen::GetSelectedIndex() != 0)
                Fail("the arrow key did not select the next character");
            return;
        }
        gWait = 0;
        gRecord.mChosenName = StartScreen::GetSlots()[1].mName;
        PointAtPractice(w, h);
        gStage = Stage::PressPractice;
        break;
    case Stage::PressPractice:
        // Again each frame: the window's own pointer events (another window
        // opening under the display's pointer) may have moved it meanwhile.
        PointAtPractice(w, h);
        gApplication.mMouse->OnButton(0, true);
        gStage = Stage::ReleasePractice;
        break;
    case Stage::ReleasePractice:
        PointAtPractice(w, h);
        gApplication.mMouse->OnButton(0, false);
        gStage = Stage::InGame;
        break;
    case Stage::InGame:
    {
        if (gCurrentScreen != &kGameScreen)
        {
            if (++gWait > 3 * kMoveFrames)
                Fail("the practice button did not start a game");
            return;
        }
        Creature* player = gGlobalState.playerCharacter;
        World* world = gClient.mWorld;
        if (player == nullptr || world == nullptr)
            return;
        int bots = 0;
        for (Creature* creature : world->mCreatures)
            if (creature != player && creature->mIsBot)
                ++bots;
        if (bots == 0)
            return;
        gRecord.mPlayerName = player->mName != nullptr ? player->mName : "";
        gRecord.mBots = bots;
        gRecord.mBackdropInGame = gFrontEndBackground.mLoaded || gFrontEndBackground.mTopBox != nullptr ||
                                  gFrontEndBackground.mBottomBox != nullptr;
        gRecord.mLocalServerRanDuringGame = LocalServerRunning();
        // The in-game menu's disconnect: the player leaves the game.
        gGlobalState.playerCharacter = nullptr;
        gClient.mNet->Disconnect();
        gPendingScreen = gStartScreen;
        gStage = Stage::Leaving;
        break;
    }
    case Stage::Leaving:
        if (gCurrentScreen == gStartScreen)
        {
            gRecord.mBackAtStart = true;
            gRecord.mLocalServerGoneAfterwards = !HasLocalServer();
            gStage = Stage::Back;
        }
        break;
    case Stage::Back:
        // Escape on the start screen ends the program.
        Press(kKeyEscape);
        gWait = 0;
        gStage = Stage::Done;
        break;
    case Stage::Done:
        if (gRecord.mFailure.empty() && ++gWait > kMoveFrames)
            Fail("escape on the start screen did not end the program");
        break;
    }
}

void EnterWatchedLogin()
{
    gRecord.mSawLogin = true;
    // From here on every frame is driven.
    gApplication.mOnFrame = DriveFrame;
    gRealLogin->mEnter();
}

void StayInProcess(int) {}

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A game folder of the shipped content under the current one, made the
// current folder and the storage root until LeaveGameFolder.
struct GameFolder
{
    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
};

GameFolder EnterGameFolder(const char* name)
{
    GameFolder game;
    game.mPrevious = fs::current_path();
    game.mFolder = game.mPrevious / name;
    fs::remove_all(game.mFolder);
    fs::create_directories(game.mFolder);
    for (const char* sub : {"data", "levels", "system", "localCharacters"})
        fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, game.mFolder / sub);
    fs::current_path(game.mFolder);
    game.mPreviousRoot = GetStorage()->GetRoot();
    GetStorage()->SetRoot(game.mFolder.c_str());
    return game;
}

void LeaveGameFolder(const GameFolder& game)
{
    fs::current_path(game.mPrevious);
    GetStorage()->SetRoot(game.mPreviousRoot.c_str());
}

// The program as the game program installs it, with its login screen's
// entry watched and the command line given.
void InstallWatchedProgram(void (*enterLogin)(), const char* commandLine)
{
    InstallProgramHooks();
    // Each run starts from the beginning, whatever ran before it.
    gRecord = RouteRecord();
    gStage = Stage::Login;
    gFrames = 0;
    gWait = 0;
    gRealLogin = gLoginScreen;
    gWatchedLogin = *gRealLogin;
    gWatchedLogin.mEnter = enterLogin;
    gLoginScreen = &gWatchedLogin;
    gApplication.mExitProcess = StayInProcess;
    gApplication.mCommandLine = commandLine;
}
} // namespace

// The whole program as "Mirelune local" runs it, in a game folder of the
// shipped content, played through the keyboard and mouse from the login to
// a practice game against bots and back, then quit.
TEST(LocalGameRoute, OfflineFromTheLoginIntoAPracticeGameAndBack)
{
    const GameFolder game = EnterGameFolder("localGameRoute");

    InstallWatchedProgram(EnterWatchedLogin, "local");

    // Every frame is one step of the test's clock, with one tick of the
    // local game's server before it: the route counts frames.
    {
        GameClock clock;
        DisplayInputIgnored onlyTheTestsInput;
        EXPECT_EQ(ClientMain(), 0);
    }

    LeaveGameFolder(game);
    ASSERT_EQ(gRecord.mFailure, "") << "stopped at stage " << int(gStage) << " after " << gFrames << " frames";
    EXPECT_TRUE(gRecord.mSawLogin);
    // The shipped offline characters, one of each class, then the account's
    // free places.
    EXPECT_EQ(gRecord.mSlotsAtStart, 8);
    EXPECT_EQ(gRecord.mCharactersAtStart, 6);
    EXPECT_FALSE(gRecord.mChosenName.empty());
    EXPECT_EQ(gRecord.mPlayerName, gRecord.mChosenName) << "the game does not play the chosen character";
    EXPECT_GT(gRecord.mBots, 0);
    EXPECT_FALSE(gRecord.mBackdropInGame) << "the front end's bars are drawn over the game";
    EXPECT_TRUE(gRecord.mLocalServerRanDuringGame);
    EXPECT_TRUE(gRecord.mBackAtStart);
    EXPECT_TRUE(gRecord.mLocalServerGoneAfterwards) << "the left game's server still runs";
    // Quitting saved the settings, with the character chosen.
    const std::string settings = ReadFile(game.mFolder / "settings.xml");
    EXPECT_NE(settings.find("playerCharacterFile = \"1\""), std::string::npos) << settings;
}

namespace
{
bool gHostedServerAccepted = false;
std::string gHeadlessTitle;

void WatchHostedServers()
{
    TickScreens();
    if (gApplication.mEnded)
        return;
    RegisteredServer* hosted = HostedServers::Find(1);
    if (hosted != nullptr && hosted->mAcceptingPlayers.load())
    {
        gHostedServerAccepted = true;
        gHeadlessTitle = gApplication.mWindowTitle.GetText();
        RequestQuit();
        return;
    }
    if (++gFrames > kFrameLimit)
        RequestQuit();
}

void EnterWatchedLoginHeadless()
{
    gApplication.mOnFrame = WatchHostedServers;
    gRealLogin->mEnter();
}
} // namespace

// "-startServers" on a run without a device: the offline account's server
// starts at the start screen's first frame and the title names it.
TEST(LocalGameRoute, StartServersRunsTheNamedServersWithoutADevice)
{
    const GameFolder game = EnterGameFolder("startServersHeadless");
    // What the offline emulation hands the hosted game to play.
    LocalMasterServerConnection::SetMapCycle("lobby");

    InstallWatchedProgram(EnterWatchedLoginHeadless, "local noDevice -startServers 1");

    // The hosted server ticks with the frames: it takes players within a
    // few of them however slow the machine.
    {
        GameClock clock;
        DisplayInputIgnored onlyTheTestsInput;
        EXPECT_EQ(ClientMain(), 0);
    }

    LeaveGameFolder(game);
    LocalMasterServerConnection::ResetConfiguration();
    EXPECT_TRUE(gHostedServerAccepted) << "the hosted server never took players, after " << gFrames << " frames";
    EXPECT_EQ(gHeadlessTitle, "Mirelune - Running Server(s): Local Server");
}

namespace
{
// The slots of a table of hooks that nothing filled in: a table holds
// function pointers only, so it is read as a row of them.
template <class Table> std::vector<size_t> EmptySlots(const Table& table)
{
    using Slot = void (*)();
    static_assert(std::is_trivially_copyable_v<Table> && sizeof(Table) % sizeof(Slot) == 0,
                  "a hook table holds function pointers only");
    std::vector<size_t> empty;
    for (size_t i = 0; i < sizeof(Table) / sizeof(Slot); ++i)
    {
        Slot slot = nullptr;
        std::memcpy(&slot, reinterpret_cast<const unsigned char*>(&table) + i * sizeof(Slot), sizeof(Slot));
        if (slot == nullptr)
            empty.push_back(i);
    }
    return empty;
}

// What the program had installed by the time its start screen was drawn.
struct InstalledHooks
{
    bool mSeen = false;
    std::vector<size_t> mEmptyHudHooks;
    std::vector<size_t> mEmptyFrontEndHooks;
    std::vector<std::string> mEmptyOthers;
    bool mBackdropDrawn = false;
};
InstalledHooks gInstalled;

void NoteEmpty(bool empty, const char* name)
{
    if (empty)
        gInstalled.mEmptyOthers.push_back(name);
}

void LookAtHooksOnceUp()
{
    KeepWindowActive();
    TickScreens();
    if (gApplication.mEnded)
        return;
    if (++gFrames > kFrameLimit)
    {
        RequestQuit();
        return;
    }
    // Offline the login logs in by itself; the start screen has then been
    // drawn once, with the front end's backdrop.
    if (gCurrentScreen != gStartScreen || gInstalled.mSeen)
        return;
    gInstalled.mSeen = true;
    gInstalled.mEmptyHudHooks = EmptySlots(gHudHooks);
    gInstalled.mEmptyFrontEndHooks = EmptySlots(gFrontEndHooks);
    NoteEmpty(gCreateGUIDeathmatchScore == nullptr, "gCreateGUIDeathmatchScore");
    NoteEmpty(gCreateGUIDominationWindow == nullptr, "gCreateGUIDominationWindow");
    NoteEmpty(gCreateGUILobbyWindow == nullptr, "gCreateGUILobbyWindow");
    NoteEmpty(gCreateGUILoungeWindow == nullptr, "gCreateGUILoungeWindow");
    NoteEmpty(gCreateGUIRelicConquestWindow == nullptr, "gCreateGUIRelicConquestWindow");
    NoteEmpty(gCreateGUITutorialBox == nullptr, "gCreateGUITutorialBox");
    NoteEmpty(gSendTutorialMessage == nullptr, "gSendTutorialMessage");
    NoteEmpty(gRunChatInputLine == nullptr, "gRunChatInputLine");
    NoteEmpty(gRecreateRenderTargets == nullptr, "gRecreateRenderTargets");
    NoteEmpty(gMessageScreen == nullptr, "gMessageScreen");
    NoteEmpty(gLoginScreen == nullptr, "gLoginScreen");
    NoteEmpty(gStartScreen == nullptr, "gStartScreen");
    NoteEmpty(gApplication.mOnInit == nullptr, "Application::mOnInit");
    NoteEmpty(gApplication.mOnQuit == nullptr, "Application::mOnQuit");
    NoteEmpty(gApplication.mOnActivate == nullptr, "Application::mOnActivate");
    NoteEmpty(gApplication.mOnDeactivate == nullptr, "Application::mOnDeactivate");
    NoteEmpty(gApplication.mOnChar == nullptr, "Application::mOnChar");
    gInstalled.mBackdropDrawn = gFrontEndBackground.mLoaded && gFrontEndBackground.mTopBox != nullptr;
    RequestQuit();
}

void EnterLoginAndLookAtHooks()
{
    gApplication.mOnFrame = LookAtHooksOnceUp;
    gRealLogin->mEnter();
}

std::string Slots(const std::vector<size_t>& slots)
{
    std::string text;
    for (size_t slot : slots)
        text += " " + std::to_string(slot);
    return text;
}
} // namespace

// The program as main starts it, up at its start screen: every hook of the
// tables through which the client reaches the interface and the front end
// is filled in (a null one would only make the client skip what it asked
// for), and quitting takes the front end's backdrop down with the GUI and
// the device it was made on.
TEST(LocalGameRoute, TheProgramIsUpWithEveryHookInstalledAndQuitsWithoutTheBackdrop)
{
    const GameFolder game = EnterGameFolder("hooksInstalled");
    InstallWatchedProgram(EnterLoginAndLookAtHooks, "local");

    DisplayInputIgnored onlyTheTestsInput;
    EXPECT_EQ(ClientMain(), 0);

    LeaveGameFolder(game);
    ASSERT_TRUE(gInstalled.mSeen) << "the start screen never came, after " << gFrames << " frames";
    // Slots count from 0 in the order of the members in client/hudHooks.h
    // and client/frontEndHooks.h.
    EXPECT_TRUE(gInstalled.mEmptyHudHooks.empty()) << "empty HUD hooks:" << Slots(gInstalled.mEmptyHudHooks);
    EXPECT_TRUE(gInstalled.mEmptyFrontEndHooks.empty())
        << "empty front-end hooks:" << Slots(gInstalled.mEmptyFrontEndHooks);
    EXPECT_EQ(gInstalled.mEmptyOthers, std::vector<std::string>());
    EXPECT_TRUE(gInstalled.mBackdropDrawn) << "the start screen drew the front end's backdrop";
    EXPECT_FALSE(gFrontEndBackground.mLoaded);
    EXPECT_EQ(gFrontEndBackground.mBackground, nullptr);
    EXPECT_EQ(gFrontEndBackground.mTopBox, nullptr);
    EXPECT_EQ(gFrontEndBackground.mBottomBox, nullptr);
    EXPECT_EQ(gFrontEndBackground.mTopFrame, nullptr);
    EXPECT_EQ(gFrontEndBackground.mBottomFrame, nullptr);
}
