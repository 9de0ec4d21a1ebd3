#include "platform/compress/compressor.h"
#include "platform/net/messageFrame.h"
#include "platform/net/netClient.h"
#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServer.h"
#include "platform/system/time.h"
#include "support/capturedLog.h"
#include "support/connectionFloods.h"
#include "util/sharedObject.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// Short time-outs so that silence and refusals show quickly; the waits below
// are bounded generously and never measure time.
NetTimeouts QuickTimeouts()
{
    NetTimeouts timeouts;
    timeouts.mMinimumMs = 200;
    timeouts.mMaximumMs = 1000;
    timeouts.mPingIntervalMs = 100;
    timeouts.mDisconnectWaitMs = 500;
    return timeouts;
}

constexpr double kGenerousWait = 30.0;

struct Message
{
    std::vector<unsigned char> bytes;
    SmartPointer<NetPlayer> sender;
    unsigned char Type() const { return bytes.empty() ? 0 : bytes[0]; }
};

Message Take(NetPacket& packet)
{
    Message message;
    const unsigned char* bytes = packet.GetMessageBytes();
    message.bytes.assign(bytes, bytes + packet.GetSize());
    message.sender = packet.GetSender();
    return message;
}

// Everything the endpoints of one test receive, pumped on this thread.
struct Loopback
{
    NetServer server;
    std::vector<std::unique_ptr<NetClient>> clients;
    std::deque<Message> atServer;
    std::vector<std::deque<Message>> atClient;
    std::vector<std::function<void()>> extraPumps;
    // Short, so that tests of lost peers end quickly; tests that keep the
    // peers busy for long without pumping set the defaults instead.
    NetTimeouts timeouts = QuickTimeouts();
    bool compression = kNetDefaultCompression;
    bool messageCompression = kNetDefaultMessageCompression;

    NetClient& AddClient()
    {
        clients.push_back(std::make_unique<NetClient>());
        clients.back()->SetTimeouts(timeouts);
        clients.back()->SetCompression(compression);
        clients.back()->SetMessageCompression(messageCompression);
        atClient.emplace_back();
        return *clients.back();
    }

    void Pump()
    {
        NetPacket packet;
        while (server.Receive(packet))
        {
            atServer.push_back(Take(packet));
        }
        for (size_t i = 0; i < clients.size(); ++i)
        {
            while (clients[i]->Receive(packet))
            {
                atClient[i].push_back(Take(packet));
            }
        }
        for (auto& pump : extraPumps)
        {
            pump();
        }
    }

    bool PumpUntil(const std::function<bool()>& done)
    {
        const double deadline = MonotonicSeconds() + kGenerousWait;
        while (!done())
        {
            if (MonotonicSeconds() > deadline)
            {
                return false;
            }
            Pump();
            SleepMs(1);
        }
        return true;
    }

    // Pumps for a while and gives what arrived meanwhile a chance to show.
    void Settle(double seconds)
    {
        const double end = MonotonicSeconds() + seconds;
        while (MonotonicSeconds() < end)
        {
            Pump();
            SleepMs(1);
        }
    }

    // Waits for the next message at the server and hands it over.
    bool NextAtServer(Message& out)
    {
        if (!PumpUntil([&] { return !atServer.empty(); }))
        {
            return false;
        }
        out = atServer.front();
        atServer.pop_front();
        return true;
    }

    bool NextAtClient(size_t i, Message& out)
    {
        if (!PumpUntil([&] { return !atClient[i].empty(); }))
        {
            return false;
        }
        out = atClient[i].front();
        atClient[i].pop_front();
        return true;
    }

    bool StartServer(unsigned short players)
    {
        server.SetTimeouts(timeouts);
        server.SetCompression(compression);
        server.SetMessageCompression(messageCompression);
        return server.Start(players, 0);
    }

    // Connects a new client and waits for both sides' 255; returns the
    // server's player for it.
    NetPlayer* ConnectClient()
    {
        NetClient& client = AddClient();
        const size_t index = clients.size() - 1;
        if (!client.Connect("127.0.0.1", server.GetPort(), 0))
        {
            return nullptr;
        }
        Message atClientEvent, atServerEvent;
        if (!NextAtClient(index, atClientEvent) || atClientEvent.bytes != std::vector<unsigned char>{255})
        {
            return nullptr;
        }
        if (!NextAtServer(atServerEvent) || atServerEvent.bytes != std::vector<unsigned char>{255})
        {
            return nullptr;
        }
        return atServerEvent.sender.Get();
    }
};

// A port on which nothing listens: opened by a server that is then stopped.
unsigned short FreePort()
{
    NetServer probe;
    probe.Start(1, 0);
    const unsigned short port = probe.GetPort();
    probe.Stop();
    return port;
}

std::vector<unsigned> SizesUpToTheMaximum()
{
    // Every size across the datagram and fragment boundaries, then a spread
    // up to the limit, and the limit itself.
    std::vector<unsigned> sizes;
    for (unsigned size = 1; size <= 3000; ++size)
    {
        sizes.push_back(size);
    }
    for (unsigned size = 3001; size < kNetMaximumPacketSize; size += 9973)
    {
        sizes.push_back(size);
    }
    sizes.push_back(kNetMaximumPacketSize - 1);
    sizes.push_back(kNetMaximumPacketSize);
    return sizes;
}

void Fill(NetPacket& packet, unsigned index, unsigned size)
{
    packet.Reset(static_cast<unsigned char>(1 + index % 250));
    std::vector<unsigned char> payload(size - 1);
    for (unsigned k = 0; k < payload.size(); ++k)
    {
        payload[k] = static_cast<unsigned char>(index * 31 + k * 7);
    }
    packet.WriteData(payload.data(), static_cast<unsigned>(payload.size()));
}

bool Matches(const Message& message, unsigned index, unsigned size)
{
    NetPacket expected;
    Fill(expected, index, size);
    const unsigned char* bytes = expected.GetMessageBytes();
    return message.bytes.size() == size && std::memcmp(message.bytes.data(), bytes, size) == 0;
}
} // namespace

TEST(NetTransport, PacketsOfEverySizeUpToTheMaximumArriveInOrderBothWays)
{
    Loopback net;
    // Megabytes are queued before anything is pumped: on a loaded machine the
    // quick time-outs would drop the peers before their data is acknowledged.
    net.timeouts = NetTimeouts();
    ASSERT_TRUE(net.StartServer(4));
    SmartPointer<NetPlayer> first = net.ConnectClient();
    SmartPointer<NetPlayer> second = net.ConnectClient();
    ASSERT_TRUE(first.Get() != nullptr && second.Get() != nullptr);
    EXPECT_STREQ(first->GetAddressText(), "127.0.0.1");
    EXPECT_NE(first->GetPort(), 0);
    EXPECT_EQ(net.server.GetPlayerCount(), 2u);

    const std::vector<unsigned> sizes = SizesUpToTheMaximum();
    NetPacket packet;
    for (unsigned i = 0; i < sizes.size(); ++i)
    {
        Fill(packet, i, sizes[i]);
        net.server.Send(first, packet, 8, 0);
        net.clients[0]->Send(packet, 8, 0);
        net.clients[1]->Send(packet, 8, 0);
    }
    packet.Reset(77);
    packet.WriteString("everyone");
    net.server.Send(nullptr, packet, 8, 0);

    // The server sees each client's messages in order, told apart by sender.
    std::vector<unsigned> next(2, 0);
    ASSERT_TRUE(net.PumpUntil(
        [&]
        {
            while (!net.atServer.empty())
            {
                const Message message = net.atServer.front();
                net.atServer.pop_front();
                const int from = message.sender.Get() == first.Get()    ? 0
                                 : message.sender.Get() == second.Get() ? 1
                                                                        : -1;
                if (from < 0)
                {
                    ADD_FAILURE() << "a message from an unknown sender";
                    return true;
                }
                if (next[from] >= sizes.size() || !Matches(message, next[from], sizes[next[from]]))
                {
                    ADD_FAILURE() << "unexpected message from client " << from << " after " << next[from] << ": "
                                  << message.bytes.size() << " bytes of type " << int(message.Type());
                    return true;
                }
                ++next[from];
            }
            return next[0] == sizes.size() && next[1] == sizes.size();
        }));
    EXPECT_EQ(next[0], sizes.size());
    EXPECT_EQ(next[1], sizes.size());

    // The first client gets the sequence, then the broadcast; the second
    // only the broadcast.
    for (unsigned i = 0; i < sizes.size(); ++i)
    {
        Message message;
        ASSERT_TRUE(net.NextAtClient(0, message));
        ASSERT_TRUE(Matches(message, i, sizes[i])) << "message " << i << " of " << sizes[i] << " bytes";
        ASSERT_EQ(message.sender.Get(), nullptr);
    }
    for (size_t c = 0; c < 2; ++c)
    {
        Message message;
        ASSERT_TRUE(net.NextAtClient(c, message));
        EXPECT_EQ(message.Type(), 77);
        EXPECT_STREQ(reinterpret_cast<const char*>(message.bytes.data() + 1), "everyone");
    }
    net.Settle(0.1);
    EXPECT_TRUE(net.atClient[1].empty());

    NetClient& client = *net.clients[0];
    client.UpdateConnectionStatistics();
    EXPECT_GT(client.GetBytesSent(), 1000000u);
    // Squeezed, the server's patterned messages take far fewer bytes than
    // they hold.
    EXPECT_GT(client.GetBytesReceived(), 100000u);
}

TEST(NetTransport, ConnectionEventsArriveForConnectDisconnectAndFailure)
{
    Loopback net;
    ASSERT_TRUE(net.StartServer(1));
    // A port in use is not shared with a second server.
    NetServer second;
    EXPECT_FALSE(second.Start(1, net.server.GetPort()));
    EXPECT_FALSE(second.IsStarted());

    // The server ends the connection: both sides get 254, after what was
    // sent before it.
    SmartPointer<NetPlayer> player = net.ConnectClient();
    ASSERT_TRUE(player.Get() != nullptr);
    EXPECT_TRUE(net.clients[0]->IsConnected());
    NetPacket goodbye(38);
    goodbye.WriteString("bye");
    net.server.Send(player, goodbye, 8, 0);
    net.server.Disconnect(player);
    Message message;
    ASSERT_TRUE(net.NextAtClient(0, message));
    EXPECT_EQ(message.Type(), 38);
    ASSERT_TRUE(net.NextAtClient(0, message));
    EXPECT_EQ(message.bytes, std::vector<unsigned char>{254});
    EXPECT_FALSE(net.clients[0]->IsConnected());
    EXPECT_FALSE(net.clients[0]->IsConnecting());
    ASSERT_TRUE(net.NextAtServer(message));
    EXPECT_EQ(message.bytes, std::vector<unsigned char>{254});
    EXPECT_EQ(message.sender.Get(), player.Get());
    EXPECT_EQ(player->GetConnection(), nullptr);
    net.server.Send(player, goodbye, 8, 0); // to a gone player: nowhere, harmlessly

    // The client leaves: the server gets 254, the client nothing more.
    player = net.ConnectClient();
    ASSERT_TRUE(player.Get() != nullptr);
    net.clients[1]->Disconnect();
    ASSERT_TRUE(net.NextAtServer(message));
    EXPECT_EQ(message.bytes, std::vector<unsigned char>{254});
    EXPECT_EQ(message.sender.Get(), player.Get());

    // A full server says so: 253 and the byte 1, and the server's game never
    // hears of the attempt. A player's place is taken once its connection
    // has said a word.
    player = net.ConnectClient();
    ASSERT_TRUE(player.Get() != nullptr);
    NetPacket hello(70);
    hello.WriteString("hello");
    net.clients[2]->Send(hello, 8, 0);
    ASSERT_TRUE(net.NextAtServer(message));
    EXPECT_EQ(message.Type(), 70);
    NetClient& extra = net.AddClient();
    ASSERT_TRUE(extra.Connect("127.0.0.1", net.server.GetPort(), 0));
    ASSERT_TRUE(net.NextAtClient(3, message));
    EXPECT_EQ(message.bytes, (std::vector<unsigned char>{253, 1}));
    EXPECT_FALSE(extra.IsConnecting());
    EXPECT_TRUE(net.atServer.empty());

    // Nothing listens: 253 without a byte once the attempt times out.
    NetClient& lost = net.AddClient();
    ASSERT_TRUE(lost.Connect("127.0.0.1", FreePort(), 0));
    EXPECT_TRUE(lost.IsConnecting());
    ASSERT_TRUE(net.NextAtClient(4, message));
    EXPECT_EQ(message.bytes, std::vector<unsigned char>{253});

    // An address that does not resolve fails at once, and says so too.
    NetClient& nowhere = net.AddClient();
    EXPECT_FALSE(nowhere.Connect("", 1, 0));
    ASSERT_TRUE(net.NextAtClient(5, message));
    EXPECT_EQ(message.bytes, std::vector<unsigned char>{253});

    // Stopping the server tells the connected client.
    net.server.Stop();
    EXPECT_FALSE(net.server.IsStarted());
    ASSERT_TRUE(net.NextAtClient(2, message));
    EXPECT_EQ(message.bytes, std::vector<unsigned char>{254});
    EXPECT_EQ(player->GetConnection(), nullptr);
}

// A raw peer of the transport's library, for what our own client never does.
struct RawPeer
{
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;

    bool Connect(Loopback& net)
    {
        host = enet_host_create(nullptr, 1, 1, 0, 0);
        if (host == nullptr)
        {
            return false;
        }
        host->maximumPacketSize = 8 * kNetMaximumPacketSize;
        // A client that does not decode what the server squeezes never
        // completes the handshake.
        if (net.compression && enet_host_compress_with_range_coder(host) != 0)
        {
            return false;
        }
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = net.server.GetPort();
        peer = enet_host_connect(host, &address, 1, 0);
        enet_peer_timeout(peer, 0, 200, 1000);
        net.extraPumps.push_back([this] { Pump(); });
        Message event;
        return net.NextAtServer(event) && event.bytes == std::vector<unsigned char>{255};
    }

    void Pump()
    {
        ENetEvent event;
        while (host != nullptr && enet_host_service(host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
        }
    }

    // What the server sent it, as the transport delivered it.
    std::vector<std::vector<unsigned char>> received;

    void Send(const std::vector<unsigned char>& bytes)
    {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }

    // Leaves without a word.
    void Vanish()
    {
        enet_host_destroy(host);
        host = nullptr;
    }

    ~RawPeer()
    {
        if (host != nullptr)
        {
            enet_host_destroy(host);
        }
    }
};

TEST(NetTransport, DatagramsTheTransportRefusesNeverReachTheGame)
{
    Loopback net;
    ASSERT_TRUE(net.StartServer(4));
    SmartPointer<NetPlayer> honest = net.ConnectClient();
    ASSERT_TRUE(honest.Get() != nullptr);

    // Our own end refuses to send a message over the limit.
    NetPacket big;
    Fill(big, 1, kNetMaximumPacketSize + 1);
    net.clients[0]->Send(big, 8, 0);
    net.server.Send(honest, big, 8, 0);

    // Another peer sends one anyway, and messages posing as the transport's
    // own events.
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(net));
    raw.Send(std::vector<unsigned char>{254});
    raw.Send(std::vector<unsigned char>{255, 1, 2});
    raw.Send(std::vector<unsigned char>{253});
    raw.Send(std::vector<unsigned char>{12, 34});
    std::vector<unsigned char> oversized(kNetMaximumPacketSize + 100, 9);
    raw.Send(oversized);

    NetPacket marker(60);
    marker.WriteString("after");
    net.clients[0]->Send(marker, 8, 0);
    net.server.Send(honest, marker, 8, 0);

    Message message;
    ASSERT_TRUE(net.NextAtServer(message));
    // The raw peer's one proper message, or the marker: both small.
    std::vector<Message> seen{message};
    ASSERT_TRUE(net.PumpUntil(
        [&]
        {
            while (!net.atServer.empty())
            {
                seen.push_back(net.atServer.front());
                net.atServer.pop_front();
            }
            for (const Message& m : seen)
            {
                if (m.Type() == 60)
                {
                    return true;
                }
            }
            return false;
        }));
    ASSERT_TRUE(net.NextAtClient(0, message));
    EXPECT_EQ(message.Type(), 60); // the oversized one never came before it

    // The peer that keeps pushing the oversized message is dropped in the end.
    ASSERT_TRUE(net.PumpUntil(
        [&]
        {
            while (!net.atServer.empty())
            {
                seen.push_back(net.atServer.front());
                net.atServer.pop_front();
            }
            for (const Message& m : seen)
            {
                if (m.Type() == 254)
                {
                    return true;
                }
            }
            return false;
        }));
    unsigned proper = 0;
    for (const Message& m : seen)
    {
        EXPECT_LE(m.bytes.size(), 8u);
        EXPECT_TRUE(m.Type() == 12 || m.Type() == 60 || m.Type() == 254) << unsigned(m.Type());
        if (m.Type() == 254)
        {
            EXPECT_NE(m.sender.Get(), honest.Get());
        }
        proper += m.Type() == 12;
    }
    EXPECT_EQ(proper, 1u);
}

TEST(NetTransport, APeerBeyondThePerAddressLimitIsRefused)
{
    Loopback net;
    net.server.SetPeersPerAddress(2);
    ASSERT_TRUE(net.StartServer(8));
    ASSERT_TRUE(net.ConnectClient() != nullptr);
    ASSERT_TRUE(net.ConnectClient() != nullptr);

    NetClient& third = net.AddClient();
    ASSERT_TRUE(third.Connect("127.0.0.1", net.server.GetPort(), 0));
    Message message;
    ASSERT_TRUE(net.NextAtClient(2, message));
    EXPECT_EQ(message.bytes, std::vector<unsigned char>{253});
    EXPECT_TRUE(net.atServer.empty());
    EXPECT_EQ(net.server.GetPlayerCount(), 2u);
}

TEST(NetTransport, AClientThatVanishesIsReportedDisconnectedAfterTheTimeOut)
{
    Loopback net;
    ASSERT_TRUE(net.StartServer(4));
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(net));
    raw.Vanish();
    Message message;
    ASSERT_TRUE(net.NextAtServer(message));
    EXPECT_EQ(message.bytes, std::vector<unsigned char>{254});
    EXPECT_EQ(net.server.GetPlayerCount(), 0u);
}

namespace
{
// A bare UDP socket that sends whatever datagrams a test asks for.
struct RawSocket
{
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);

    void SendTo(unsigned short port, size_t size, unsigned count)
    {
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        std::vector<unsigned char> bytes(size, 0xA5);
        ENetBuffer buffer;
        buffer.data = bytes.data();
        buffer.dataLength = size;
        for (unsigned i = 0; i < count; ++i)
        {
            enet_socket_send(socket, &address, &buffer, 1);
        }
    }

    ~RawSocket() { enet_socket_destroy(socket); }
};

// Datagrams the transport must throw away: empty ones, and ones larger than
// any the library reads whole.
void Flood(RawSocket& raw, unsigned short port)
{
    raw.SendTo(port, 0, 30);
    raw.SendTo(port, 5000, 2);
    raw.SendTo(port, 0, 30);
}

constexpr unsigned char kEchoType = 70;

// The server sends every message of kEchoType back to its sender.
void EchoAtServer(Loopback& net)
{
    while (!net.atServer.empty())
    {
        Message message = net.atServer.front();
        net.atServer.pop_front();
        if (message.Type() == kEchoType)
        {
            NetPacket reply;
            reply.SetBytes(message.bytes.data(), static_cast<unsigned>(message.bytes.size()));
            net.server.Send(message.sender, reply, 8, 0);
        }
    }
    net.server.Flush();
}

bool HasEcho(const std::deque<Message>& messages, unsigned char serial)
{
    for (const Message& message : messages)
    {
        if (message.Type() == kEchoType && message.bytes.size() == 2 && message.bytes[1] == serial)
        {
            return true;
        }
    }
    return false;
}

void SendEcho(NetClient& client, unsigned char serial)
{
    NetPacket packet(kEchoType);
    packet.WriteData(&serial, 1);
    client.Send(packet, 8, 0);
}
} // namespace

TEST(NetTransport, RejectedDatagramsAtTheServerNeverHoldBackAnHonestPlayer)
{
    Loopback net;
    ASSERT_TRUE(net.StartServer(4));
    ASSERT_TRUE(net.ConnectClient() != nullptr);
    RawSocket raw;
    // Every round a burst of rejected datagrams lands before the client's
    // message; each drain of the server must still reach it. A drain that
    // stopped at each rejected datagram would fall further behind every round.
    for (unsigned char serial = 1; serial <= 20; ++serial)
    {
        SendEcho(*net.clients[0], serial);
        bool echoed = false;
        for (int round = 0; round < 10 && !echoed; ++round)
        {
            Flood(raw, net.server.GetPort());
            net.Pump();
            EchoAtServer(net);
            SleepMs(1);
            echoed = HasEcho(net.atClient[0], serial);
        }
        ASSERT_TRUE(echoed) << "echo " << int(serial) << " did not come back within ten drains";
        net.atClient[0].clear();
    }
    EXPECT_TRUE(net.clients[0]->IsConnected());
    EXPECT_EQ(net.server.GetPlayerCount(), 1u);
}

TEST(NetTransport, RejectedDatagramsAtTheClientNeitherEndNorStallItsConnection)
{
    Loopback net;
    ASSERT_TRUE(net.StartServer(4));
    SmartPointer<NetPlayer> player = net.ConnectClient();
    ASSERT_TRUE(player.Get() != nullptr);
    RawSocket raw;
    // Seen from the server on loopback, the client's port is its own.
    const unsigned short clientPort = player->GetPort();
    for (unsigned char serial = 1; serial <= 20; ++serial)
    {
        SendEcho(*net.clients[0], serial);
        bool echoed = false;
        for (int round = 0; round < 10 && !echoed; ++round)
        {
            Flood(raw, clientPort);
            net.Pump();
            EchoAtServer(net);
            SleepMs(1);
            ASSERT_TRUE(net.clients[0]->IsConnected()) << "after echo " << int(serial);
            echoed = HasEcho(net.atClient[0], serial);
        }
        ASSERT_TRUE(echoed) << "echo " << int(serial) << " did not come back within ten drains";
        for (const Message& message : net.atClient[0])
        {
            EXPECT_EQ(message.Type(), kEchoType);
        }
        net.atClient[0].clear();
    }
}

TEST(NetTransport, PeersThatNeverJoinDoNotKeepPlayersOut)
{
    Loopback net;
    net.timeouts.mJoinMs = 1000;
    net.server.SetPeersPerAddress(32);
    ASSERT_TRUE(net.StartServer(16));
    // Sixteen peers complete the handshake, keep answering the transport's
    // probes, and never say a word.
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 16; ++i)
    {
        silent.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(silent.back()->Connect(net)) << "silent peer " << i;
    }
    ASSERT_EQ(net.server.GetPlayerCount(), 16u);

    // An honest player gets in and is answered. A refusal as "full" is
    // retried, as a player would.
    NetClient& honest = net.AddClient();
    bool connected = false;
    const double deadline = MonotonicSeconds() + kGenerousWait;
    while (!connected && MonotonicSeconds() < deadline)
    {
        ASSERT_TRUE(honest.Connect("127.0.0.1", net.server.GetPort(), 0));
        ASSERT_TRUE(net.PumpUntil([&] { return !honest.IsConnecting(); }));
        connected = honest.IsConnected();
        net.atClient[0].clear();
    }
    ASSERT_TRUE(connected);
    SendEcho(honest, 1);
    ASSERT_TRUE(net.PumpUntil(
        [&]
        {
            EchoAtServer(net);
            return HasEcho(net.atClient[0], 1);
        }));

    // The silent ones are gone in the end; the one who spoke stays, past its
    // own join time too.
    ASSERT_TRUE(net.PumpUntil([&] { return net.server.GetPlayerCount() == 1u; }));
    net.Settle(1.5);
    EXPECT_TRUE(honest.IsConnected());
    EXPECT_EQ(net.server.GetPlayerCount(), 1u);
}

namespace
{
// Players connecting one after another while something else goes on, each
// retrying a refusal as a player would; each that gets in proves it with an
// echo. Returns how many did.
unsigned JoinPlayers(Loopback& net, unsigned count)
{
    unsigned joined = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        NetClient& client = net.AddClient();
        const size_t index = net.clients.size() - 1;
        bool connected = false;
        for (int attempt = 0; attempt < 20 && !connected; ++attempt)
        {
            if (!client.Connect("127.0.0.1", net.server.GetPort(), 0) ||
                !net.PumpUntil([&] { return !client.IsConnecting(); }))
            {
                return joined;
            }
            connected = client.IsConnected();
        }
        if (!connected)
        {
            return joined;
        }
        SendEcho(client, static_cast<unsigned char>(i + 1));
        if (!net.PumpUntil(
                [&]
                {
                    EchoAtServer(net);
                    return HasEcho(net.atClient[index], static_cast<unsigned char>(i + 1)) || !client.IsConnected();
                }) ||
            !client.IsConnected())
        {
            return joined;
        }
        ++joined;
    }
    return joined;
}
} // namespace

// Connection requests from 64 addresses that are never confirmed, as many as
// the transport lets each address hold and more all the time: every joiner
// still gets in, and stays.
TEST(NetTransport, JoinersGetInDuringAFloodOfHalfOpenConnectionRequests)
{
    Loopback net;
    ASSERT_TRUE(net.StartServer(8));
    std::vector<std::unique_ptr<HalfOpenFlooder>> flooders;
    for (unsigned char last = 2; last < 66; ++last)
    {
        flooders.push_back(std::make_unique<HalfOpenFlooder>());
        ASSERT_TRUE(flooders.back()->Bind(last)) << "127.0.0." << int(last);
    }
    const unsigned short port = net.server.GetPort();
    unsigned sent = 0;
    net.extraPumps.push_back(
        [&]
        {
            for (auto& flooder : flooders)
            {
                flooder->Send(port, 2);
                sent += 2;
            }
        });
    // The flood holds every slot it can before anyone joins.
    ASSERT_TRUE(net.PumpUntil([&] { return sent >= 2 * 64u * kNetDefaultPeersPerAddress; }));
    EXPECT_EQ(JoinPlayers(net, 8), 8u);
    EXPECT_EQ(net.server.GetJoinedCount(), 8u);
    for (auto& client : net.clients)
    {
        EXPECT_TRUE(client->IsConnected());
    }
}

// Handshakes completed and never followed by a word, a new one all the time
// from more addresses than one may hold peers: every joiner still gets in.
// The silent ones only ever displace each other.
TEST(NetTransport, JoinersGetInDuringAStreamOfSilentHandshakes)
{
    Loopback net;
    net.timeouts.mJoinMs = 5000;
    ASSERT_TRUE(net.StartServer(8));
    SilentHandshakes silent;
    silent.mPort = net.server.GetPort();
    double nextStart = 0.0;
    net.extraPumps.push_back(
        [&]
        {
            // About fifty a second, well over what was seen against a
            // hosted server.
            const double now = MonotonicSeconds();
            if (now >= nextStart)
            {
                nextStart = now + 0.02;
                silent.StartOne();
            }
            silent.Pump();
        });
    // More silent ones than there are places for connections on their way
    // in, before anyone joins.
    ASSERT_TRUE(net.PumpUntil([&] { return silent.mStarted >= 40; }));
    EXPECT_EQ(JoinPlayers(net, 8), 8u);
    EXPECT_EQ(net.server.GetJoinedCount(), 8u);
    for (auto& client : net.clients)
    {
        EXPECT_TRUE(client->IsConnected());
    }
    net.extraPumps.clear();
}

namespace
{
// Messages the range coder meets in play and at its edges: tiny ones, a run
// of one byte that squeezes to almost nothing, snapshot-like records whose
// high bytes are mostly zero, and random bytes (which do not squeeze, so go
// plain) up to the largest message.
std::vector<std::vector<unsigned char>> SqueezeCases()
{
    std::mt19937 random(12345);
    auto noise = [&](size_t size)
    {
        std::vector<unsigned char> bytes(size);
        for (unsigned char& byte : bytes)
        {
            byte = static_cast<unsigned char>(random());
        }
        bytes[0] = 3;
        return bytes;
    };
    std::vector<std::vector<unsigned char>> cases;
    cases.push_back({1});
    cases.push_back({2, 0});
    cases.push_back(std::vector<unsigned char>(5000, 9));
    std::vector<unsigned char> snapshot{40, 0, 0, 0x80, 0x3f};
    for (unsigned id = 0; id < 200; ++id)
    {
        const unsigned char record[16] = {static_cast<unsigned char>(id),
                                          0,
                                          0,
                                          0,
                                          static_cast<unsigned char>(id * 7),
                                          0x12,
                                          0,
                                          static_cast<unsigned char>(id * 3),
                                          0xF0,
                                          0,
                                          0x40,
                                          0x10,
                                          0,
                                          0xFF,
                                          0xFF,
                                          0x80};
        snapshot.insert(snapshot.end(), record, record + 16);
    }
    cases.push_back(snapshot);
    for (size_t size : {2u, 17u, 1399u, 1400u, 4097u, 65536u})
    {
        cases.push_back(noise(size));
    }
    cases.push_back(noise(kNetMaximumPacketSize - 1));
    cases.push_back(noise(kNetMaximumPacketSize));
    return cases;
}
} // namespace

TEST(NetTransport, SqueezedMessagesArriveIntactBothWays)
{
    Loopback net;
    // Megabytes are queued before anything is pumped; see above.
    net.timeouts = NetTimeouts();
    net.compression = true;
    ASSERT_TRUE(net.StartServer(2));
    SmartPointer<NetPlayer> player = net.ConnectClient();
    ASSERT_TRUE(player.Get() != nullptr);
    EXPECT_TRUE(net.server.IsCompressing());
    EXPECT_TRUE(net.clients[0]->IsCompressing());

    const std::vector<std::vector<unsigned char>> cases = SqueezeCases();
    NetPacket packet;
    for (const std::vector<unsigned char>& bytes : cases)
    {
        packet.SetBytes(bytes.data(), static_cast<unsigned>(bytes.size()));
        net.server.Send(player, packet, 8, 0);
        net.clients[0]->Send(packet, 8, 0);
    }
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Message atClient, atServer;
        ASSERT_TRUE(net.NextAtClient(0, atClient)) << "case " << i;
        EXPECT_TRUE(atClient.bytes == cases[i]) << "case " << i << " of " << cases[i].size() << " bytes at the client";
        ASSERT_TRUE(net.NextAtServer(atServer)) << "case " << i;
        EXPECT_TRUE(atServer.bytes == cases[i]) << "case " << i << " of " << cases[i].size() << " bytes at the server";
        EXPECT_EQ(atServer.sender.Get(), player.Get());
    }
}

// The setting reaches both hosts, and the wire shows it: the same
// squeezable message costs far fewer received bytes with the coder on.
TEST(NetTransport, TheCompressionSettingReachesBothHostsAndShrinksTheWire)
{
    const std::vector<unsigned char> run(100000, 9);
    unsigned received[2] = {0, 0};
    for (const bool compress : {false, true})
    {
        Loopback net;
        net.timeouts = NetTimeouts();
        net.compression = compress;
        // The range coder alone: the server's own squeezing would shrink the
        // run as well.
        net.messageCompression = false;
        ASSERT_TRUE(net.StartServer(1));
        SmartPointer<NetPlayer> player = net.ConnectClient();
        ASSERT_TRUE(player.Get() != nullptr);
        EXPECT_EQ(net.server.IsCompressing(), compress);
        EXPECT_EQ(net.clients[0]->IsCompressing(), compress);

        NetClient& client = *net.clients[0];
        client.UpdateConnectionStatistics();
        const unsigned before = client.GetBytesReceived();
        NetPacket packet;
        packet.SetBytes(run.data(), static_cast<unsigned>(run.size()));
        net.server.Send(player, packet, 8, 0);
        Message message;
        ASSERT_TRUE(net.NextAtClient(0, message));
        EXPECT_TRUE(message.bytes == run);
        client.UpdateConnectionStatistics();
        received[compress ? 1 : 0] = client.GetBytesReceived() - before;
    }
    EXPECT_GE(received[0], 100000u);
    EXPECT_LT(received[1], received[0] / 4);
}

namespace
{
// A snapshot of a crowd standing in rows, as the server sends one: large
// enough to take several datagrams as it is, and squeezable.
std::vector<unsigned char> CrowdSnapshot()
{
    std::vector<unsigned char> bytes{18, 0, 0, 0x80, 0x3f};
    for (unsigned i = 0; i < 200; ++i)
    {
        const unsigned x = 100000 + 3000 * (i % 20), z = 100000 + 4000 * (i / 20);
        const unsigned char record[16] = {static_cast<unsigned char>(i),
                                          0,
                                          0,
                                          0x43,
                                          static_cast<unsigned char>(x),
                                          static_cast<unsigned char>(x >> 8),
                                          static_cast<unsigned char>(x >> 16),
                                          static_cast<unsigned char>(z),
                                          static_cast<unsigned char>(z >> 8),
                                          static_cast<unsigned char>(z >> 16),
                                          0x45,
                                          0x0c,
                                          0x05,
                                          0xFF,
                                          static_cast<unsigned char>(255 - i % 3),
                                          0xFF};
        bytes.insert(bytes.end(), record, record + 16);
    }
    return bytes;
}

// A server of the transport's own calls: it accepts a client as ours do,
// confirming squeezed messages, then sends whatever bytes a test gives it.
struct RawServer
{
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;

    bool Start()
    {
        ENetAddress address;
        address.host = ENET_HOST_ANY;
        address.port = 0;
        host = enet_host_create(&address, 2, 1, 0, 0);
        return host != nullptr;
    }
    unsigned short Port() const { return host->address.port; }

    void Pump()
    {
        ENetEvent event;
        while (host != nullptr && enet_host_service(host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
            {
                peer = event.peer;
                offered = event.data;
                Send({255, 1});
            }
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                enet_packet_destroy(event.packet);
            }
        }
    }

    void Send(const std::vector<unsigned char>& bytes)
    {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }

    ~RawServer()
    {
        if (host != nullptr)
        {
            enet_host_destroy(host);
        }
    }
    unsigned offered = 0;
};

// A squeezed message as the server frames one: its marker, the size it
// names, then the squeezed bytes.
std::vector<unsigned char> Framed(uint32_t named, const std::vector<unsigned char>& squeezed)
{
    // Sized once and filled in place: growing a four-byte vector by an
    // insert trips a false array-bounds warning of the optimiser.
    std::vector<unsigned char> frame(4 + squeezed.size());
    frame[0] = 253;
    frame[1] = static_cast<unsigned char>(named);
    frame[2] = static_cast<unsigned char>(named >> 8);
    frame[3] = static_cast<unsigned char>(named >> 16);
    std::copy(squeezed.begin(), squeezed.end(), frame.begin() + 4);
    return frame;
}

std::vector<unsigned char> Squeezed(const std::vector<unsigned char>& bytes)
{
    Compressor compressor;
    std::vector<unsigned char> out;
    compressor.Compress(bytes.data(), bytes.size(), out);
    return out;
}
} // namespace

// Both ends agree at connect; a snapshot for every player is squeezed once,
// goes out as one datagram a player instead of three, and arrives as it was
// sent, reliable or not, as does every other case of size and content.
TEST(NetTransport, SqueezedMessagesArriveIntactAndABroadcastIsSqueezedOnce)
{
    Loopback net;
    net.timeouts = NetTimeouts();
    ASSERT_TRUE(net.StartServer(3));
    std::vector<SmartPointer<NetPlayer>> players;
    for (int i = 0; i < 3; ++i)
    {
        players.push_back(net.ConnectClient());
        ASSERT_TRUE(players.back().Get() != nullptr);
        EXPECT_TRUE(net.server.HasMessageCompression(players.back()));
        EXPECT_TRUE(net.clients.back()->HasMessageCompression());
    }

    const std::vector<unsigned char> snapshot = CrowdSnapshot();
    NetPacket packet;
    packet.SetBytes(snapshot.data(), static_cast<unsigned>(snapshot.size()));
    for (size_t i = 0; i < net.clients.size(); ++i)
    {
        net.clients[i]->UpdateConnectionStatistics();
    }
    const unsigned squeezedBefore = net.server.GetMessagesSqueezed();
    const unsigned datagramsBefore = net.server.GetDatagramsSent();
    const unsigned bytesBefore = net.server.GetBytesSent();
    net.server.Send(nullptr, packet, 0, 0);
    net.server.Flush();
    EXPECT_EQ(net.server.GetMessagesSqueezed() - squeezedBefore, 1u);
    // Plain, it would take three datagrams a player.
    EXPECT_EQ(net.server.GetDatagramsSent() - datagramsBefore, 3u);
    EXPECT_LT(net.server.GetBytesSent() - bytesBefore, 3 * snapshot.size() / 2);
    for (size_t i = 0; i < net.clients.size(); ++i)
    {
        Message message;
        ASSERT_TRUE(net.NextAtClient(i, message));
        EXPECT_TRUE(message.bytes == snapshot) << "client " << i;
    }

    // Every size and content, to one player and to all; what does not
    // squeeze goes as it is.
    const std::vector<std::vector<unsigned char>> cases = SqueezeCases();
    for (const std::vector<unsigned char>& bytes : cases)
    {
        packet.SetBytes(bytes.data(), static_cast<unsigned>(bytes.size()));
        net.server.Send(players[1], packet, 8, 0);
        net.server.Send(nullptr, packet, 8, 0);
    }
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Message message;
        ASSERT_TRUE(net.NextAtClient(1, message)) << "case " << i;
        EXPECT_TRUE(message.bytes == cases[i]) << "case " << i << " of " << cases[i].size() << " bytes, to one";
        ASSERT_TRUE(net.NextAtClient(1, message)) << "case " << i;
        EXPECT_TRUE(message.bytes == cases[i]) << "case " << i << " of " << cases[i].size() << " bytes, to all";
        ASSERT_TRUE(net.NextAtClient(0, message)) << "case " << i;
        EXPECT_TRUE(message.bytes == cases[i]) << "case " << i << " of " << cases[i].size() << " bytes, at another";
    }
}

// A client that does not offer, a peer that knows nothing of the offer, and
// a server that does not squeeze all speak the messages as they are, beside
// clients that do squeeze.
TEST(NetTransport, PeersWithoutTheAgreementGetPlainMessages)
{
    Loopback net;
    net.timeouts = NetTimeouts();
    ASSERT_TRUE(net.StartServer(4));
    SmartPointer<NetPlayer> offering = net.ConnectClient();
    net.messageCompression = false;
    SmartPointer<NetPlayer> declining = net.ConnectClient();
    ASSERT_TRUE(offering.Get() != nullptr && declining.Get() != nullptr);
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(net));
    ASSERT_TRUE(net.PumpUntil([&] { return !raw.received.empty(); }));
    // The acceptance it has always had.
    EXPECT_TRUE(raw.received.front() == std::vector<unsigned char>{255});
    raw.received.clear();

    EXPECT_TRUE(net.server.HasMessageCompression(offering));
    EXPECT_TRUE(net.clients[0]->HasMessageCompression());
    EXPECT_FALSE(net.server.HasMessageCompression(declining));
    EXPECT_FALSE(net.clients[1]->HasMessageCompression());

    const std::vector<unsigned char> snapshot = CrowdSnapshot();
    NetPacket packet;
    packet.SetBytes(snapshot.data(), static_cast<unsigned>(snapshot.size()));
    net.server.Send(nullptr, packet, 8, 0);
    net.server.Flush();
    for (size_t i = 0; i < 2; ++i)
    {
        Message message;
        ASSERT_TRUE(net.NextAtClient(i, message));
        EXPECT_TRUE(message.bytes == snapshot) << "client " << i;
    }
    ASSERT_TRUE(net.PumpUntil([&] { return !raw.received.empty(); }));
    EXPECT_TRUE(raw.received.front() == snapshot);

    // A server that does not squeeze leaves an offering client plain too.
    Loopback plain;
    plain.timeouts = NetTimeouts();
    plain.messageCompression = false;
    ASSERT_TRUE(plain.StartServer(1));
    plain.messageCompression = true;
    SmartPointer<NetPlayer> player = plain.ConnectClient();
    ASSERT_TRUE(player.Get() != nullptr);
    EXPECT_FALSE(plain.clients[0]->HasMessageCompression());
    plain.server.Send(player, packet, 8, 0);
    Message message;
    ASSERT_TRUE(plain.NextAtClient(0, message));
    EXPECT_TRUE(message.bytes == snapshot);
    EXPECT_EQ(plain.server.GetMessagesSqueezed(), 0u);
}

// Squeezed messages a server has no business sending are dropped with a log
// line each, never delivered, and the connection goes on: every sound
// message after them arrives, in order.
TEST(NetTransport, HostileSqueezedMessagesAreRefusedAndLogged)
{
    RawServer server;
    ASSERT_TRUE(server.Start());
    NetClient client;
    client.SetTimeouts(QuickTimeouts());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), 0));
    std::deque<Message> received;
    NetPacket packet;
    const auto pumpUntil = [&](const std::function<bool()>& done)
    {
        const double deadline = MonotonicSeconds() + kGenerousWait;
        while (!done() && MonotonicSeconds() < deadline)
        {
            server.Pump();
            while (client.Receive(packet))
            {
                received.push_back(Take(packet));
            }
            SleepMs(1);
        }
        return done();
    };
    ASSERT_TRUE(pumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(server.offered, MessageFrame::kOffer);
    ASSERT_TRUE(received.front().bytes == std::vector<unsigned char>{255});
    ASSERT_TRUE(client.HasMessageCompression());
    received.clear();

    const std::vector<unsigned char> sound = CrowdSnapshot();
    const std::vector<unsigned char> squeezed = Squeezed(sound);
    std::vector<unsigned char> zeros(kNetMaximumPacketSize, 0);
    zeros[0] = 7;
    std::vector<unsigned char> reserved = sound;
    reserved[0] = 254;
    std::vector<unsigned char> withTail = squeezed;
    withTail.push_back(0);
    std::vector<unsigned char> garbled = squeezed;
    for (size_t i = 0; i < garbled.size(); i += 3)
    {
        garbled[i] ^= 0x5A;
    }
    struct Case
    {
        const char* what;
        std::vector<unsigned char> frame;
    };
    const std::vector<Case> cases = {
        {"only the marker", {253}},
        {"a header and nothing squeezed", Framed(uint32_t(sound.size()), {})},
        {"naming nothing", Framed(0, squeezed)},
        {"naming more than the message limit", Framed(kNetMaximumPacketSize + 1, Squeezed(zeros))},
        {"a bomb: a few bytes naming the limit", Framed(kNetMaximumPacketSize, {0x63, 0x60, 0x18})},
        {"a bomb: unpacking to far more than it names", Framed(1000, Squeezed(zeros))},
        {"naming less than it unpacks to", Framed(uint32_t(sound.size() - 1), squeezed)},
        {"naming more than it unpacks to", Framed(uint32_t(sound.size() + 1), squeezed)},
        {"cut short", Framed(uint32_t(sound.size()), {squeezed.begin(), squeezed.begin() + squeezed.size() / 2})},
        {"with bytes after its end", Framed(uint32_t(sound.size()), withTail)},
        {"garbled", Framed(uint32_t(sound.size()), garbled)},
        {"unpacking to a transport event", Framed(uint32_t(reserved.size()), Squeezed(reserved))},
    };
    CapturedLog log;
    for (unsigned char serial = 0; serial < cases.size(); ++serial)
    {
        server.Send(cases[serial].frame);
        server.Send({70, serial});
    }
    // And a sound one of the limit's size, squeezed by as much as it can be.
    server.Send(Framed(kNetMaximumPacketSize, Squeezed(zeros)));
    ASSERT_TRUE(pumpUntil([&] { return received.size() >= cases.size() + 1; }));
    ASSERT_EQ(received.size(), cases.size() + 1);
    for (unsigned char serial = 0; serial < cases.size(); ++serial)
    {
        EXPECT_TRUE((received[serial].bytes == std::vector<unsigned char>{70, serial}))
            << cases[serial].what << " was delivered";
    }
    EXPECT_TRUE(received.back().bytes == zeros);
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(log.Count("NetClient : dropped a squeezed message"), cases.size());
}
