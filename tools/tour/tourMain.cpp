// The rendered tour: runs the game program's own screens in the game folder it
// is started in, steps them with the input a player would give, and saves the
// frame at each stop as a PNG in the output folder. Each saved picture gets a
// line "<file>\t<caption>" in captions.txt there, from which the tour script
// writes the index page.
//
// Usage: tour <leg> <output folder>, the leg one of
//   login     the login form of an online start
//   game      offline: the start screen, the character wizard, a game of each
//             mode with its window, and the map window
//   edit      the level editor with a level open
//   launcher  the launcher's window while it checks for updates
// The exit code is 0 when every picture of the leg was saved.

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientMain.h"
#include "client/editorLevelList.h"
#include "client/editorScreen.h"
#include "client/gameScreen.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/frontEndScreens.h"
#include "frontend/startScreen.h"
#include "interface/guiMapWindow.h"
#include "interface/hudHooks.h"
#include "interface/modeWindows.h"
#include "launcher/launcher.h"
#include "launcher/launcherDisplay.h"
#include "launcher/launcherSettings.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/launcherWindow.h"
#include "platform/input/keyboard.h"
#include "platform/net/netClientInterface.h"
#include "server/registeredServer.h"
#include "tools/tour/pngFile.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/world.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A stop longer than this (a level that never loads, a screen never reached)
// ends the leg as failed instead of leaving the program running.
constexpr double kStepLimitSeconds = 180.0;

std::string gOutputFolder;
std::string gFailure;
int gShots = 0;

void Fail(const std::string& why)
{
    if (gFailure.empty())
        gFailure = why;
    LogError("Tour: %s", why.c_str());
}

bool SavePicture(const char* file, const char* caption, const std::vector<uint32_t>& pixels, unsigned width,
                 unsigned height)
{
    if (pixels.empty() || IsBlankPicture(pixels))
    {
        Fail(std::string("the frame for ") + file + " is blank");
        return false;
    }
    const std::string path = gOutputFolder + "/" + file;
    if (!WritePngFile(path.c_str(), pixels.data(), width, height))
    {
        Fail("cannot write " + path);
        return false;
    }
    std::ofstream captions(gOutputFolder + "/captions.txt", std::ios::app);
    captions << file << '\t' << caption << '\n';
    ++gShots;
    LogInfo("Tour: saved %s", path.c_str());
    return true;
}

// The frame the program presented last.
bool SaveFrame(const char* file, const char* caption)
{
    Device3D* device = gApplication.mDevice;
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    if (device == nullptr || !device->ReadPixels(pixels, width, height))
    {
        Fail(std::string("cannot read the frame for ") + file);
        return false;
    }
    return SavePicture(file, caption, pixels, width, height);
}

// One stop of the tour: wait until the state is reached, let it run for a
// while (fades, the carousel's turn, a level's first moments), then act.
struct TourStep
{
    std::string mWhat;
    std::function<bool()> mReached;
    double mSettleSeconds = 0.0;
    std::function<bool()> mAct;
};

std::vector<TourStep> gSteps;
size_t gStep = 0;
bool gStepReached = false;
Clock::time_point gStepStart;
Clock::time_point gReachedAt;

double SecondsSince(Clock::time_point then)
{
    return std::chrono::duration<double>(Clock::now() - then).count();
}

// For a stop that is never reached: the creatures the client sees.
void LogWhatIsThere()
{
    World* world = gClient.mWorld;
    LogInfo("Tour: the player's creature is %s; %d creatures in the client's world",
            gGlobalState.playerCharacter != nullptr ? "there" : "missing",
            world != nullptr ? int(world->mCreatures.Size()) : -1);
    if (world == nullptr)
        return;
    for (Creature* creature : world->mCreatures)
        LogInfo("Tour:   %s%s", creature->mName != nullptr ? creature->mName : "(no name)",
                creature->mIsBot ? " (bot)" : "");
}

// The application's frame: the screens' own frame, then the tour's next move.
void TourFrame()
{
    TickScreens();
    // After a failure the program is on its way out.
    if (gApplication.mEnded || !gFailure.empty())
        return;
    if (gStep >= gSteps.size())
    {
        RequestQuit();
        return;
    }
    if (gStep == 0 && gStepStart == Clock::time_point())
        gStepStart = Clock::now();
    TourStep& step = gSteps[gStep];
    if (!gStepReached)
    {
        if (step.mReached && !step.mReached())
        {
            if (SecondsSince(gStepStart) > kStepLimitSeconds)
            {
                LogWhatIsThere();
                Fail("never reached: " + step.mWhat);
                RequestQuit();
            }
            return;
        }
        gStepReached = true;
        gReachedAt = Clock::now();
    }
    if (SecondsSince(gReachedAt) < step.mSettleSeconds)
        return;
    LogInfo("Tour: %s", step.mWhat.c_str());
    if (step.mAct && !step.mAct())
    {
        Fail("failed: " + step.mWhat);
        RequestQuit();
        return;
    }
    ++gStep;
    gStepReached = false;
    gStepStart = Clock::now();
}

void Press(int key)
{
    if (Keyboard* keyboard = gApplication.mKeyboard)
    {
        keyboard->OnKeyEvent(key, true, false);
        keyboard->OnKeyEvent(key, false, false);
    }
}

bool OnScreen(const Screen* screen)
{
    return screen != nullptr && gCurrentScreen == screen && gPendingScreen == nullptr;
}

bool LocalServerHosted()
{
    if (gClient.mPlayer == nullptr)
        return false;
    for (RegisteredServer* server : gClient.mPlayer->mHostedServers)
        if (server->mServerId == 0)
            return true;
    return false;
}

// In the game with the player's creature there, and bots beside it where the
// mode fights.
bool InGame(bool withBots)
{
    if (!OnScreen(&kGameScreen) || gGlobalState.playerCharacter == nullptr || gClient.mWorld == nullptr)
        return false;
    if (!withBots)
        return true;
    for (Creature* creature : gClient.mWorld->mCreatures)
        if (creature != gGlobalState.playerCharacter && creature->mIsBot)
            return true;
    return false;
}

// What the in-game menu's disconnect does.
bool LeaveGame()
{
    gGlobalState.playerCharacter = nullptr;
    if (gClient.mNet != nullptr)
        gClient.mNet->Disconnect();
    gPendingScreen = gStartScreen;
    return true;
}

bool BackAtStart()
{
    return OnScreen(gStartScreen) && !LocalServerHosted();
}

struct ModeGame
{
    const char* mLevel; // null: the tutorial, started as its button does
    bool mBots;         // the mode fills the teams with bots
    const char* mFile;
    const char* mCaption;
};

const ModeGame kModeGames[] = {
    {"vale", false, "04-deathmatch.png", "Deathmatch on the vale with the scoreboard"},
    {"crossing", true, "06-domination.png", "Domination on the crossing against bots, with the outposts and the teams"},
    {"shrines", true, "07-relic-conquest.png",
     "RelicConquest on the shrines against bots, with the relics and the teams"},
    {"lobby", false, "08-lobby.png", "The Lobby, where players gather before a match, with its window"},
    {"lounge", false, "09-lounge.png", "The Lounge, where players wait between matches, with its teams"},
    {nullptr, false, "10-tutorial.png", "The tutorial with its instruction box"},
};

void AddGameSteps()
{
    gSteps.push_back({"the start screen with the shipped characters", [] { return OnScreen(gStartScreen); }, 3.0,
                      []
                      {
                          LogInfo("Tour: %d places on the ring", int(StartScreen::GetSlots().size()));
                          return SaveFrame("02-start.png", "The start screen: the carousel of the shipped characters");
                      }});
    gSteps.push_back({"to the character wizard", nullptr, 0.0,
                      []
                      {
                          StartScreen::OnCreateCharacter();
                          return true;
                      }});
    gSteps.push_back({"a class chosen in the wizard", [] { return OnScreen(&kCreateCharacterScreen); }, 1.0,
                      []
                      {
                          const auto& classes = CreateCharacterScreen::GetClasses();
                          if (!classes.empty())
                              CreateCharacterScreen::SelectClass(classes.front().mName);
                          return true;
                      }});
    gSteps.push_back({"the character wizard", nullptr, 1.5,
                      [] { return SaveFrame("03-create-character.png", "Creating a character: the classes"); }});
    gSteps.push_back({"back to the start screen", nullptr, 0.0,
                      []
                      {
                          CreateCharacterScreen::OnBack();
                          return true;
                      }});
    for (const ModeGame& game : kModeGames)
    {
        gSteps.push_back({std::string("start a game on ") + (game.mLevel != nullptr ? game.mLevel : "the tutorial"),
                          BackAtStart, 1.0,
                          [&game]
                          {
                              // Bots at full strength where the mode takes them, as in a practice game.
                              LocalMasterServerConnection::SetUseBotsUpTo(game.mBots ? 6 : 0);
                              LocalMasterServerConnection::SetBotHandicap(100);
                              if (game.mLevel == nullptr)
                              {
                                  StartScreen::StartTutorial();
                                  return true;
                              }
                              return StartScreen::StartLocalGame(game.mLevel);
                          }});
        // The mode's window comes up on its key, as the player calls it; the
        // tutorial's box shows by itself.
        gSteps.push_back({std::string("in the game: ") + game.mFile, [&game] { return InGame(game.mBots); }, 5.0,
                          [&game]
                          {
                              if (game.mLevel != nullptr)
                                  Press(int(gSettings.mKeyMap.mToggleGameModeOverlay));
                              return true;
                          }});
        gSteps.push_back({std::string("the mode's window: ") + game.mFile, nullptr, 1.5,
                          [&game]
                          {
                              const bool saved = SaveFrame(game.mFile, game.mCaption);
                              if (game.mLevel != nullptr)
                                  Press(int(gSettings.mKeyMap.mToggleGameModeOverlay));
                              return saved;
                          }});
        if (game.mLevel != nullptr && std::strcmp(game.mLevel, "vale") == 0)
        {
            gSteps.push_back({"open the map window", nullptr, 0.5,
                              []
                              {
                                  Press(int(gSettings.mKeyMap.mToggleMap));
                                  return true;
                              }});
            gSteps.push_back({"the map window", [] { return gGUIMap != nullptr && gGUIMap->mBigMapOpen; }, 1.5,
                              []
                              {
                                  const bool saved = SaveFrame("05-map.png", "The map window over the Deathmatch");
                                  Press(int(gSettings.mKeyMap.mToggleMap));
                                  return saved;
                              }});
        }
        gSteps.push_back({std::string("leave the game: ") + game.mFile, nullptr, 0.0, LeaveGame});
    }
    gSteps.push_back({"back at the start screen at the end", BackAtStart, 0.5, nullptr});
}

void AddLoginSteps()
{
    gSteps.push_back({"the login form", [] { return OnScreen(gLoginScreen); }, 2.5,
                      [] { return SaveFrame("01-login.png", "The login screen of an online start"); }});
}

void AddEditSteps()
{
    gSteps.push_back({"the editor's level list", [] { return OnScreen(&kEditorLevelListScreen); }, 1.0,
                      [] { return EditorLevelList::Choose("vale"); }});
    gSteps.push_back({"the editor with the vale open",
                      [] { return OnScreen(&kEditorScreen) && gClient.mWorld != nullptr; }, 3.0,
                      [] { return SaveFrame("11-editor.png", "The level editor with the vale open"); }});
}

int gExitStatus = 0;

// The application ends the process through this; here the program returns
// from ClientMain instead, so that the tour can report.
void KeepProcess(int status)
{
    gExitStatus = status;
}

int RunClientLeg(const char* commandLine)
{
    gApplication.OpenLog();
    gApplication.mExitProcess = KeepProcess;
    gApplication.mCommandLine = commandLine;
    InstallHudHooks();
    InstallModeWindowMakers();
    InstallFrontEndScreens();
    int code = ClientMain(TourFrame);
    if (code == 0)
        code = gExitStatus;
    if (code != 0)
        Fail("the program ended with " + std::to_string(code));
    else if (gStep < gSteps.size() && gFailure.empty())
        Fail("the program ended before the tour did: " + gSteps[gStep].mWhat);
    return gFailure.empty() ? 0 : 1;
}

// The launcher's window as the launcher shows it; every frame shown is kept,
// and nothing stops to ask: a question takes its second answer (cancel, no).
class TourLauncherDisplay : public WindowLauncherDisplay
{
public:
    void Present(const LauncherFrame& frame) override
    {
        WindowLauncherDisplay::Present(frame);
        mLast = frame;
    }
    QuestionAnswer Ask(const char* caption, const char*, const char*, const char*, bool) override
    {
        LogInfo("Tour: the launcher asks \"%s\"; no", caption);
        return QuestionAnswer::Second;
    }
    void ShowError(const char* text) override { LogInfo("Tour: the launcher reports \"%s\"", text); }

    LauncherFrame mLast;
};

void WriteLauncherLog(const char* line)
{
    std::ofstream("launcher.log", std::ios::app) << line;
}

int RunLauncherLeg()
{
    SetLogSink(WriteLauncherLog);
    LauncherSettings settings = DefaultLauncherSettings();
    // A patch server that refuses at once: the window shows its check for
    // updates, and nothing is fetched or started.
    settings.mPatchBaseUrl = "http://127.0.0.1:9/";
    settings.mDumpUploadUrl = "http://127.0.0.1:9/";
    if (!LauncherWindowOpen("Launcher", kLauncherFrameWidth, kLauncherFrameHeight))
    {
        Fail("the launcher's window cannot be opened");
        return 1;
    }
    TourLauncherDisplay display;
    {
        Launcher launcher(settings, display,
                          [](const std::string& program, const std::vector<std::string>&)
                          {
                              LogInfo("Tour: the launcher would start %s", program.c_str());
                              return true;
                          });
        launcher.Run("");
    }
    LauncherWindowClose();
    SavePicture("12-launcher.png", "The launcher's window while it checks for updates", display.mLast,
                kLauncherFrameWidth, kLauncherFrameHeight);
    return gFailure.empty() ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: tour <login|game|edit|launcher> <output folder>\n");
        return 2;
    }
    const std::string leg = argv[1];
    gOutputFolder = argv[2];
    int code = 2;
    if (leg == "login")
    {
        AddLoginSteps();
        // The launcher's switch: the program runs without going through it,
        // online, and shows the login form.
        code = RunClientLeg("-launcher -username Tourist");
    }
    else if (leg == "game")
    {
        AddGameSteps();
        code = RunClientLeg("local");
    }
    else if (leg == "edit")
    {
        AddEditSteps();
        code = RunClientLeg("edit");
    }
    else if (leg == "launcher")
        code = RunLauncherLeg();
    else
    {
        std::fprintf(stderr, "tour: unknown leg \"%s\"\n", leg.c_str());
        return 2;
    }
    if (!gFailure.empty())
        std::fprintf(stderr, "tour %s: %s\n", leg.c_str(), gFailure.c_str());
    std::fprintf(stderr, "tour %s: %d pictures saved\n", leg.c_str(), gShots);
    return code;
}
