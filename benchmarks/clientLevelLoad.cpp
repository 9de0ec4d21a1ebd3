// A player's level load, from the server's request to the first game frame
// on the screen: the loading screen with its bar, the music, the terrain and
// its grass, the placed objects and the render warm-up, drawn on the OpenGL
// device under a display (Mesa's software rasteriser where no card is).
// Every shipped level is measured, and a generated level of 1024 x 1024
// samples with 500 objects. The loading monitor remembers each level's time
// from the run before, as it does for a player who has loaded it once.
#include <benchmark/benchmark.h>

#include "app/application.h"
#include "app/settings.h"
#include "audio/audioManager3.h"
#include "benchmarks/support/benchLevel.h"
#include "benchmarks/support/benchWindow.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameFrameRender.h"
#include "client/gameScreen.h"
#include "mireluneSourcePaths.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/window.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/world.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

void Quiet(const char*) {}

const char* const kGeneratedLevel = "generated1024";

struct Screen
{
    bool Open()
    {
        if (!WindowSystemAvailable())
            return false;
        const fs::path folder = fs::temp_directory_path() / "mirelune-bench-clientLevelLoad";
        fs::remove_all(folder);
        fs::create_directories(folder / "levels");
        for (const char* sub : {"data", "system"})
            fs::create_directory_symlink(fs::path(MIRELUNE_GAME_DIR) / sub, folder / sub);
        for (const fs::directory_entry& level : fs::directory_iterator(fs::path(MIRELUNE_GAME_DIR) / "levels"))
            fs::create_directory_symlink(level.path(), folder / "levels" / level.path().filename());
        fs::current_path(folder);
        GetStorage()->SetRoot(folder.c_str());
        // The shipped data folder is only linked: the generated level's
        // object lives in a folder of its own.
        MakeBenchLevel(kGeneratedLevel, 128, 500, "generated/post.cmp");
        SetLogSink(Quiet);

        window = CreateProgramWindow("clientLevelLoad", 0, 0, 1024, 768, false);
        if (window == nullptr)
            return false;
        device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        gApplication.mClientWidth = 1024;
        gApplication.mClientHeight = 768;
        audio = std::make_unique<AudioManager3>(nullptr);
        gGlobalState.audioManager = audio->HasDevice() ? audio.get() : nullptr;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        gSettings.mPlayMusic = true;
        if (font.Load("system/font.xml", device.get()))
            gClientFonts.mFont = &font;
        StartGameFrameRender(device.get());
        return true;
    }
    ~Screen()
    {
        LeaveGameSession();
        StopGameFrameRender();
        gClientFonts.mFont = nullptr;
        gGlobalState.audioManager = nullptr;
        audio.reset();
        CloseBenchWindow(device, window);
    }
    Window* window = nullptr;
    std::unique_ptr<Device3D> device;
    std::unique_ptr<AudioManager3> audio;
    FontDescription2 font;
};

void Dispatch(NetPacket& message)
{
    NetPacket packet;
    packet.SetBytes(message.GetMessageBytes(), message.GetSize());
    HandleReceivedMessage(packet);
}

void BM_ClientLevelLoad(benchmark::State& state, const std::string& level)
{
    Screen screen;
    if (!screen.Open())
    {
        state.SkipWithError("no display");
        return;
    }
    NetPacket message;
    for (auto _ : state)
    {
        TextMessage{level}.Write(message, PACKET_LOAD_LEVEL);
        Dispatch(message);
        if (gClient.mWorld == nullptr)
        {
            state.SkipWithError("the level did not load");
            return;
        }
        gApplication.mLastFrameTime = 1.0f / 60.0f;
        RenderGameFrame(0);
        // Reading a pixel waits until the rasteriser has finished the frame.
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        screen.device->ReadPixels(pixels, width, height);
        screen.device->ScenePresent();
        state.PauseTiming();
        LeaveGameSession();
        state.ResumeTiming();
    }
    state.counters["music"] = gGlobalState.audioManager != nullptr ? 1.0 : 0.0;
}

const int gRegistered = []
{
    std::vector<std::string> levels;
    for (const fs::directory_entry& level : fs::directory_iterator(fs::path(MIRELUNE_GAME_DIR) / "levels"))
    {
        if (fs::exists(level.path() / "world.xml"))
            levels.push_back(level.path().filename().string());
    }
    std::sort(levels.begin(), levels.end());
    levels.push_back(kGeneratedLevel);
    for (const std::string& level : levels)
    {
        benchmark::RegisterBenchmark(("BM_ClientLevelLoad/" + level).c_str(), BM_ClientLevelLoad, level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    }
    return 0;
}();
} // namespace
