/*
 * Exercises the in-process transport, in which a NetLocalServer and a NetLocalClient exchange
 * packets inside one program. A connection starts with a 255 for both sides, carries copied
 * messages in call order, and ends with a 254 for a side that has to be told. Message builds the
 * packets, Drain and Read empty an endpoint without waiting, and Connected supplies a linked pair
 * whose 255s are already consumed. The threaded tests do their receiving inside WaitFor, until a
 * count or a 254 is reached, and compare their logs after the threads are joined.
 */
#include "server/netLocalClient.h"
#include "server/netLocalServer.h"

#include "platform/net/netLimits.h"
#include "platform/net/netPlayer.h"
#include "server/packetType.h"
#include "server/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A message as the game builds one: reset, payload written, type set last.
NetPacket Message(unsigned char type, uint32_t value)
{
    NetPacket packet;
    packet.Reset();
    packet.WriteUInt32(value);
    packet.SetType(type);
    return packet;
}

// What one Receive delivered, read back as a handler would read it.
struct Got
{
    unsigned type;
    unsigned size;
    uint32_t value; // the u32 after the type, when there is one
    // Borrowed: no reference is taken, so the pointer is good for comparing, and for use while the
    // server or the test still holds the player.
    NetPlayer* sender;
};

Got Read(NetPacket& packet)
{
    Got got{packet.GetType(), packet.GetSize(), 0, packet.GetSender()};
    // Position 1 is just past the type byte, so a handler's first read gets the payload. A packet
    // of another size than 5, such as a 255 of one byte, leaves value at 0.
    EXPECT_EQ(packet.GetReadPosition(), 1u);
    if (packet.GetSize() == 5)
    {
        got.value = packet.ReadUInt32();
        EXPECT_FALSE(packet.HasError());
    }
    return got;
}

// Receives until the endpoint has nothing more and does not wait, so it shows just what has been
// queued by now. One packet object is reused for each message; Read copies what is needed out of
// it before the next Receive overwrites it. The template takes either kind of endpoint.
template <class Endpoint> std::vector<Got> Drain(Endpoint& endpoint)
{
    std::vector<Got> all;
    NetPacket packet;
    while (endpoint.Receive(packet))
    {
        all.push_back(Read(packet));
    }
    return all;
}

std::vector<unsigned> TypesOf(const std::vector<Got>& all)
{
    std::vector<unsigned> types;
    for (const Got& got : all)
    {
        types.push_back(got.type);
    }
    return types;
}

// Polls a condition that another thread makes true; the cap only keeps a
// broken transport from hanging the test run.
template <class Condition> bool WaitFor(Condition condition)
{
    // The steady clock is not moved by changes of the system time. The condition is tested before
    // the cap, so one that has come true counts even when late. Callers may do work inside it: the
    // threaded tests receive and send there.
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > cap)
        {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A server and a client connected to it, with both 255s already received.
struct Connected
{
    // The members are built before this body runs, server first. The client's 255 is there as soon
    // as Connect returns; the server's has to be received to learn the player. The added reference
    // keeps player usable after the connection or even the server has gone, until the destructor
    // releases it.
    Connected()
    {
        server->Start(8, 0);
        EXPECT_TRUE(client->Connect("", 0, 0));
        EXPECT_EQ(TypesOf(Drain(*client)), std::vector<unsigned>{PACKET_CONNECTED});
        NetPacket packet;
        EXPECT_TRUE(server->Receive(packet));
        EXPECT_EQ(packet.GetType(), PACKET_CONNECTED);
        player = packet.GetSender();
        player->AddRef();
    }
    ~Connected() { player->Release(); }

    std::unique_ptr<NetLocalServer> server = std::make_unique<NetLocalServer>();
    std::unique_ptr<NetLocalClient> client = std::make_unique<NetLocalClient>();
    NetPlayer* player = nullptr;
};
} // namespace

TEST(NetLocalTransport, ConnectWaitsForAServerAndMayComeBeforeItsStart)
{
    // With no server in the program Connect fails at once and leaves no connecting state behind. A
    // Receive that returns false must not alter the caller's packet, which the 42 and the size of
    // 5 (type byte plus four value bytes) show.
    NetLocalClient client;
    EXPECT_FALSE(client.Connect("", 0, 0));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.IsConnecting());
    NetPacket untouched = Message(42, 7);
    EXPECT_FALSE(client.Receive(untouched));
    EXPECT_EQ(untouched.GetType(), 42);
    EXPECT_EQ(untouched.GetSize(), 5u);

    NetLocalServer server;
    EXPECT_FALSE(server.IsStarted());
    // The server exists now but is not started, and the connect goes through whatever address is
    // given. The 255 and the early message wait in its queue, and Start must not drop them.
    ASSERT_TRUE(client.Connect("ignored", 1234, 99));
    EXPECT_TRUE(client.IsConnected());
    NetPacket early = Message(20, 1);
    client.Send(early, 8, 0);

    ASSERT_TRUE(server.Start(1, 4567));
    EXPECT_TRUE(server.IsStarted());
    EXPECT_EQ(server.GetPort(), 4567);
    std::vector<Got> atServer = Drain(server);
    ASSERT_EQ(TypesOf(atServer), (std::vector<unsigned>{PACKET_CONNECTED, 20}));
    EXPECT_EQ(atServer[0].size, 1u);
    ASSERT_NE(atServer[0].sender, nullptr);
    EXPECT_STREQ(atServer[0].sender->GetAddressText(), "127.0.0.1");
    EXPECT_EQ(atServer[1].sender, atServer[0].sender);
    EXPECT_EQ(server.GetPlayerCount(), 1u);

    std::vector<Got> atClient = Drain(client);
    ASSERT_EQ(TypesOf(atClient), std::vector<unsigned>{PACKET_CONNECTED});
    EXPECT_EQ(atClient[0].sender, nullptr);

    NetPacket emptyQueue = Message(42, 7);
    EXPECT_FALSE(server.Receive(emptyQueue));
    EXPECT_EQ(emptyQueue.GetType(), 42);
    client.Disconnect();
}

TEST(NetLocalTransport, MessagesArriveCopiedAndInCallOrderBothWays)
{
    Connected link;
    // One packet reused at once for every message: each must have been copied.
    NetPacket reused;
    for (uint32_t i = 0; i < 5; ++i)
    {
        // Each pass overwrites the buffer the last one sent, so a queue that shared it could
        // deliver 104 five times instead of 100 to 104.
        reused.Reset();
        reused.WriteUInt32(100 + i);
        reused.SetType(static_cast<unsigned char>(10 + i));
        link.client->Send(reused, 8, 0);
    }
    // A message of the type byte alone, built without a buffer.
    NetPacket bare(33);
    link.client->Send(bare, 8, 0);

    std::vector<Got> atServer = Drain(*link.server);
    ASSERT_EQ(atServer.size(), 6u);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(atServer[i].type, 10 + i);
        EXPECT_EQ(atServer[i].value, 100 + i);
        EXPECT_EQ(atServer[i].sender, link.player);
    }
    EXPECT_EQ(atServer[5].type, 33u);
    EXPECT_EQ(atServer[5].size, 1u);

    // Sends to the player and to everybody reach the one client in call order.
    for (uint32_t i = 0; i < 6; ++i)
    {
        reused.Reset();
        reused.WriteUInt32(200 + i);
        reused.SetType(static_cast<unsigned char>(40 + i));
        // Even passes name the player and odd ones send to everybody; the third argument is 8 on
        // passes 0 and 3 and 0 otherwise. A separate queue for one of these kinds could reorder
        // them, so the check below wants types 40 to 45 in a row.
        link.server->Send(i % 2 == 0 ? link.player : nullptr, reused, i % 3 == 0 ? 8 : 0, 0);
    }
    std::vector<Got> atClient = Drain(*link.client);
    ASSERT_EQ(atClient.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(atClient[i].type, 40 + i);
        EXPECT_EQ(atClient[i].value, 200 + i);
        EXPECT_EQ(atClient[i].sender, nullptr);
    }
    link.client->Disconnect();
}

// However a connection ends, the server thread sees at most one 254 for its
// player and the client one 254 unless it left itself; afterwards nothing
// sent by either side arrives and nothing touches a side that has gone.
TEST(NetLocalTransport, EveryWayOfEndingAConnection)
{
    enum class End
    {
        ClientDisconnects,
        ClientDeleted,
        ServerDisconnects,
        ServerDisconnectsAll,
        ServerStops,
        ServerDeleted,
    };
    struct Case
    {
        const char* name;
        End end;
        bool serverSees254;
        bool clientSees254;
    };
    // The two flags say who is told. Disconnecting players queues a 254 for the server itself as
    // well, but stopping or deleting it does not. A client that leaves on its own gets none, and a
    // deleted one is not there to look.
    const Case cases[] = {
        {"client disconnects", End::ClientDisconnects, true, false},
        {"client deleted", End::ClientDeleted, true, false},
        {"server disconnects the player", End::ServerDisconnects, true, true},
        {"server disconnects everybody", End::ServerDisconnectsAll, true, true},
        {"server stops", End::ServerStops, false, true},
        {"server deleted", End::ServerDeleted, false, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Connected link;
        // Sent before the end: delivered before the 254.
        NetPacket last = Message(60, 1);
        link.server->Send(link.player, last, 8, 0);

        switch (test.end)
        {
        case End::ClientDisconnects:
            link.client->Disconnect();
            break;
        case End::ClientDeleted:
            link.client.reset();
            break;
        case End::ServerDisconnects:
            link.server->Disconnect(link.player);
            break;
        case End::ServerDisconnectsAll:
            link.server->DisconnectAll();
            break;
        case End::ServerStops:
            link.server->Stop();
            EXPECT_FALSE(link.server->IsStarted());
            break;
        case End::ServerDeleted:
            link.server.reset();
            break;
        }

        // Sent once the connection has ended but before the server's queue is drained. The player
        // pointer is still good here through the reference in Connected, so a send to it must
        // simply go nowhere.
        NetPacket late = Message(61, 2);
        if (link.client)
        {
            link.client->Send(late, 8, 0);
        }
        if (link.server)
        {
            link.server->Send(link.player, late, 8, 0);
            link.server->Send(nullptr, late, 8, 0);
            std::vector<Got> atServer = Drain(*link.server);
            if (test.serverSees254)
            {
                ASSERT_EQ(TypesOf(atServer), std::vector<unsigned>{PACKET_DISCONNECTED});
                EXPECT_EQ(atServer[0].sender, link.player);
            }
            else
            {
                EXPECT_TRUE(atServer.empty());
            }
            EXPECT_EQ(link.server->GetPlayerCount(), 0u);
            // The forgotten player gets nothing, even once the client is back.
            EXPECT_EQ(link.player->GetConnection(), nullptr);
        }
        if (link.client)
        {
            std::vector<unsigned> expected;
            // Disconnect by the client also throws away what it had not yet received, so the 60 is
            // missing in that case. After a stop, for example, the client reads 60 and then 254.
            if (test.end != End::ClientDisconnects)
            {
                expected.push_back(60);
            }
            if (test.clientSees254)
            {
                expected.push_back(PACKET_DISCONNECTED);
            }
            EXPECT_EQ(TypesOf(Drain(*link.client)), expected);
            EXPECT_FALSE(link.client->IsConnected());
            // Leaving again, or after the server ended it, changes nothing.
            link.client->Disconnect();
            if (link.server)
            {
                EXPECT_TRUE(Drain(*link.server).empty());
                // The client can come back as a new player.
                link.server->Start(8, 0);
                ASSERT_TRUE(link.client->Connect("", 0, 0));
                std::vector<Got> again = Drain(*link.server);
                ASSERT_EQ(TypesOf(again), std::vector<unsigned>{PACKET_CONNECTED});
                // The old player is still referenced by link, so its memory cannot have been given
                // to the new one, and different addresses really mean different players. The send
                // to the old one that follows must not reach the client, though it is connected
                // again.
                EXPECT_NE(again[0].sender, link.player);
                link.server->Send(link.player, late, 8, 0);
                EXPECT_EQ(TypesOf(Drain(*link.client)), std::vector<unsigned>{PACKET_CONNECTED});
                link.client->Disconnect();
            }
        }
    }
}

TEST(NetLocalTransport, AReconnectingClientGetsNothingMeantForItsOldConnection)
{
    Connected link;
    link.client->Disconnect();
    ASSERT_TRUE(link.client->Connect("", 0, 0));
    // The server has not yet received the old 254: what it sends to the old
    // player, alone or to everybody, must not reach the new connection.
    NetPlayer* old = link.player;
    NetPacket stale = Message(70, 1);
    link.server->Send(old, stale, 8, 0);
    link.server->Send(nullptr, stale, 8, 0);
    // Even the message to everybody is missing: a connection counts among everybody once the
    // server has received its 255, and for the new one that has not happened yet.
    EXPECT_EQ(TypesOf(Drain(*link.client)), std::vector<unsigned>{PACKET_CONNECTED});

    std::vector<Got> atServer = Drain(*link.server);
    ASSERT_EQ(TypesOf(atServer), (std::vector<unsigned>{PACKET_DISCONNECTED, PACKET_CONNECTED}));
    EXPECT_EQ(atServer[0].sender, old);
    ASSERT_NE(atServer[1].sender, old);
    NetPacket fresh = Message(71, 2);
    link.server->Send(atServer[1].sender, fresh, 8, 0);
    EXPECT_EQ(TypesOf(Drain(*link.client)), std::vector<unsigned>{71});
    link.client->Disconnect();
}

TEST(NetLocalTransport, ReservedAndOversizedMessagesAreRefusedBothWays)
{
    Connected link;
    struct Case
    {
        unsigned char type;
        // Counts the type byte, so a size of 1 means no payload at all.
        unsigned size;
    };
    // The first four use types the transport keeps for its own reports; a payload does not make
    // them acceptable, as the 9-byte 255 shows. The last has an ordinary type and is one byte over
    // the limit.
    const Case refused[] = {
        {PACKET_CONNECTION_FAILED, 1}, {PACKET_DISCONNECTED, 1},        {PACKET_CONNECTED, 1},
        {PACKET_CONNECTED, 9},         {20, kNetMaximumPacketSize + 1},
    };
    for (const Case& test : refused)
    {
        NetPacket packet(test.type);
        const std::vector<unsigned char> payload(test.size - 1, 7);
        if (!payload.empty())
        {
            packet.WriteData(payload.data(), static_cast<unsigned>(payload.size()));
        }
        link.client->Send(packet, 8, 0);
        link.server->Send(link.player, packet, 8, 0);
        link.server->Send(nullptr, packet, 8, 0);
    }
    // The largest allowed message still goes, and the connection lives on.
    NetPacket largest(20);
    // With the type byte this comes to exactly kNetMaximumPacketSize, so the limit is inclusive.
    const std::vector<unsigned char> payload(kNetMaximumPacketSize - 1, 7);
    largest.WriteData(payload.data(), static_cast<unsigned>(payload.size()));
    link.client->Send(largest, 8, 0);
    link.server->Send(link.player, largest, 8, 0);

    std::vector<Got> atServer = Drain(*link.server);
    ASSERT_EQ(TypesOf(atServer), std::vector<unsigned>{20});
    EXPECT_EQ(atServer[0].size, kNetMaximumPacketSize);
    std::vector<Got> atClient = Drain(*link.client);
    ASSERT_EQ(TypesOf(atClient), std::vector<unsigned>{20});
    EXPECT_EQ(atClient[0].size, kNetMaximumPacketSize);
    EXPECT_TRUE(link.client->IsConnected());
    link.client->Disconnect();
}

TEST(NetLocalTransport, AClientThatNeverReadsLosesItsConnectionNotMemory)
{
    Connected link;
    const unsigned limit = 4096;
    // The limit covers what is queued for the client. A message has 5 bytes and 2000 are sent, so
    // at least 10000 bytes would have to wait and 4096 is certain to be passed, whatever the
    // overhead.
    link.client->SetMaximumWaitingData(limit);
    unsigned sent = 0;
    for (uint32_t i = 0; i < 1000; ++i)
    {
        NetPacket packet = Message(30, i);
        link.server->Send(link.player, packet, 8, 0);
        link.server->Send(nullptr, packet, 0, 0);
        sent += 2;
        // The most that may wait is the limit plus one packet of a single byte: the 254 that tells
        // the client still has to fit when messages have filled the queue.
        EXPECT_LE(link.client->GetWaitingData(), limit + 1 + kNetLocalPacketOverhead);
    }
    // The server thread learns the client has gone, and sends go nowhere.
    std::vector<Got> atServer = Drain(*link.server);
    ASSERT_EQ(TypesOf(atServer), std::vector<unsigned>{PACKET_DISCONNECTED});
    EXPECT_EQ(atServer[0].sender, link.player);

    // The client gets what fitted, in order, and then its 254.
    std::vector<Got> atClient = Drain(*link.client);
    ASSERT_GE(atClient.size(), 2u);
    EXPECT_LT(atClient.size(), sent);
    EXPECT_EQ(atClient.back().type, PACKET_DISCONNECTED);
    for (size_t i = 0; i + 1 < atClient.size(); ++i)
    {
        EXPECT_EQ(atClient[i].type, 30u);
        // Both sends of a pass carry the same i, so entries 0 and 1 hold 0, entries 2 and 3 hold
        // 1, and so on. A message lost in the middle would break the pattern; the 254 at the end
        // is left out of the loop.
        EXPECT_EQ(atClient[i].value, i / 2);
    }
    EXPECT_FALSE(link.client->IsConnected());
    EXPECT_EQ(link.client->GetWaitingData(), 0u);
}

TEST(NetLocalTransport, AServerThatNeverReadsClosesTheClientsConnection)
{
    const unsigned limit = 4096;
    // Before the server thread has received the connection it vanishes
    // unseen; after, its end is reported like any other.
    for (bool announced : {false, true})
    {
        SCOPED_TRACE(announced ? "announced" : "not yet announced");
        NetLocalServer server;
        server.SetMaximumWaitingData(limit);
        server.Start(1, 0);
        NetLocalClient client;
        ASSERT_TRUE(client.Connect("", 0, 0));
        NetPacket packet;
        if (announced)
        {
            // Takes the 255 out of the queue, which makes the player known to the server; from
            // here on the server has to be told of its end.
            ASSERT_TRUE(server.Receive(packet));
        }
        // One thousand messages of 5 bytes make 5000, more than the limit, so the connection is
        // bound to be closed on the way. The sends after that go nowhere.
        for (uint32_t i = 0; i < 1000; ++i)
        {
            NetPacket message = Message(31, i);
            client.Send(message, 8, 0);
            EXPECT_LE(server.GetWaitingData(), limit + 1 + kNetLocalPacketOverhead);
        }
        // The client has not read its 255 yet, and the closing keeps it: both packets arrive, in
        // order, whether or not the server had received the connection.
        EXPECT_EQ(TypesOf(Drain(client)), (std::vector<unsigned>{PACKET_CONNECTED, PACKET_DISCONNECTED}));
        EXPECT_FALSE(client.IsConnected());

        std::vector<Got> atServer = Drain(server);
        if (announced)
        {
            ASSERT_GE(atServer.size(), 2u);
            EXPECT_LT(atServer.size(), 1000u);
            EXPECT_EQ(atServer.back().type, PACKET_DISCONNECTED);
            for (size_t i = 0; i + 1 < atServer.size(); ++i)
            {
                EXPECT_EQ(atServer[i].value, i);
            }
        }
        else
        {
            // The 255 that was waiting and the messages behind it are withdrawn together, so the
            // server thread gets no 254 for a player it was never told about.
            EXPECT_TRUE(atServer.empty());
        }
        EXPECT_EQ(server.GetWaitingData(), 0u);
        EXPECT_EQ(server.GetPlayerCount(), 0u);
    }
}

TEST(NetLocalTransport, ANewerServerTakesNewConnectionsWhileTheOlderKeepsItsOwn)
{
    Connected first;
    auto second = std::make_unique<NetLocalServer>();
    second->Start(8, 0);
    NetLocalClient other;
    ASSERT_TRUE(other.Connect("", 0, 0));
    EXPECT_EQ(TypesOf(Drain(*second)), std::vector<unsigned>{PACKET_CONNECTED});

    NetPacket toFirst = Message(80, 1);
    first.client->Send(toFirst, 8, 0);
    NetPacket fromFirst = Message(81, 2);
    first.server->Send(nullptr, fromFirst, 8, 0);
    EXPECT_EQ(TypesOf(Drain(*first.server)), std::vector<unsigned>{80});
    EXPECT_TRUE(Drain(*second).empty());
    EXPECT_EQ(TypesOf(Drain(*first.client)), std::vector<unsigned>{81});
    EXPECT_EQ(TypesOf(Drain(other)), std::vector<unsigned>{PACKET_CONNECTED});

    // The older server going away ends only its own connection.
    first.server.reset();
    EXPECT_EQ(TypesOf(Drain(*first.client)), std::vector<unsigned>{PACKET_DISCONNECTED});
    EXPECT_TRUE(other.IsConnected());
    other.Disconnect();
    EXPECT_EQ(TypesOf(Drain(*second)), std::vector<unsigned>{PACKET_DISCONNECTED});
}

namespace
{
constexpr unsigned kClients = 4;
// Must not exceed 65536, because the message number travels in the low 16 bits of a value with the
// client's index above them.
constexpr uint32_t kMessages = 400;

// What a client thread saw, checked on the test's thread once it has ended.
struct ClientLog
{
    // A client thread writes to its own entry alone and the test reads it after join, so none of
    // the fields needs a lock. An empty fault means nothing went wrong; a later fault replaces an
    // earlier one.
    bool connected = false;
    bool ended = false;
    std::vector<uint32_t> replies;
    std::vector<uint32_t> broadcasts;
    std::string fault;
};

void ConnectWhenTheServerIsThere(NetLocalClient& client, ClientLog& log)
{
    // A failed try is simply repeated until a server exists. The 255 is not waited for: a
    // successful Connect has already queued it for the client, so the very first Receive must
    // return it.
    log.connected = WaitFor([&] { return client.Connect("", 0, 0); });
    NetPacket packet;
    if (log.connected && !(client.Receive(packet) && packet.GetType() == PACKET_CONNECTED))
    {
        log.fault = "the first packet was not 255";
    }
}
} // namespace

// Several clients, each on its own thread, talk to a server thread: each
// client's messages reach the server in the order sent, each reply and each
// message to everybody reaches the clients in the order sent.
TEST(NetLocalTransport, ServerAndClientsOnThreadsKeepEveryStreamInOrder)
{
    std::atomic<bool> serverReady{false};
    std::vector<ClientLog> logs(kClients);
    std::vector<std::thread> clients;
    // The clients start first: their connects fail until the server exists.
    for (unsigned c = 0; c < kClients; ++c)
    {
        clients.emplace_back(
            [&, c]
            {
                ClientLog& log = logs[c];
                NetLocalClient client;
                ConnectWhenTheServerIsThere(client, log);
                for (uint32_t i = 0; log.connected && i < kMessages; ++i)
                {
                    // For client 2 and message 5 the value is 0x20005: the index in the high half,
                    // the number in the low.
                    NetPacket message = Message(90, c << 16 | i);
                    client.Send(message, 8, 0);
                }
                NetPacket packet;
                // Stops at 400 replies. Messages to everybody that come after the last reply may
                // stay unread, which is why the broadcasts are checked for order and not for
                // number. A client that never connected gives up at once.
                WaitFor(
                    [&]
                    {
                        while (client.Receive(packet))
                        {
                            if (packet.GetType() == 91)
                            {
                                log.replies.push_back(packet.ReadUInt32());
                            }
                            else if (packet.GetType() == 92)
                            {
                                log.broadcasts.push_back(packet.ReadUInt32());
                            }
                            else
                            {
                                log.fault = "unexpected type " + std::to_string(packet.GetType());
                            }
                        }
                        return !log.connected || log.replies.size() == kMessages;
                    });
                // This is what lets the server thread finish: it waits for a 254 from each client.
                client.Disconnect();
                log.ended = true;
            });
    }

    std::vector<std::string> serverFaults;
    unsigned connects = 0;
    unsigned disconnects = 0;
    std::thread serverThread(
        [&]
        {
            NetLocalServer server;
            serverReady = true;
            server.Start(kClients, 0);
            std::vector<NetPlayer*> players(kClients, nullptr); // one reference each
            std::vector<uint32_t> next(kClients, 0);
            uint32_t broadcast = 0;
            NetPacket packet;
            WaitFor(
                [&]
                {
                    while (server.Receive(packet))
                    {
                        if (packet.GetType() == PACKET_CONNECTED)
                        {
                            ++connects;
                            continue;
                        }
                        if (packet.GetType() == PACKET_DISCONNECTED)
                        {
                            ++disconnects;
                            continue;
                        }
                        const uint32_t value = packet.ReadUInt32();
                        const unsigned c = value >> 16;
                        const uint32_t i = value & 0xFFFF;
                        // The range test has to come before next[c] is read, or a bad value would
                        // index outside the vector. A wrong number does not advance next[c], so
                        // after a gap the rest of that client's messages are reported too.
                        if (packet.GetType() != 90 || c >= kClients || i != next[c])
                        {
                            serverFaults.push_back("out of order: " + std::to_string(value));
                            continue;
                        }
                        if (players[c] == nullptr)
                        {
                            // The reference keeps the address from being reused for another
                            // player, so comparing it with the sender of later messages is
                            // reliable.
                            players[c] = packet.GetSender();
                            players[c]->AddRef();
                        }
                        else if (players[c] != packet.GetSender())
                        {
                            serverFaults.push_back("a client's sender changed");
                        }
                        ++next[c];
                        NetPacket reply = Message(91, i);
                        server.Send(packet.GetSender(), reply, 8, 0);
                        // True for i = 0, 50 and so on to 350, so 8 times per client and 32 times
                        // in all, numbered 0 to 31 across the clients.
                        if (i % 50 == 0)
                        {
                            NetPacket everybody = Message(92, broadcast++);
                            server.Send(nullptr, everybody, 8, 0);
                        }
                    }
                    return disconnects == kClients;
                });
            for (NetPlayer* player : players)
            {
                if (player != nullptr)
                {
                    player->Release();
                }
            }
        });

    for (std::thread& client : clients)
    {
        client.join();
    }
    serverThread.join();
    EXPECT_TRUE(serverReady);
    // front() is evaluated only when the expectation fails, and then the vector has an element.
    EXPECT_TRUE(serverFaults.empty()) << serverFaults.front();
    EXPECT_EQ(connects, kClients);
    EXPECT_EQ(disconnects, kClients);
    for (unsigned c = 0; c < kClients; ++c)
    {
        SCOPED_TRACE(c);
        const ClientLog& log = logs[c];
        EXPECT_TRUE(log.connected);
        EXPECT_TRUE(log.ended);
        EXPECT_EQ(log.fault, "");
        ASSERT_EQ(log.replies.size(), kMessages);
        for (uint32_t i = 0; i < kMessages; ++i)
        {
            EXPECT_EQ(log.replies[i], i);
        }
        // Messages to everybody: consecutive from whichever the client was
        // first connected for.
        for (size_t i = 1; i < log.broadcasts.size(); ++i)
        {
            EXPECT_EQ(log.broadcasts[i], log.broadcasts[i - 1] + 1);
        }
    }
}

// One side goes away while the other is busy sending: the other side sees
// 254 (when it is the one still there) and nothing reaches freed memory.
TEST(NetLocalTransport, EitherSideMayGoFirstWhileTheOtherSends)
{
    for (bool serverFirst : {true, false})
    {
        SCOPED_TRACE(serverFirst ? "server goes first" : "clients go first");
        std::atomic<bool> serverGone{false};
        std::atomic<unsigned> clientsGone{0};
        std::vector<ClientLog> logs(kClients);
        std::vector<unsigned> received(kClients, 0);
        std::vector<std::thread> clients;
        std::atomic<bool> serverReady{false};
        std::thread serverThread(
            [&]
            {
                auto server = std::make_unique<NetLocalServer>();
                server->Start(kClients, 0);
                serverReady = true;
                unsigned connects = 0;
                unsigned disconnects = 0;
                unsigned messages = 0;
                NetPacket packet;
                const bool waited = WaitFor(
                    [&]
                    {
                        while (server->Receive(packet))
                        {
                            connects += packet.GetType() == PACKET_CONNECTED;
                            disconnects += packet.GetType() == PACKET_DISCONNECTED;
                            messages += packet.GetType() == 90;
                            NetPacket answer = Message(91, messages);
                            server->Send(packet.GetSender(), answer, 8, 0);
                            server->Send(nullptr, answer, 0, 0);
                        }
                        if (serverFirst)
                        {
                            // The total over the clients, 400, not 100 from each. A client may
                            // send up to 2000, so clients can still be sending when the server is
                            // destroyed below.
                            return connects == kClients && messages >= 100 * kClients;
                        }
                        return disconnects == kClients;
                    });
                EXPECT_TRUE(waited);
                EXPECT_EQ(connects, kClients);
                server.reset();
                serverGone = true;
            });
        ASSERT_TRUE(WaitFor([&] { return serverReady.load(); }));
        for (unsigned c = 0; c < kClients; ++c)
        {
            clients.emplace_back(
                [&, c]
                {
                    ClientLog& log = logs[c];
                    auto client = std::make_unique<NetLocalClient>();
                    ConnectWhenTheServerIsThere(*client, log);
                    NetPacket packet;
                    // Busy, but not without end: an unbounded flood outruns a
                    // server slowed by a loaded machine, whose backlog then
                    // takes longer than any wait to drain.
                    unsigned sent = 0;
                    WaitFor(
                        [&]
                        {
                            if (sent < 2000)
                            {
                                NetPacket message = Message(90, c);
                                client->Send(message, 8, 0);
                                ++sent;
                            }
                            while (client->Receive(packet))
                            {
                                ++received[c];
                                log.ended = log.ended || packet.GetType() == PACKET_DISCONNECTED;
                            }
                            // A client's own message brings it two answers, one to it alone and
                            // one to everybody, so 100 of its messages already give 200 packets
                            // and the bound of 2000 leaves ample room.
                            return serverFirst ? log.ended : received[c] >= 200;
                        });
                    if (serverFirst)
                    {
                        EXPECT_FALSE(client->IsConnected());
                        // Sending and leaving after the server has gone is harmless.
                        NetPacket late = Message(90, c);
                        client->Send(late, 8, 0);
                        client->Disconnect();
                    }
                    client.reset(); // without Disconnect when the clients go first
                    ++clientsGone;
                });
        }
        for (std::thread& client : clients)
        {
            client.join();
        }
        serverThread.join();
        EXPECT_TRUE(serverGone);
        EXPECT_EQ(clientsGone, kClients);
        for (unsigned c = 0; c < kClients; ++c)
        {
            EXPECT_TRUE(logs[c].connected);
            EXPECT_EQ(logs[c].fault, "");
            // A 254 is expected exactly when the server went first; in the other round the server
            // is still there when the last client leaves.
            EXPECT_EQ(logs[c].ended, serverFirst);
            if (!serverFirst)
            {
                EXPECT_GE(received[c], 200u);
            }
        }
    }
}

// A player's own client may reach the in-process endpoint while its server
// thread is still clearing up before the first game: that clearing must not
// close the link, or the player waits for a game that never names them.
TEST(NetLocalTransport, ALinkMadeBeforeTheFirstGameOutlivesTheServersClearingUp)
{
    Server server;
    NetLocalServer* endpoint = new NetLocalServer();
    server.mNet = endpoint;
    NetLocalClient client;
    ASSERT_TRUE(client.Connect("", 0, 0));
    // No game has been started yet, but the endpoint is already in mNet, where StopGame can reach
    // it. The link and the 255 waiting for the server have to survive both this call and StartNet.
    server.StopGame();
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(TypesOf(Drain(client)), std::vector<unsigned>{PACKET_CONNECTED});
    server.StartNet();
    std::vector<Got> atServer = Drain(*endpoint);
    EXPECT_EQ(TypesOf(atServer), std::vector<unsigned>{PACKET_CONNECTED});
    // The test owns the endpoint, so the server has to let go of it before it is deleted here and
    // before the Server itself is destroyed at the end.
    server.mNet = nullptr;
    client.Disconnect();
    delete endpoint;
}
