/*
 * Carries packets between the server thread and clients of the same process through queues in
 * memory. A connection enters mLinks when it opens, and mPlayers once Receive takes its 255 and
 * makes the NetPlayer. Its end removes the link at once, but the player stays until Receive
 * reaches the 254, so in between a player exists without a link. Events and client messages share
 * one queue, which keeps them in order. Where several locks are needed they are taken as server,
 * players, client.
 */
#include "server/netLocalServer.h"

#include "platform/net/netLimits.h"
#include "platform/net/netPlayer.h"
#include "server/netLocalClient.h"
#include "server/netLocalHub.h"
#include "server/packetType.h"
#include "util/log.h"

#include <algorithm>

namespace
{
// The players of an in-process connection all sit on this machine.
const unsigned char kLoopback[4] = {127, 0, 0, 1};

// Push takes a pointer to the bytes, so the one-byte events need objects with an address.
constexpr unsigned char kEventConnected = PACKET_CONNECTED;
constexpr unsigned char kEventDisconnected = PACKET_DISCONNECTED;

// Push adds this and Receive and CloseLink subtract it, so mWaitingData stays the sum over
// mPackets. A one-byte event costs 1 + 64 = 65.
unsigned CostOf(const NetPacket& packet)
{
    return packet.GetSize() + kNetLocalPacketOverhead;
}
} // namespace

NetLocalServer::NetLocalServer()
    : mWaitingData(0), mMaximumWaitingData(kNetLocalMaximumWaitingData), mPort(0), mStarted(false)
{
    // From here a client on another thread can find the server, so this comes after all members
    // are initialised.
    NetLocalHub::Get().RegisterServer(this);
}

NetLocalServer::~NetLocalServer()
{
    // No client can reach the server once it is off the hub; then every
    // connection it still has is closed, so its clients learn it has gone.
    NetLocalHub::Get().UnregisterServer(this);
    Stop();
}

bool NetLocalServer::Start(unsigned short maximumPlayers, unsigned short port)
{
    (void)maximumPlayers;
    mPort = port;
    // The release store comes after mPort is set: a thread that sees IsStarted return true sees
    // the port too.
    mStarted.store(true, std::memory_order_release);
    LogInfo("NetLocalServer : accepting in-process clients");
    return true;
}

void NetLocalServer::Stop()
{
    // The exchange yields the former state, so a repeated Stop, such as the destructor's, logs
    // nothing. The closing below runs either way, because clients may connect before Start.
    const bool wasStarted = mStarted.exchange(false, std::memory_order_acq_rel);
    DisconnectAll();
    CloseEverything();
    if (wasStarted)
    {
        LogInfo("NetLocalServer : stopped");
    }
}

void NetLocalServer::CloseEverything()
{
    NetLocalHub& hub = NetLocalHub::Get();
    ScopedLock serverLock(hub.GetServerLock());
    ScopedLock playersLock(mPlayersLock);
    // Connections whose 255 the server thread has not received yet.
    while (!mLinks.empty())
    {
        // CloseLink erases the link, which ends the loop; the number is passed by value, so it
        // outlives the erased element.
        CloseLink(mLinks.front().mConnection, true);
    }
    // Everything still waiting came over a connection that is now closed.
    mPackets.clear();
    // The counter must be reset along with the queue. The 254s just queued are dropped as well, so
    // Receive will not release the players and the loop below has to.
    mWaitingData = 0;
    while (!mPlayers.empty())
    {
        ForgetPlayer(&mPlayers.back());
    }
}

void NetLocalServer::Send(NetPlayer* player, NetPacket& packet, unsigned flags, unsigned channel)
{
    // The game asks for reliable, ordered delivery on one stream, which a
    // queue in memory always gives.
    (void)flags;
    (void)channel;
    const unsigned size = packet.GetSize();
    const unsigned char* bytes = packet.GetMessageBytes();
    // One comparison refuses 253, 254 and 255, which the receiver would take for transport events;
    // 128, the game modes' type, passes.
    if (size > kNetMaximumPacketSize || bytes[0] >= PACKET_CONNECTION_FAILED)
    {
        LogError("NetLocalServer : refused to send message %u of %u bytes", bytes[0], size);
        return;
    }

    NetLocalHub& hub = NetLocalHub::Get();
    ScopedLock serverLock(hub.GetServerLock());
    ScopedLock playersLock(mPlayersLock);
    // A null player means everyone; collecting numbers first lets both cases share the loop below.
    std::vector<uint32_t> targets;
    if (player != nullptr)
    {
        Player* target = FindPlayer(player);
        if (target == nullptr)
        {
            return; // a player of an ended connection, or of another server
        }
        targets.push_back(target->mConnection);
    }
    else
    {
        for (const Player& each : mPlayers)
        {
            targets.push_back(each.mConnection);
        }
    }

    // Held through the loop, so that a client found here cannot finish unregistering before
    // Deliver returns.
    ScopedLock clientLock(hub.GetClientLock());
    for (uint32_t connection : targets)
    {
        if (!HasLink(connection))
        {
            continue; // ended; its 254 is on the way to the server thread
        }
        NetLocalClient* client = hub.FindClient(connection);
        if (client == nullptr)
        {
            continue;
        }
        if (!client->Deliver(bytes, size))
        {
            LogError("NetLocalServer : an in-process client left more than %u bytes unread; its connection is closed",
                     client->mMaximumWaitingData);
            // Only this connection ends; a broadcast goes on to the remaining targets.
            CloseLink(connection, true);
        }
    }
}

bool NetLocalServer::Receive(NetPacket& packet)
{
    ScopedLock serverLock(NetLocalHub::Get().GetServerLock());
    ScopedLock playersLock(mPlayersLock);
    // Entries that no longer matter are skipped inside the loop, so false means that the queue is
    // empty.
    while (!mPackets.empty())
    {
        Waiting waiting = std::move(mPackets.front());
        mPackets.pop_front();
        mWaitingData -= CostOf(waiting.mPacket);
        // Read now, because the packet is moved into the caller's before the type is tested again.
        const unsigned char type = waiting.mPacket.GetType();

        if (type == kEventConnected)
        {
            Link* link = FindLink(waiting.mConnection);
            if (link == nullptr)
            {
                continue; // closing an unannounced connection removes its 255
            }
            // From now on CloseLink reports the end with 254 instead of erasing the connection's
            // packets.
            link->mAnnounced = true;
            NetPlayer* player = new NetPlayer(kLoopback, 0);
            player->SetConnection(this);
            mPlayers.push_back({waiting.mConnection, player});
            packet = std::move(waiting.mPacket);
            packet.SetSender(player);
            return true;
        }

        Player* player = FindPlayer(waiting.mConnection);
        if (player == nullptr)
        {
            continue; // every packet of a connection follows its 255
        }
        packet = std::move(waiting.mPacket);
        packet.SetSender(player->mPlayer);
        if (type == kEventDisconnected)
        {
            // The sender is set before this, while the list's reference still holds the player.
            // The call erases the element that player points to, so player is not usable
            // afterwards.
            ForgetPlayer(player);
        }
        return true;
    }
    return false;
}

void NetLocalServer::Disconnect(NetPlayer* player)
{
    if (player == nullptr)
    {
        return;
    }
    ScopedLock serverLock(NetLocalHub::Get().GetServerLock());
    ScopedLock playersLock(mPlayersLock);
    Player* target = FindPlayer(player);
    if (target != nullptr)
    {
        // The player stays in mPlayers until Receive takes the 254; a second Disconnect before
        // then finds no link and does nothing.
        CloseLink(target->mConnection, true);
    }
}

void NetLocalServer::DisconnectAll()
{
    ScopedLock serverLock(NetLocalHub::Get().GetServerLock());
    ScopedLock playersLock(mPlayersLock);
    std::vector<NetPlayer*> players;
    for (const Player& each : mPlayers)
    {
        players.push_back(each.mPlayer);
    }
    for (NetPlayer* player : players)
    {
        Disconnect(player);
    }
}

unsigned NetLocalServer::GetPlayerCount() const
{
    ScopedLock playersLock(mPlayersLock);
    return static_cast<unsigned>(mPlayers.size());
}

unsigned NetLocalServer::GetWaitingData() const
{
    ScopedLock serverLock(NetLocalHub::Get().GetServerLock());
    return mWaitingData;
}

void NetLocalServer::SetMaximumWaitingData(unsigned bytes)
{
    ScopedLock serverLock(NetLocalHub::Get().GetServerLock());
    // Lowering the limit below what already waits drops nothing; the next client message then
    // closes its connection.
    mMaximumWaitingData = bytes;
}

NetLocalServer::Link* NetLocalServer::FindLink(uint32_t connection)
{
    for (Link& link : mLinks)
    {
        if (link.mConnection == connection)
        {
            return &link;
        }
    }
    return nullptr;
}

bool NetLocalServer::HasLink(uint32_t connection) const
{
    return std::any_of(mLinks.begin(), mLinks.end(),
                       [connection](const Link& link) { return link.mConnection == connection; });
}

void NetLocalServer::OpenLink(uint32_t connection)
{
    mLinks.push_back({connection, false});
    // Goes in without the limit check of QueueFromClient.
    Push(connection, &kEventConnected, 1);
}

bool NetLocalServer::QueueFromClient(uint32_t connection, const unsigned char* bytes, unsigned size)
{
    if (!HasLink(connection))
    {
        return false;
    }
    // A sum equal to the limit still fits: with a limit of 1000 and 900 waiting, 36 bytes make 900
    // + 36 + 64 = 1000 and are taken, while 37 close the connection.
    if (mWaitingData + size + kNetLocalPacketOverhead > mMaximumWaitingData)
    {
        LogError("NetLocalServer : more than %u bytes of an in-process client wait unread; its connection is closed",
                 mMaximumWaitingData);
        CloseLink(connection, true);
        return false;
    }
    Push(connection, bytes, size);
    return true;
}

void NetLocalServer::CloseLink(uint32_t connection, bool tellClient)
{
    Link* link = FindLink(connection);
    if (link == nullptr)
    {
        return;
    }
    // Copied first, because the erase below leaves link pointing at another element or past the
    // end.
    const bool announced = link->mAnnounced;
    mLinks.erase(mLinks.begin() + (link - mLinks.data()));
    if (announced)
    {
        // Beyond the limit on purpose: one per connection, and it must come.
        Push(connection, &kEventDisconnected, 1);
    }
    else
    {
        // The server thread never saw the connection; it vanishes unseen.
        std::erase_if(mPackets,
                      [this, connection](const Waiting& waiting)
                      {
                          if (waiting.mConnection != connection)
                          {
                              return false;
                          }
                          // The predicate runs exactly once for each element, so each dropped
                          // packet's cost is taken off once.
                          mWaitingData -= CostOf(waiting.mPacket);
                          return true;
                      });
    }
    if (tellClient)
    {
        NetLocalHub& hub = NetLocalHub::Get();
        ScopedLock clientLock(hub.GetClientLock());
        if (NetLocalClient* client = hub.FindClient(connection))
        {
            client->DeliverDisconnected();
        }
    }
}

void NetLocalServer::Push(uint32_t connection, const unsigned char* bytes, unsigned size)
{
    Waiting waiting{connection, NetPacket()};
    waiting.mPacket.SetBytes(bytes, size);
    mWaitingData += CostOf(waiting.mPacket);
    mPackets.push_back(std::move(waiting));
}

NetLocalServer::Player* NetLocalServer::FindPlayer(uint32_t connection)
{
    for (Player& player : mPlayers)
    {
        if (player.mConnection == connection)
        {
            return &player;
        }
    }
    return nullptr;
}

NetLocalServer::Player* NetLocalServer::FindPlayer(NetPlayer* player)
{
    // ForgetPlayer clears the connection, so a player whose end was received is turned away here.
    // The pointer is read through, so the caller must still hold a reference.
    if (player == nullptr || player->GetConnection() != this)
    {
        return nullptr;
    }
    for (Player& each : mPlayers)
    {
        if (each.mPlayer == player)
        {
            return &each;
        }
    }
    return nullptr;
}

void NetLocalServer::ForgetPlayer(Player* player)
{
    // Copied out before the erase destroys the element. Others may hold references too, so the
    // connection is cleared before Release, which may be the last.
    NetPlayer* netPlayer = player->mPlayer;
    mPlayers.erase(mPlayers.begin() + (player - mPlayers.data()));
    netPlayer->SetConnection(nullptr);
    netPlayer->Release();
}
