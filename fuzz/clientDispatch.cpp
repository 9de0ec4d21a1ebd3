// Hands outside bytes to the client's dispatcher as one server message (a
// batch when its type says so) while a shipped level is loaded and a few
// creatures stand in it: whatever the bytes, the client neither crashes nor
// reads beyond a message, and it keeps a usable world.
#include "app/settings.h"
#include "client/client.h"
#include "client/floatingTextOverlay.h"
#include "client/gameScreen.h"
#include "fuzzSupport.h"
#include "mireluneSourcePaths.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace
{
void Quiet(const char*) {}

uint32_t CreatureId(uint32_t number)
{
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(number);
    return id.GetValue();
}

void Dispatch(NetPacket& message)
{
    const unsigned char* bytes = message.GetMessageBytes();
    NetPacket packet;
    packet.SetBytes(bytes, message.GetSize());
    HandleReceivedMessage(packet);
}

// The level and three creatures, the first of them the player's.
void LoadLevel()
{
    NetPacket message;
    TextMessage{"crossing"}.Write(message, PACKET_LOAD_LEVEL);
    Dispatch(message);
    FuzzSupport::Check(gClient.mWorld != nullptr);
    const char* teams[] = {"Light", "Dark", "Light"};
    for (uint32_t number = 1; number <= 3; ++number)
    {
        CreateCreatureMessage create;
        create.mId = CreatureId(number);
        create.mFile = "data/creatures/reaver.xml";
        create.mTeam = teams[number - 1];
        create.mPosition = PackedPosition::From(Vector3(20.0f + float(number), 0.0f, -20.0f), 0.0f);
        create.mStatusFirst = 0x05;
        create.mStatusSecond = 0x0D;
        create.mHealth = 255;
        create.mKind = CreateCreatureMessage::kPlayer;
        create.mName = "Fuzzer";
        create.Write(message);
        Dispatch(message);
    }
    ThisIsYouMessage you;
    you.mId = CreatureId(1);
    you.mWorldTime = 10.0f;
    you.Write(message);
    Dispatch(message);
}

bool SetUp()
{
    if (!FuzzSupport::EnterScratchFolder("clientDispatch"))
        return false;
    for (const char* sub : {"data", "levels", "system"})
    {
        std::error_code error;
        std::filesystem::create_directory_symlink(std::filesystem::path(MIRELUNE_GAME_DIR) / sub, sub, error);
    }
    GetStorage()->SetRoot(std::filesystem::current_path().c_str());
    SetLogSink(Quiet);
    gSettings.mUsePacketMerging = true;
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    gClient.mMessageLog.Init(5);
    gFloatingTextOverlay = new FloatingTextOverlay(nullptr);
    LoadLevel();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUp();
    static unsigned inputs = 0;
    if (!ready || size == 0 || size > 65536)
        return 0;
    // A level load takes the running game down first, and the next input
    // would pay for a new one: only one input in 64 may ask for a level.
    if (data[0] == PACKET_LOAD_LEVEL && inputs % 64 != 0)
    {
        ++inputs;
        return 0;
    }
    // A level load costs more than all else: every so often, and whenever
    // an input took the level away, the world is made afresh, so that the
    // world does not grow without end.
    if (gClient.mWorld == nullptr || ++inputs % 4096 == 0 || gClient.mWorld->mCreatures.Size() > 512)
        LoadLevel();
    NetPacket packet;
    packet.SetBytes(data, unsigned(size));
    HandleReceivedMessage(packet);
    if (gClient.mWorld != nullptr)
        gClient.mWorld->Update(0.02f);
    if (gFloatingTextOverlay->GetTexts().size() > 256)
        gFloatingTextOverlay->Update(10.0f);
    gPendingScreen = nullptr;
    return 0;
}
