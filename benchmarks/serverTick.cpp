// The game server's whole tick as a full local game meets it: the world's
// update, the snapshots and the receive pass, with every player connected
// through the in-process transport and reading what it is sent.
#include "benchmarks/support/benchCrowd.h"
#include "creatures/creature.h"
#include "mireluneSourcePaths.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/netLocalClient.h"
#include "server/netLocalServer.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "util/math/vector3.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kTickSeconds = 0.033f;
constexpr const char* kCharacterReply =
    "<success><character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" /></success>";
// A server world with its players joined and accepted, and the monsters that
// make up the rest of the creatures.
struct LocalGame
{
    LocalGame(int creatures, int players)
    {
        GetStorage()->SetRoot(MIRELUNE_GAME_DIR);
        mServer.mNet = &mNet;
        mServer.mServerId = 0;
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        mServer.mMaxPlayers = 64;
        mServer.StartNet();

        for (int i = 0; i < players; ++i)
        {
            mClients.push_back(std::make_unique<NetLocalClient>());
            NetLocalClient& client = *mClients.back();
            client.Connect("", 0, 0);
            NetPacket join(PACKET_JOIN);
            join.WriteUInt32(uint32_t(100 + i));
            join.WriteUInt32(0);
            join.WriteString("abc123");
            client.Send(join, kSendReliable, 0);
        }
        mServer.ReceivePackets();
        for (PlayerRecord* record : mServer.mPlayers)
        {
            mServer.OnCharacterCheckout(record, kCharacterReply);
        }
        mServer.mPendingCheckouts.Clear();
        for (const std::unique_ptr<NetLocalClient>& client : mClients)
        {
            NetPacket loaded(PACKET_LEVEL_LOADED);
            client->Send(loaded, kSendReliable, 0);
        }
        mServer.ReceivePackets();
        PlaceBenchCrowd(mServer, *mWorld, creatures);
        DrainClients();
    }
    ~LocalGame()
    {
        mServer.StopGame();
        DrainClients();
        for (const std::unique_ptr<NetLocalClient>& client : mClients)
        {
            client->Disconnect();
        }
        mClients.clear();
        mServer.mNet = nullptr;
    }

    // Every client reads what waits for it; the bytes of the first are
    // counted.
    void DrainClients()
    {
        NetPacket packet;
        bool first = true;
        for (const std::unique_ptr<NetLocalClient>& client : mClients)
        {
            while (client->Receive(packet))
            {
                if (first)
                {
                    mFirstClientBytes += packet.GetSize();
                }
            }
            first = false;
        }
    }

    NetLocalServer mNet;
    Server mServer;
    World* mWorld = nullptr;
    std::vector<std::unique_ptr<NetLocalClient>> mClients;
    size_t mFirstClientBytes = 0;
};
} // namespace

// One tick of the server thread's work (the tick's middle and a receive
// pass) with the given creatures, of which the given players are connected
// in-process. The clients' reading is not counted in the time.
static void BM_ServerTick(benchmark::State& state)
{
    LocalGame game(int(state.range(0)), int(state.range(1)));
    const size_t playing = game.mServer.mPlayers.Size();
    const size_t creatures = game.mWorld->mCreatures.Size();
    game.mFirstClientBytes = 0;
    for (auto _ : state)
    {
        game.mServer.Tick(kTickSeconds, nullptr);
        game.mServer.ReceivePackets();
        state.PauseTiming();
        game.DrainClients();
        state.ResumeTiming();
    }
    state.counters["players"] = double(playing);
    state.counters["creatures"] = double(creatures);
    // Game time passes one tick's step per iteration.
    state.counters["bytesPerClientPerSecond"] =
        double(game.mFirstClientBytes) / (double(state.iterations()) * double(kTickSeconds));
}
BENCHMARK(BM_ServerTick)->Args({200, 64})->Unit(benchmark::kMicrosecond);
