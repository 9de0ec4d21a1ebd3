// A hosted game of 64 accepted players on the in-process transport, 48 of
// them playing (walking, and now and then a line of chat) and, in the flood
// run, 16 flooding every tick with chat, team chat, whispers, map pings,
// gestures, forged equipment and game-mode messages; a flooder the server
// throws out connects straight back and floods on. What the honest players
// see: snapshots per tick and the longest gap between two, and how many
// ticks a line of chat takes from one honest player to another (and how many
// never arrive); and the server's tick, which the benchmark times. The
// clients' own sending and reading are not timed.
#include "mireluneSourcePaths.h"
#include "server/protocolMessages.h"
#include "tests/support/soakGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int kPlayers = 64;
constexpr int kFlooders = 16;
constexpr int kHonest = kPlayers - kFlooders;
// An honest player says a line every this many ticks (a second).
constexpr int kSayEvery = 30;

struct Watch
{
    long mLastSnapshot = -1;
    long mLongestGap = 0;
    unsigned mSnapshots = 0;
};

void SendFlood(SoakGame::Client& client, int burst)
{
    const uint32_t id = client.mCreatureId;
    for (int i = 0; i < burst; ++i)
    {
        NetPacket packet;
        IdTextMessage{id, "buy gold now"}.Write(packet, PACKET_SAY);
        client.mNet->Send(packet, kSendReliable, 0);
        IdTextMessage{id, "buy gold now"}.Write(packet, PACKET_TEAM_SAY);
        client.mNet->Send(packet, kSendReliable, 0);
        IdTextMessage{id, "Player1000 buy gold now"}.Write(packet, PACKET_WHISPER);
        client.mNet->Send(packet, kSendReliable, 0);
        MapPingMessage{id, Vector3(30.0f, 0.0f, -30.0f), 1}.Write(packet);
        client.mNet->Send(packet, kSendReliable, 0);
        IdTextMessage{id, "Wave"}.Write(packet, PACKET_EMOTE);
        client.mNet->Send(packet, kSendReliable, 0);
        packet.Reset(PACKET_SET_EQUIPMENT);
        packet.WriteUInt32(id);
        for (int slot = 0; slot < 9; ++slot)
        {
            packet.WriteString(slot == 3 ? "Sword" : "crown");
        }
        client.mNet->Send(packet, kSendReliable, 0);
        GameModeHeader{7}.Write(packet);
        packet.WriteString("x");
        client.mNet->Send(packet, kSendReliable, 0);
    }
}

// The say lines a client received, from PACKET_SAY itself or inside a batch.
void CollectSays(NetPacket& packet, std::vector<std::string>& says)
{
    const unsigned size = packet.GetSize();
    const unsigned char* bytes = packet.GetMessageBytes();
    const auto take = [&](const unsigned char* message, unsigned length)
    {
        if (length > 5 && message[0] == PACKET_SAY)
        {
            says.emplace_back(reinterpret_cast<const char*>(message + 5),
                              strnlen(reinterpret_cast<const char*>(message + 5), length - 5));
        }
    };
    if (bytes[0] != PACKET_BATCH)
    {
        take(bytes, size);
        return;
    }
    for (unsigned at = 5; at < size;)
    {
        const unsigned length = bytes[at];
        if (at + 1 + length > size)
        {
            break;
        }
        take(bytes + at + 1, length);
        at += 1 + length;
    }
}
} // namespace

static void BM_FloodSoak(benchmark::State& state)
{
    const bool flood = state.range(0) != 0;
    const int burst = int(state.range(1));
    SoakGame game(MIRELUNE_GAME_DIR, kPlayers, 0, 20261228);
    std::vector<Watch> watches(kPlayers);
    long tick = 0;
    unsigned said = 0, heard = 0, flooderDisconnects = 0, flooderReconnects = 0;
    double latencySum = 0.0;
    long latencyMost = 0;
    NetPacket packet;
    std::vector<std::string> says;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kPlayers; ++i)
        {
            SoakGame::Client& client = game.mClients[size_t(i)];
            if (i >= kHonest)
            {
                if (!flood)
                {
                    continue;
                }
                if (!client.mNet->IsConnected())
                {
                    // Straight back, with a join of its own, and on.
                    if (client.mNet->Connect("", 0, 0))
                    {
                        ++flooderReconnects;
                        NetPacket join(PACKET_JOIN);
                        join.WriteUInt32(uint32_t(5000 + flooderReconnects));
                        join.WriteUInt32(0);
                        join.WriteString("abc123");
                        client.mNet->Send(join, kSendReliable, 0);
                    }
                    continue;
                }
                SendFlood(client, burst);
                continue;
            }
            NetPacket move(PACKET_SET_DESIRED_POSITION);
            move.WriteUInt32(client.mCreatureId);
            move.WriteFloat(20.0f + float((tick + i * 7) % 40));
            move.WriteFloat(0.0f);
            move.WriteFloat(-20.0f - float((tick * 3 + i) % 40));
            move.WriteUInt8(1);
            client.mNet->Send(move, kSendReliable, 0);
            if ((tick + i) % kSayEvery == 0)
            {
                NetPacket say;
                IdTextMessage{client.mCreatureId, "rt " + std::to_string(i) + " " + std::to_string(tick)}.Write(
                    say, PACKET_SAY);
                client.mNet->Send(say, kSendReliable, 0);
                ++said;
            }
        }
        state.ResumeTiming();
        game.ServerTick();
        state.PauseTiming();
        for (int i = 0; i < kPlayers; ++i)
        {
            SoakGame::Client& client = game.mClients[size_t(i)];
            while (client.mNet->Receive(packet))
            {
                const unsigned char type = packet.GetType();
                if (type == PACKET_DISCONNECTED && i >= kHonest)
                {
                    ++flooderDisconnects;
                }
                if (i >= kHonest)
                {
                    continue;
                }
                if (type == PACKET_WORLD_SNAPSHOT)
                {
                    Watch& watch = watches[size_t(i)];
                    if (watch.mLastSnapshot >= 0)
                    {
                        watch.mLongestGap = std::max(watch.mLongestGap, tick - watch.mLastSnapshot);
                    }
                    watch.mLastSnapshot = tick;
                    ++watch.mSnapshots;
                }
                says.clear();
                CollectSays(packet, says);
                for (const std::string& text : says)
                {
                    // Each line counts once: at the honest player after its
                    // speaker.
                    int speaker = -1;
                    long sent = 0;
                    if (std::sscanf(text.c_str(), "rt %d %ld", &speaker, &sent) == 2 && (speaker + 1) % kHonest == i)
                    {
                        ++heard;
                        latencySum += double(tick - sent);
                        latencyMost = std::max(latencyMost, tick - sent);
                    }
                }
            }
        }
        ++tick;
        state.ResumeTiming();
    }
    unsigned snapshots = 0;
    long longestGap = 0;
    for (int i = 0; i < kHonest; ++i)
    {
        snapshots += watches[size_t(i)].mSnapshots;
        longestGap = std::max(longestGap, watches[size_t(i)].mLongestGap);
    }
    const double ticks = double(tick > 0 ? tick : 1);
    state.counters["flooders"] = flood ? double(kFlooders) : 0.0;
    state.counters["burst"] = double(burst);
    state.counters["snapshotsPerHonestPerTick"] = double(snapshots) / double(kHonest) / ticks;
    state.counters["longestSnapshotGapTicks"] = double(longestGap);
    state.counters["saysHeardShare"] = said > 0 ? double(heard) / double(said) : 0.0;
    state.counters["sayTicksMean"] = heard > 0 ? latencySum / double(heard) : 0.0;
    state.counters["sayTicksMost"] = double(latencyMost);
    state.counters["flooderDisconnects"] = double(flooderDisconnects);
}
// A run without the flood beside two floods: one of each kind a tick per
// flooder (some 3,400 messages a second from the sixteen), and eight.
BENCHMARK(BM_FloodSoak)->Args({0, 0})->Args({1, 1})->Args({1, 8})->Unit(benchmark::kMicrosecond)->Iterations(900);
