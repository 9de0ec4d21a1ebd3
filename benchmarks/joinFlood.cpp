// How long a player takes to get into a game server over the loopback, on
// its own and during each connection flood: requests from 64 addresses that
// are never confirmed, and some fifty completed but silent handshakes a
// second from 16 addresses. Eight joiners connect one after another (a
// refusal is retried, as a player would) and each counts as in once the
// server has answered its first message. The arguments: 0 no flood, 1 the
// half-open requests, 2 the silent handshakes.
#include "platform/net/netClient.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServer.h"
#include "platform/system/time.h"
#include "tests/support/connectionFloods.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned kJoiners = 8;
constexpr double kGiveUpSeconds = 30.0;

struct Flood
{
    int mKind = 0;
    unsigned short mPort = 0;
    std::vector<std::unique_ptr<HalfOpenFlooder>> mHalfOpen;
    SilentHandshakes mSilent;
    double mNextSilent = 0.0;

    void Start(int kind, unsigned short port)
    {
        mKind = kind;
        mPort = port;
        mSilent.mPort = port;
        if (kind == 1)
        {
            for (unsigned char last = 2; last < 66; ++last)
            {
                mHalfOpen.push_back(std::make_unique<HalfOpenFlooder>());
                mHalfOpen.back()->Bind(last);
            }
        }
    }

    void Pump()
    {
        if (mKind == 1)
        {
            for (auto& flooder : mHalfOpen)
            {
                flooder->Send(mPort, 2);
            }
        }
        else if (mKind == 2)
        {
            const double now = MonotonicSeconds();
            if (now >= mNextSilent)
            {
                mNextSilent = now + 0.02;
                mSilent.StartOne();
            }
            mSilent.Pump();
        }
    }
};

// The server's side: it answers every message of its players at once.
void PumpServer(NetServer& server)
{
    NetPacket packet;
    while (server.Receive(packet))
    {
        if (packet.GetSize() > 1 && packet.GetMessageBytes()[0] == 70)
        {
            NetPacket reply;
            reply.SetBytes(packet.GetMessageBytes(), packet.GetSize());
            server.Send(packet.GetSender(), reply, 8, 0);
        }
    }
    server.Flush();
}

// Seconds for one joiner to get in and be answered; negative if it did not.
double Join(NetServer& server, Flood& flood, NetClient& client)
{
    const double start = MonotonicSeconds();
    NetPacket packet;
    const auto pump = [&]
    {
        PumpServer(server);
        flood.Pump();
        SleepMs(1);
        return MonotonicSeconds() - start < kGiveUpSeconds;
    };
    while (!client.IsConnected())
    {
        if (!client.Connect("127.0.0.1", server.GetPort(), 0))
        {
            return -1.0;
        }
        while (client.IsConnecting())
        {
            if (!pump())
            {
                return -1.0;
            }
            while (client.Receive(packet))
            {
            }
        }
    }
    NetPacket hello(70);
    hello.WriteString("hello");
    client.Send(hello, 8, 0);
    for (;;)
    {
        if (!pump() || !client.IsConnected())
        {
            return -1.0;
        }
        while (client.Receive(packet))
        {
            if (packet.GetMessageBytes()[0] == 70)
            {
                return MonotonicSeconds() - start;
            }
        }
    }
}
} // namespace

static void BM_JoinDuringFlood(benchmark::State& state)
{
    for (auto _ : state)
    {
        NetServer server;
        server.Start(16, 0);
        Flood flood;
        flood.Start(int(state.range(0)), server.GetPort());
        // The flood is under way before anyone joins.
        const double settle = MonotonicSeconds() + 1.0;
        while (MonotonicSeconds() < settle)
        {
            PumpServer(server);
            flood.Pump();
            SleepMs(1);
        }
        std::vector<std::unique_ptr<NetClient>> clients;
        unsigned joined = 0;
        double total = 0.0, most = 0.0;
        for (unsigned i = 0; i < kJoiners; ++i)
        {
            clients.push_back(std::make_unique<NetClient>());
            const double seconds = Join(server, flood, *clients.back());
            if (seconds >= 0.0)
            {
                ++joined;
                total += seconds;
                most = std::max(most, seconds);
            }
        }
        state.counters["joined"] = double(joined);
        state.counters["joinMsMean"] = joined > 0 ? 1000.0 * total / double(joined) : 0.0;
        state.counters["joinMsMost"] = 1000.0 * most;
        state.counters["silentStarted"] = double(flood.mSilent.mStarted);
        for (auto& client : clients)
        {
            client->Disconnect();
        }
        server.Stop();
    }
}
BENCHMARK(BM_JoinDuringFlood)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
