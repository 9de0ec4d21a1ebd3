#pragma once

#include "platform/net/netLimits.h"
#include "platform/net/netServerInterface.h"

#include "util/sharedObject.h"

#include <cstddef>
#include <deque>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

// The network server on UDP. One ordered channel carries every message;
// reliable messages are resent until acknowledged, the others may be lost
// but never overtake the reliable ones sent before them.
//
// A connection beyond the player limit is answered with "server full" and
// never reported to the game; a connection beyond the per-address limit, a
// datagram over the size limit and a message that pretends to be one of the
// transport's own events never reach the game. Datagrams the transport cannot
// read at all (empty ones, ones too large) are thrown away without holding
// back the rest.
//
// A connection has joined once it has sent its first message. One that has
// not joined within the join time is dropped (254), and a full server makes
// room for a newcomer by dropping the connection that has waited longest
// without joining, once it has waited a fifth of the join time; so peers that
// never say a word cannot keep players out.
//
// A NetServer belongs to one thread: every call is made from it.
class NetServer : public NetServerInterface
{
public:
    NetServer();
    ~NetServer() override;
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    // Port 0 opens any free port; GetPort tells which.
    bool Start(unsigned short maximumPlayers, unsigned short port) override;
    bool IsStarted() const override { return mHost != nullptr; }
    void Stop() override;
    void Send(NetPlayer* player, NetPacket& packet, unsigned flags, unsigned channel) override;
    bool Receive(NetPacket& packet) override;
    void Disconnect(NetPlayer* player) override;
    void DisconnectAll() override;

    // Settings taken by the next Start.
    void SetTimeouts(const NetTimeouts& timeouts) { mTimeouts = timeouts; }
    void SetPeersPerAddress(unsigned count) { mPeersPerAddress = count; }
    // Its clients must be set alike (see kNetDefaultCompression).
    void SetCompression(bool compress) { mCompression = compress; }
    // Whether the open endpoint squeezes and decodes datagrams.
    bool IsCompressing() const;

    unsigned short GetPort() const;
    // The players whose connection is open.
    unsigned GetPlayerCount() const { return static_cast<unsigned>(mPlayers.size()); }
    // What the open endpoint has put on the wire: datagrams and their bytes
    // (the transport's headers included, the UDP and IP headers not).
    unsigned GetDatagramsSent() const;
    unsigned GetBytesSent() const;
    // Sends what Send has queued now instead of at the next Receive.
    void Flush();

private:
    struct Waiting
    {
        NetPlayer* mPlayer;
        double mSince; // when the server accepted it
    };
    struct Event
    {
        unsigned char mType;
        SmartPointer<NetPlayer> mPlayer;
    };

    void OnConnect(_ENetPeer* peer);
    bool OnDisconnect(_ENetPeer* peer, NetPacket& packet);
    void ForgetPlayer(_ENetPeer* peer);
    void DropWaiting(size_t index, const char* why);
    void DropSilentPlayers();
    bool TakeEvent(NetPacket& packet);
    void LogRejected(const char* format, ...) __attribute__((format(printf, 2, 3)));

    _ENetHost* mHost;
    std::vector<NetPlayer*> mPlayers; // one reference each, while connected
    std::vector<Waiting> mWaiting;    // the players that have not joined, oldest first
    std::deque<Event> mEvents;        // decided outside a Receive's delivery, in order
    NetTimeouts mTimeouts;
    unsigned mPeersPerAddress;
    bool mCompression;
    unsigned mMaximumPlayers;
    unsigned mRejected;
};
