#pragma once

#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "platform/system/lock.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

class NetPlayer;

// How much one in-process queue may hold before its reader counts as gone.
// A reader that is busy loading a level reads nothing for a few seconds while
// the other side goes on sending, so this leaves room for many seconds of
// traffic; a reader that never reads again loses its connection instead of
// growing the queue without end.
constexpr unsigned kNetLocalMaximumWaitingData = 32u * 1024 * 1024;
// What one waiting packet costs beyond its bytes, so that a flood of tiny
// packets is bounded too.
constexpr unsigned kNetLocalPacketOverhead = 64;

// The game server's end of the in-process transport: local, practice and
// tutorial games run their server on a thread of the player's own process
// and talk to its client through this instead of the network. The server
// thread cannot tell it from NetServer: a connection arrives as 255 with its
// player, every message carries its sender, and the end of a connection
// arrives as 254, whichever side ended it.
//
// A client may connect as soon as the server exists, before Start; its 255
// then waits until the server thread receives. No player limit applies and
// the port is only kept. Send, Receive, Disconnect, DisconnectAll and Stop
// are for the server's own thread: it alone counts the NetPlayers it hands
// out.
//
// Send copies the packet into the client's queue; when that queue would hold
// more than its limit, the client counts as gone: its connection closes and
// both sides get their 254. Messages of the reserved event types and
// messages over the size limit are refused with a log line, as on the
// network.
class NetLocalServer final : public NetServerInterface
{
public:
    NetLocalServer();
    ~NetLocalServer() override;
    NetLocalServer(const NetLocalServer&) = delete;
    NetLocalServer& operator=(const NetLocalServer&) = delete;

    bool Start(unsigned short maximumPlayers, unsigned short port) override;
    bool IsStarted() const override { return mStarted.load(std::memory_order_acquire); }
    // Closes every connection (each client gets its 254), forgets the
    // players and drops what waits unread. A connection made later waits
    // for the next Start like one made before the first.
    void Stop() override;
    void Send(NetPlayer* player, NetPacket& packet, unsigned flags, unsigned channel) override;
    bool Receive(NetPacket& packet) override;
    // The client gets what was sent before and then 254; the server's own
    // 254 for the player follows in its queue.
    void Disconnect(NetPlayer* player) override;
    void DisconnectAll() override;

    unsigned short GetPort() const { return mPort; }
    // The players whose connection the server has received and not yet seen
    // end.
    unsigned GetPlayerCount() const;
    // Bytes (with the per-packet overhead) waiting to be received.
    unsigned GetWaitingData() const;
    void SetMaximumWaitingData(unsigned bytes);

private:
    friend class NetLocalClient;
    friend class NetLocalHub;

    // A packet on its way to the server thread, with the connection it came
    // over. The connection events 255 and 254 are one-byte packets of those
    // types: clients cannot send those types, so they are always events.
    struct Waiting
    {
        uint32_t mConnection;
        NetPacket mPacket;
    };
    // A connection as both sides know it, open until either ends it.
    struct Link
    {
        uint32_t mConnection;
        // The server thread has received its 255, so its end must be
        // reported with 254; before that it can vanish unseen.
        bool mAnnounced;
    };
    // A connection as the server thread knows it.
    struct Player
    {
        uint32_t mConnection;
        NetPlayer* mPlayer; // one reference
    };

    // With the server lock held.
    Link* FindLink(uint32_t connection);
    bool HasLink(uint32_t connection) const;
    void OpenLink(uint32_t connection);
    // A message from a client: false when it was not taken, because the
    // connection is closed or the queue is full (which closes it).
    bool QueueFromClient(uint32_t connection, const unsigned char* bytes, unsigned size);
    // Ends a connection: the server thread gets 254 for it if it knew it,
    // and, when tellClient, the client gets 254 after what waits for it.
    void CloseLink(uint32_t connection, bool tellClient);
    void Push(uint32_t connection, const unsigned char* bytes, unsigned size);
    void CloseEverything();

    // With the player lock held.
    Player* FindPlayer(uint32_t connection);
    Player* FindPlayer(NetPlayer* player);
    void ForgetPlayer(Player* player);

    // Guarded by the hub's server lock.
    std::deque<Waiting> mPackets; // oldest first
    unsigned mWaitingData;
    unsigned mMaximumWaitingData;
    std::vector<Link> mLinks;

    mutable RecursiveLock mPlayersLock;
    std::vector<Player> mPlayers;

    unsigned short mPort;
    std::atomic<bool> mStarted;
};
