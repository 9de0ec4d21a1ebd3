// A player of a match played across processes: a client without a device
// that joins a hosted game over the network, walks up to an enemy and fights
// until the match is over.
//
//   matchPeer play <folder> <port> <player id> <character id>
//
// It runs in its folder (the storage root), writes application.log there
// and ends by itself once it has heard the match's end. Exit status 0 means
// that end was reached.

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/gameConnection.h"
#include "client/gameScreen.h"
#include "client/hudHooks.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/net/netClient.h"
#include "platform/storage/storage.h"
#include "platform/system/fileWrite.h"
#include "platform/system/quitSignal.h"
#include "platform/system/time.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Bounds a peer that never sees its end, in seconds of its own clock: a
// failure to report, not a measure of anything, far above what a match takes
// on any machine (the test that starts the peer waits as long).
constexpr double kGiveUpSeconds = 600.0;

void PeerLogSink(const char* line)
{
    AppendBytesToFile("application.log", line, std::strlen(line));
    std::fputs(line, stdout);
    std::fflush(stdout);
}

bool EnterFolder(const char* folder)
{
    std::error_code error;
    fs::current_path(folder, error);
    if (error)
    {
        std::fprintf(stderr, "cannot enter %s\n", folder);
        return false;
    }
    GetStorage()->SetRoot(fs::current_path().c_str());
    SetLogSink(PeerLogSink);
    InstallQuitSignals();
    return true;
}

// The nearest living enemy the client knows of, a player before any of the
// level's beasts; null when there is none.
Creature* NearestEnemy(Creature* own, bool players)
{
    Creature* nearest = nullptr;
    float best = 0.0f;
    for (Creature* creature : gClient.mWorld->mCreatures)
    {
        if (creature == own || !creature->IsAlive() || !own->IsEnemy(creature) || creature->mIsPlayer != players)
            continue;
        const float dx = creature->mPosition.x - own->mPosition.x;
        const float dz = creature->mPosition.z - own->mPosition.z;
        const float distance = dx * dx + dz * dz;
        if (nearest == nullptr || distance < best)
        {
            nearest = creature;
            best = distance;
        }
    }
    return nearest;
}

// The match's end as the player hears it in the chat: the line that names
// the winner or the draw.
std::string gEndLine;

bool HearChatLine(const char* text, int)
{
    const std::string line = text != nullptr ? text : "";
    LogInfo("Heard: %s", line.c_str());
    if (gEndLine.empty() && (line.find("wins game with") != std::string::npos || line == "WE HAVE A DRAW"))
        gEndLine = line;
    return true;
}

int Play(const char* folder, const char* port, const char* playerId, const char* characterId)
{
    if (!EnterFolder(folder))
        return 2;
    // The program without a device makes one without a display: the level's
    // and the creatures' meshes load through it.
    Window* window = CreateProgramWindow("matchPlayer", 0, 0, 32, 32, true);
    Device3D* device = new Device3D(window, true);
    gApplication.mDevice = device;
    // The chat is all of the interface this player reads.
    gHudHooks.mAddChatLine = HearChatLine;
    gClient.mPlayer =
        new SessionAccount{uint32_t(std::strtoul(playerId, nullptr, 10)), std::string("session") + playerId};
    gClient.mMessageLog.Init(5);
    Settings::SetText(gSettings.mPlayerCharacterFile, characterId);
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    gServerToJoin.mAddress = "127.0.0.1";
    gServerToJoin.mPort = static_cast<unsigned short>(std::atoi(port));
    gClient.mNet = new NetClient();
    gCurrentScreen = &kGameScreen;
    gPendingScreen = nullptr;

    const double start = MonotonicSeconds();
    double previous = start;
    bool playing = false;
    bool walked = false;
    Creature* attacking = nullptr;
    // The least health the player's creature showed in the match: the
    // creature of a player who fell may be gone by its end.
    int lowest = -1;
    int maximum = 0;
    int status = 1;
    while (MonotonicSeconds() - start < kGiveUpSeconds && !QuitSignalReceived())
    {
        const double now = MonotonicSeconds();
        gApplication.mLastFrameTime = float(now - previous);
        previous = now;
        KeepConnecting();
        GameScreen::Frame();
        if (!gEndLine.empty())
        {
            LogInfo("The match is over: %s", gEndLine.c_str());
            if (Creature* own = gGlobalState.playerCharacter)
            {
                LogInfo("Health at the end: %d of %d", int(own->mHealth.current), int(own->mHealth.maximum));
                if (attacking != nullptr)
                    LogInfo("Health of %s at the end: %d of %d", attacking->mName != nullptr ? attacking->mName : "",
                            int(attacking->mHealth.current), int(attacking->mHealth.maximum));
            }
            if (playing)
                LogInfo("Least health in the match: %d of %d", lowest, maximum);
            status = 0;
            break;
        }
        Creature* own = gGlobalState.playerCharacter;
        if (own != nullptr && gClient.mWorld != nullptr)
        {
            const int health = int(own->mHealth.current);
            lowest = lowest < 0 ? health : std::min(lowest, health);
            maximum = std::max(maximum, int(own->mHealth.maximum));
            if (!playing)
            {
                LogInfo("Playing as %s", own->mName != nullptr ? own->mName : "");
                playing = true;
            }
            if (!walked && own->IsAlive())
            {
                // A few steps from where the game put the character.
                gClient.mDestination = Vector3(own->mPosition.x + 4.0f, own->mPosition.y, own->mPosition.z + 4.0f);
                walked = true;
            }
            Creature* enemy = nullptr;
            if (own->IsAlive())
            {
                enemy = NearestEnemy(own, true);
                if (enemy == nullptr)
                    enemy = NearestEnemy(own, false);
            }
            if (enemy != nullptr && enemy != attacking)
            {
                LogInfo("Attacking %s", enemy->mName != nullptr ? enemy->mName : "");
                gClient.SendSetTarget(enemy, true);
            }
            attacking = enemy;
        }
        SleepMs(15);
    }
    if (status != 0)
        LogError("The match's end never reached this player");
    gCurrentScreen = nullptr;
    GameScreen::Leave();
    delete gClient.mNet;
    gClient.mNet = nullptr;
    delete gClient.mPlayer;
    gClient.mPlayer = nullptr;
    gHudHooks.mAddChatLine = nullptr;
    gApplication.mDevice = nullptr;
    delete device;
    DestroyProgramWindow(window);
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "play") == 0)
        return Play(argv[2], argv[3], argv[4], argv[5]);
    std::fprintf(stderr, "usage: matchPeer play <folder> <port> <player id> <character id>\n");
    return 2;
}
