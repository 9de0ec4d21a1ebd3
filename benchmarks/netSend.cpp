// The cost of one 800-byte reliable message to each of 64 connected players
// and the flush that puts it on the wire: our server layer against the same
// work done with the transport library's own calls. The two run side by side
// on loopback; the ratio of their times is the layer's overhead.
#include <benchmark/benchmark.h>

#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServer.h"
#include "platform/system/time.h"

#include <enet/enet.h>

#include <cstdio>
#include <vector>

namespace
{
constexpr int kPlayers = 64;
// Counts the leading type byte, so the payload is 799 bytes.
constexpr unsigned kMessageSize = 800;

// Sixty-four client hosts connected to one port, pumped by hand.
struct Clients
{
    // Owned by this struct: the destructor destroys each host that Connect has added.
    std::vector<ENetHost*> hosts;

    bool Connect(unsigned short port)
    {
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        for (int i = 0; i < kPlayers; ++i)
        {
            // A null address makes a host that only connects outwards. It has one peer and one
            // channel, and the zeros leave bandwidth unlimited.
            ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
            // This only begins the handshake. It completes while both ends are serviced, so a true
            // result from Connect does not yet mean the players are in.
            if (host == nullptr || enet_host_connect(host, &address, 1, 0) == nullptr)
            {
                return false;
            }
            hosts.push_back(host);
        }
        return true;
    }

    // Takes in what arrived and sends the acknowledgements.
    void Pump()
    {
        ENetEvent event;
        for (ENetHost* host : hosts)
        {
            // A timeout of zero returns at once when nothing is waiting, so one thread can serve
            // all the hosts in turn.
            while (enet_host_service(host, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    // A received packet belongs to the receiver and would leak if it were not
                    // destroyed here.
                    enet_packet_destroy(event.packet);
                }
            }
        }
    }

    ~Clients()
    {
        for (ENetHost* host : hosts)
        {
            enet_host_destroy(host);
        }
    }
};

void BM_NetServerSendToEachPlayer(benchmark::State& state)
{
    NetServer server;
    server.SetPeersPerAddress(kPlayers);
    NetTimeouts timeouts;
    timeouts.mDisconnectWaitMs = 100;
    server.SetTimeouts(timeouts);
    // Like for like with the library's own calls below, which send plain.
    server.SetCompression(false);
    if (!server.Start(kPlayers, 0))
    {
        state.SkipWithError("could not start the server");
        return;
    }
    // Declared after the server and so destroyed before it: when the server closes, no client is
    // left to answer.
    Clients clients;
    if (!clients.Connect(server.GetPort()))
    {
        state.SkipWithError("could not start the clients");
        return;
    }
    std::vector<SmartPointer<NetPlayer>> players;
    NetPacket received;
    const double deadline = MonotonicSeconds() + 30.0;
    // Both ends live on this thread, so each turn must pump the clients and the server or the
    // handshakes would stall. The deadline ends the wait if some never finish.
    while (players.size() < kPlayers && MonotonicSeconds() < deadline)
    {
        clients.Pump();
        while (server.Receive(received))
        {
            if (received.GetType() == 255)
            {
                // The smart pointer keeps the player referenced after the received packet is
                // reused.
                players.emplace_back(received.GetSender());
            }
        }
    }
    if (players.size() < kPlayers)
    {
        state.SkipWithError("the clients did not connect");
        return;
    }

    NetPacket packet(20);
    std::vector<unsigned char> payload(kMessageSize - 1, 0x5A);
    // The packet is filled once and sent to all 64 players on every pass, so building it is not
    // part of the timing.
    packet.WriteData(payload.data(), kMessageSize - 1);
    for (auto _ : state)
    {
        for (auto& player : players)
        {
            server.Send(player, packet, 8, 0);
        }
        server.Flush();

        // Only the sends and the flush are timed. The pause lets the clients acknowledge and the
        // server take that in; without it, unacknowledged reliable messages would pile up and slow
        // later passes.
        state.PauseTiming();
        clients.Pump();
        while (server.Receive(received))
        {
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
    state.SetBytesProcessed(state.iterations() * kPlayers * kMessageSize);
}
BENCHMARK(BM_NetServerSendToEachPlayer)->Unit(benchmark::kMicrosecond);

void BM_RawENetSendToEachPeer(benchmark::State& state)
{
    enet_initialize();
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    // Port 0 lets the system choose a free port, which is then read back from the host for the
    // clients.
    address.port = 0;
    ENetHost* server = enet_host_create(&address, kPlayers, 1, 0, 0);
    if (server == nullptr)
    {
        state.SkipWithError("could not start the server");
        return;
    }
    Clients clients;
    if (!clients.Connect(server->address.port))
    {
        // The host is a raw pointer, so each early return from here on has to destroy it by hand.
        enet_host_destroy(server);
        state.SkipWithError("could not start the clients");
        return;
    }
    std::vector<ENetPeer*> peers;
    ENetEvent event;
    const double deadline = MonotonicSeconds() + 30.0;
    while (peers.size() < kPlayers && MonotonicSeconds() < deadline)
    {
        clients.Pump();
        while (enet_host_service(server, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
            {
                // Peers are part of the server host, so these pointers hold only until it is
                // destroyed.
                peers.push_back(event.peer);
            }
        }
    }
    if (peers.size() < kPlayers)
    {
        enet_host_destroy(server);
        state.SkipWithError("the clients did not connect");
        return;
    }

    std::vector<unsigned char> message(kMessageSize, 0x5A);
    // Matches the other benchmark's message: type 20 followed by 799 filler bytes, 800 in all.
    message[0] = 20;
    for (auto _ : state)
    {
        for (ENetPeer* peer : peers)
        {
            // Creating a packet copies the message, so the array can be reused. Unlike the layer's
            // benchmark, this makes a new packet for each peer, and a packet that is queued
            // belongs to the library.
            enet_peer_send(peer, 0, enet_packet_create(message.data(), kMessageSize, ENET_PACKET_FLAG_RELIABLE));
        }
        // Flushing sends what is queued without handling incoming events, which wait for the
        // untimed part below.
        enet_host_flush(server);

        state.PauseTiming();
        clients.Pump();
        while (enet_host_service(server, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                enet_packet_destroy(event.packet);
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
    // Counts message bytes only, without protocol headers or acknowledgements.
    state.SetBytesProcessed(state.iterations() * kPlayers * kMessageSize);
    for (ENetPeer* peer : peers)
    {
        // Tells the client at once and waits for no reply. It must come before the host is
        // destroyed, which frees the peers.
        enet_peer_disconnect_now(peer, 0);
    }
    enet_host_destroy(server);
}
BENCHMARK(BM_RawENetSendToEachPeer)->Unit(benchmark::kMicrosecond);
} // namespace
