// What the game server's traffic costs on the wire: a full game's tick with
// every player connected over UDP on loopback, with the transport's range
// coder off and on, and with the server's own squeezing of its larger
// messages (once for all players) off and on; in a crowd that stands, and in
// a busy game where players walk, talk and fight. The bytes are the clients'
// received datagrams as the transport counts them (its own headers included, the UDP and IP headers
// not), per client and per second of game time; the time is the server
// thread's tick and receive pass, which is where datagrams are squeezed and
// sent. Ticks are paced at the game's rate, so that the transport's own
// clocks (pings, resends, acknowledgements) run as in play; the clients are
// drained on this thread between ticks, outside the timing.
//
// The server never thins unreliable messages as a round trip grows (it once
// dropped nearly every snapshot here), so these are the bytes it sends.
#include "benchmarks/support/benchCrowd.h"
#include "creatures/creature.h"
#include "mireluneSourcePaths.h"
#include "platform/net/netClient.h"
#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServer.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/protocolMessages.h"
#include "server/server.h"
#include "tests/support/loopbackGame.h"
#include "util/math/vector3.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kTickSeconds = 0.033f;
// What the UDP and IPv4 headers add to every datagram on a real link.
constexpr double kUdpIpHeaderBytes = 28.0;

// The players of a loopback game, and the monsters that make up the rest of
// the creatures.
struct WireGame : LoopbackGame
{
    WireGame(int creatures, int players, bool compress, bool squeeze)
        : LoopbackGame(MIRELUNE_GAME_DIR, compress, squeeze)
    {
        if (!Join(std::vector<bool>(size_t(players), squeeze)))
        {
            return;
        }
        PlaceBenchCrowd(mServer, *mWorld, creatures);
        Drain();
        mReady = true;
    }

    // What players do in a busy game, sent by their clients as a game
    // client sends it: every player walks to a new spot each tick and says
    // a line every second, and every second player's creature fights its
    // neighbour, as a click on it would have it.
    void Busy(uint64_t tick)
    {
        std::vector<Creature*> creatures(mClients.size(), nullptr);
        for (size_t i = 0; i < mClients.size(); ++i)
        {
            creatures[i] = CreatureOf(i);
        }
        for (size_t i = 0; i < mClients.size(); ++i)
        {
            Creature* creature = creatures[i];
            if (creature == nullptr)
            {
                continue;
            }
            const uint32_t id = creature->mWorldId.GetValue();
            if (i % 2 == 0)
            {
                if (tick == 0 && creatures[(i + 1) % creatures.size()] != nullptr)
                {
                    creature->SetTarget(creatures[(i + 1) % creatures.size()], true);
                }
            }
            else
            {
                NetPacket move(PACKET_SET_DESIRED_POSITION);
                move.WriteUInt32(id);
                move.WriteFloat(90.0f + float((tick + i * 7) % 40));
                move.WriteFloat(0.0f);
                move.WriteFloat(-90.0f - float((tick * 3 + i) % 40));
                move.WriteUInt8(1);
                mClients[i]->Send(move, kSendReliable, 0);
            }
            if ((tick + i) % 30 == 0)
            {
                NetPacket say;
                IdTextMessage{id, "on my way " + std::to_string(tick)}.Write(say, PACKET_SAY);
                mClients[i]->Send(say, kSendReliable, 0);
            }
        }
    }

    // The datagrams and their bytes all clients have received so far.
    void CountReceived(uint64_t& bytes, uint64_t& datagrams)
    {
        bytes = 0;
        datagrams = 0;
        for (const std::unique_ptr<NetClient>& client : mClients)
        {
            client->UpdateConnectionStatistics();
            bytes += client->GetConnectionStatistics().mBytesReceived;
            datagrams += client->GetConnectionStatistics().mPacketsReceived;
        }
    }

    bool mReady = false;
};
} // namespace

// One tick of the server thread's work with the given creatures, of which
// the given players are connected over loopback; the third argument turns
// the range coder on, the fourth the server's own squeezing, the fifth makes
// the game busy. Two hundred ticks are a little under seven seconds of play.
static void BM_ServerWire(benchmark::State& state)
{
    const bool compress = state.range(2) != 0;
    const bool squeeze = state.range(3) != 0;
    const bool busy = state.range(4) != 0;
    WireGame game(int(state.range(0)), int(state.range(1)), compress, squeeze);
    if (!game.mReady)
    {
        state.SkipWithError("the players did not join over loopback");
        return;
    }
    if (game.mNet.IsCompressing() != compress)
    {
        state.SkipWithError("the server's range coder is not as asked");
        return;
    }
    const size_t playing = game.mServer.mPlayers.Size();
    const size_t creatures = game.mWorld->mCreatures.Size();
    uint64_t bytesBefore = 0, datagramsBefore = 0;
    game.CountReceived(bytesBefore, datagramsBefore);
    const unsigned sentBefore = game.mNet.GetBytesSent();
    double nextTick = MonotonicSeconds();
    double slowest = 0.0;
    uint64_t tick = 0;
    for (auto _ : state)
    {
        if (busy)
        {
            state.PauseTiming();
            game.Busy(tick++);
            state.ResumeTiming();
        }
        const double start = MonotonicSeconds();
        game.mServer.Tick(kTickSeconds, nullptr);
        game.mServer.ReceivePackets();
        state.PauseTiming();
        // A snapshot goes out every third tick or so; the budget is per tick.
        slowest = std::max(slowest, MonotonicSeconds() - start);
        nextTick += kTickSeconds;
        do
        {
            game.Drain();
            SleepMs(1);
        } while (MonotonicSeconds() < nextTick);
        state.ResumeTiming();
    }
    const uint64_t sentBytes = game.mNet.GetBytesSent() - sentBefore;
    uint64_t bytesAfter = 0, datagramsAfter = 0;
    game.CountReceived(bytesAfter, datagramsAfter);
    // Game time passes one tick's step per iteration.
    const double clientSeconds = double(playing) * double(state.iterations()) * double(kTickSeconds);
    const double bytes = double(bytesAfter - bytesBefore);
    const double datagrams = double(datagramsAfter - datagramsBefore);
    state.counters["players"] = double(playing);
    state.counters["creatures"] = double(creatures);
    state.counters["slowestTickUs"] = slowest * 1e6;
    state.counters["compressed"] = compress ? 1.0 : 0.0;
    state.counters["squeezed"] = double(game.mNet.GetMessagesSqueezed());
    state.counters["wireBytesPerClientPerSecond"] = bytes / clientSeconds;
    state.counters["serverSentBytesPerClientPerSecond"] = double(sentBytes) / clientSeconds;
    state.counters["datagramsPerClientPerSecond"] = datagrams / clientSeconds;
    state.counters["withUdpIpPerClientPerSecond"] = (bytes + datagrams * kUdpIpHeaderBytes) / clientSeconds;
}
BENCHMARK(BM_ServerWire)
    ->ArgNames({"creatures", "players", "compress", "squeeze", "busy"})
    ->Args({64, 64, 0, 0, 0})
    ->Args({64, 64, 1, 0, 0})
    ->Args({64, 64, 0, 1, 0})
    ->Args({200, 64, 0, 0, 0})
    ->Args({200, 64, 1, 0, 0})
    ->Args({200, 64, 0, 1, 0})
    ->Args({64, 64, 0, 0, 1})
    ->Args({64, 64, 0, 1, 1})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
