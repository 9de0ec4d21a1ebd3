// makeRecording <game folder>: makes data/recordings/benchmark.mlr, a short
// recording of a bot match on a shipped level, played by the game itself:
// an in-process server fills the teams with bots, the client joins with an
// offline character and records what it receives while its camera follows
// its creature. The benchmark plays this recording back. The match runs in
// real time, so two runs differ in their timings; see tools/README.md.

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/gameScreen.h"
#include "client/recording.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "server/netLocalClient.h"
#include "server/registeredServer.h"
#include "tools/content/contentFiles.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/particleSystemManager.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Seconds of the match after the player's creature was named.
constexpr double kRecordedSeconds = 14.0;
constexpr float kFrameSeconds = 0.02f;

// A game folder of the tool's own: the shipped data, levels and system
// files, one offline character, and a match that starts at once (the bots
// join only when it runs).
bool MakeScratchFolder(const fs::path& game, const fs::path& folder, std::string& error)
{
    std::error_code failed;
    fs::create_directories(folder / "localCharacters", failed);
    for (const char* sub : {"data", "levels"})
        fs::create_directory_symlink(fs::absolute(game / sub), folder / sub, failed);
    fs::create_directory(folder / "system", failed);
    for (const auto& entry : fs::directory_iterator(game / "system", failed))
    {
        if (entry.path().filename() != "dominationSettings.xml")
            fs::create_symlink(fs::absolute(entry.path()), folder / "system" / entry.path().filename(), failed);
    }
    std::ifstream in(game / "system" / "dominationSettings.xml");
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = settings.find("startTime=\"");
    if (start == std::string::npos)
    {
        error = "system/dominationSettings.xml has no start time";
        return false;
    }
    settings.replace(start, settings.find('"', start + 11) - start + 1, "startTime=\"0\"");
    std::ofstream(folder / "system" / "dominationSettings.xml") << settings;
    std::ofstream(folder / "localCharacters" / "aldric.xml")
        << "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n";
    return true;
}

// One frame of the game screen, the camera placed as the renderer would.
void Frame()
{
    GameScreen::Frame();
    if (gCamera != nullptr && gClient.mWorld != nullptr)
        gCamera->Update(kFrameSeconds, gClient.mWorld, true);
    SleepMs(5);
}

bool PlayAndRecord(const fs::path& folder, std::vector<uint8_t>& recording, std::string& error)
{
    // The level's objects load their meshes through a device; a window's
    // software device serves.
    Window* window = CreateProgramWindow("makeRecording", 0, 0, 320, 240, true);
    if (window == nullptr)
    {
        error = "no window for a device";
        return false;
    }
    auto device = std::make_unique<Device3D>(window, true);
    gApplication.mDevice = device.get();
    gApplication.mLastFrameTime = kFrameSeconds;
    GetStorage()->SetRoot(folder.c_str());
    LocalMasterServerConnection::ResetConfiguration();
    LocalMasterServerConnection::SetMapCycle("crossing");
    LocalMasterServerConnection::SetUseBotsUpTo(6);
    gClient.mPlayer = new SessionAccount{7, "recordingTool"};
    gClient.mMessageLog.Init(5);
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    gSettings.mUsePacketMerging = true;
    gSettings.mRecordGame = true;
    gCurrentScreen = &kGameScreen;

    RegisteredServer server;
    server.mLocalMode = true;
    server.mServerId = 0;
    server.StartThread();
    gClient.mNet = new NetLocalClient();
    for (int frame = 0; frame < 4000 && !gClient.mNet->Connect("", 0, 0); ++frame)
        Frame();
    for (int frame = 0; frame < 6000 && gGlobalState.playerCharacter == nullptr; ++frame)
        Frame();
    const bool named = gGlobalState.playerCharacter != nullptr;
    const double start = MonotonicSeconds();
    while (named && MonotonicSeconds() - start < kRecordedSeconds)
        Frame();
    GameScreen::Leave();
    gCurrentScreen = nullptr;
    gPendingScreen = nullptr;
    delete gClient.mNet;
    gClient.mNet = nullptr;
    server.StopThread();
    delete gClient.mPlayer;
    gClient.mPlayer = nullptr;
    delete gCamera;
    gCamera = nullptr;
    device->Release(gSkyDomeTexture);
    device->Release(gCloudTexture);
    device->Release(gSkyDomeMesh);
    gParticleSystemManager.Clear();
    gApplication.mDevice = nullptr;
    device.reset();
    DestroyProgramWindow(window);
    if (!named)
    {
        error = "the server never named the player's creature";
        return false;
    }
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(folder / "recordedGames", failed))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        recording.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (recording.size() <= GameRecorder::kHeaderSize)
    {
        error = "nothing was recorded";
        return false;
    }
    return true;
}

bool MakeAll(const fs::path& game, std::vector<ContentFiles::OutputFile>& files, std::string& error)
{
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() / ("mirelune-recording-" + std::to_string(random()));
    const fs::path previous = fs::current_path();
    bool made = MakeScratchFolder(game, folder, error);
    std::vector<uint8_t> recording;
    if (made)
    {
        fs::current_path(folder);
        made = PlayAndRecord(folder, recording, error);
        fs::current_path(previous);
        GetStorage()->SetRoot("");
    }
    std::error_code failed;
    fs::remove_all(folder, failed);
    if (made)
        files.push_back({"data/recordings/benchmark.mlr", std::move(recording)});
    return made;
}
} // namespace

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeRecording", "the benchmark's recorded bot match", MakeAll);
}
