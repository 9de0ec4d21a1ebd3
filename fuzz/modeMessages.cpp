// Feeds outside bytes to the game modes as their own messages, in both
// directions: to each mode of a server world (a shipped level of that mode,
// three joined players and one connection that never joined) as the
// clients' mode messages, and to the same mode of a client world as the
// server's. Whatever arrives, neither side crashes nor reads past a message,
// and the server's players keep their creatures.
//
// The first byte picks the mode and the direction; the rest is a list of
// messages: a selector byte (its low two bits the sender on the server), a
// length byte and that many bytes (the mode's sub-type first). The worlds
// tick between messages now and then.
#include "creatures/creature.h"
#include "fuzz/fuzzServer.h"
#include "mireluneSourcePaths.h"
#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "platform/storage/storage.h"
#include "server/gameMode.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/protocolMessages.h"
#include "server/server.h"
#include "util/log.h"
#include "util/random.h"
#include "world/gameMode.h"
#include "world/world.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using FuzzSupport::Check;
using FuzzSupport::SilentNetServer;

namespace
{
// One shipped level for each mode.
const char* const kLevels[] = {"vale", "crossing", "shrines", "tutorial", "lobby", "lounge"};
constexpr size_t kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);

void Quiet(const char*) {}

// A server hosting the level with its mode.
struct HostedMode
{
    explicit HostedMode(const char* level)
    {
        SeedRand15(1);
        mServer.mNet = &mNet;
        mServer.mServerId = 1;
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        Check(mWorld->Load(level, nullptr));
        mWorld->mGameMode = CreateGameMode(mWorld->mGameVariant, mWorld);
        Check(mWorld->mGameMode != nullptr);
        mServer.mWorld = mWorld;
        const char* classes[] = {"Templar", "Witch", "Reaver"};
        for (int i = 0; i < 4; ++i)
        {
            const unsigned char address[4] = {10, 2, 0, uint8_t(i + 1)};
            mPlayers.push_back(new NetPlayer(address, 5000));
        }
        for (int i = 0; i < 3; ++i)
        {
            FuzzSupport::JoinPlayer(mServer, mPlayers[i], uint32_t(300 + i), uint8_t(i % 2), classes[i],
                                    std::string("M") + char('0' + i));
        }
        for (NetPlayer* player : mPlayers)
        {
            mServer.OnConnect(player);
        }
    }
    ~HostedMode()
    {
        for (NetPlayer* player : mEnded)
        {
            mServer.OnDisconnect(player);
        }
        mServer.StopGame();
        for (NetPlayer* player : mPlayers)
        {
            player->Release();
        }
    }

    // Ended connections come back, so that every input meets the players.
    void LetBackIn()
    {
        for (NetPlayer* player : mNet.mDisconnected)
        {
            mEnded.push_back(player);
            mServer.mDroppedSenders.Remove(player);
        }
        mNet.mDisconnected.clear();
        // And with full budgets, so that the handlers behind them are
        // reached however many inputs came before.
        mServer.mBudget.Clear();
    }

    void CheckConsistent()
    {
        for (PlayerRecord* record : mServer.mPlayers)
        {
            if (record->mCreature != nullptr)
            {
                Check(record->mCreature->mPlayer == record);
                Check(mWorld->mCreatures.Contains(record->mCreature));
            }
        }
    }

    SilentNetServer mNet;
    Server mServer;
    World* mWorld = nullptr;
    std::vector<NetPlayer*> mPlayers;
    std::vector<NetPlayer*> mEnded;
};

// A client's world of the level with its mode, reading the server's side.
struct ShownMode
{
    explicit ShownMode(const char* level)
    {
        mWorld = std::make_unique<World>(World::kClient);
        Check(mWorld->Load(level, nullptr));
        mWorld->mGameMode = CreateGameMode(mWorld->mGameVariant, mWorld.get());
        Check(mWorld->mGameMode != nullptr);
    }
    std::unique_ptr<World> mWorld;
};

// Loading a level costs far more than the messages: one world serves a run
// of inputs before it is made afresh, so that no state grows without end.
constexpr int kInputsPerWorld = 256;
std::unique_ptr<HostedMode> gHosted[kLevelCount];
std::unique_ptr<ShownMode> gShown[kLevelCount];
int gInputs[2][kLevelCount] = {};

void EndGames()
{
    for (size_t i = 0; i < kLevelCount; ++i)
    {
        gHosted[i].reset();
        gShown[i].reset();
    }
}

// The matches' logs are written into a folder of the target's own.
bool SetUp()
{
    SetLogSink(Quiet);
    if (!FuzzSupport::EnterScratchFolder("modeMessages") || !FuzzSupport::LinkGameFolder(MIRELUNE_GAME_DIR, {"logs"}))
    {
        return false;
    }
    GetStorage()->SetRoot(std::filesystem::current_path().c_str());
    // Before the storage goes at exit: ending a match writes its log.
    std::atexit(EndGames);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUp();
    if (!ready || size < 1 || size > 65536)
    {
        return 0;
    }
    const size_t mode = (data[0] >> 1) % kLevelCount;
    const bool toServer = (data[0] & 1) == 0;
    int& inputs = gInputs[toServer ? 0 : 1][mode];
    if (++inputs >= kInputsPerWorld)
    {
        gHosted[mode].reset();
        gShown[mode].reset();
        inputs = 0;
    }
    if (toServer && gHosted[mode] == nullptr)
    {
        gHosted[mode] = std::make_unique<HostedMode>(kLevels[mode]);
    }
    if (!toServer && gShown[mode] == nullptr)
    {
        gShown[mode] = std::make_unique<ShownMode>(kLevels[mode]);
    }
    HostedMode* hosted = toServer ? gHosted[mode].get() : nullptr;
    World* world = toServer ? hosted->mWorld : gShown[mode]->mWorld.get();
    if (hosted != nullptr)
    {
        hosted->LetBackIn();
    }
    size_t position = 1;
    unsigned messages = 0;
    while (position + 2 <= size)
    {
        const uint8_t selector = data[position];
        const size_t length = std::min<size_t>(data[position + 1], size - position - 2);
        position += 2;
        std::vector<uint8_t> bytes(1, uint8_t(PACKET_GAME_MODE));
        bytes.insert(bytes.end(), data + position, data + position + length);
        position += length;
        NetPacket packet;
        packet.SetBytes(bytes.data(), unsigned(bytes.size()));
        if (hosted != nullptr)
        {
            // Through the server's own reading of a client's message.
            packet.MarkReceived();
            packet.SetSender(hosted->mPlayers[selector & 3]);
            hosted->mServer.HandlePacket(&packet);
            hosted->CheckConsistent();
        }
        else if (world->mGameMode != nullptr)
        {
            // As the client's dispatcher hands it on: the sub-type as the type.
            GameModeHeader header;
            if (header.Read(packet))
            {
                packet.SetType(header.mSubType);
                world->mGameMode->HandlePacket(nullptr, &packet);
            }
        }
        if (++messages % 8 == 0)
        {
            world->mTimeStep = 0.05f;
            world->Update(0.05f);
            if (hosted != nullptr)
            {
                hosted->mServer.FlushMergePacket();
                hosted->CheckConsistent();
            }
        }
    }
    if (hosted != nullptr)
    {
        hosted->mServer.FlushMergePacket();
        hosted->CheckConsistent();
    }
    return 0;
}
