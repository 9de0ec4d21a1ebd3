#pragma once

#include "platform/net/netLimits.h"
#include "platform/net/netServerInterface.h"

#include "util/sharedObject.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

class Compressor;
struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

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
// A connection has joined once it has sent its first message. Until then it
// holds one of a few places of its own, never a player's: one that has not
// joined within the join time is dropped (254), and when every such place is
// taken the one that has waited longest (one that has not even acknowledged
// its acceptance first) makes room for the newcomer. A connection request
// the transport answered but whose sender never confirmed it holds a slot of
// a large pool of their own, for a few seconds only. So peers that never say
// a word, or never finish the handshake, cannot keep players out. A
// connection whose first message comes when the players' places are all
// taken is refused as "full".
//
// Messages of a fair size go squeezed to the players whose client offered to
// unpack them (kNetDefaultMessageCompression): a message to every player is
// squeezed once and the one result goes to all of them, the others get it
// as it is.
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
    // Whether to squeeze messages for the clients that offer to unpack them.
    void SetMessageCompression(bool compress) { mMessageCompression = compress; }
    // Whether a connected player gets its messages squeezed.
    bool HasMessageCompression(const NetPlayer* player) const;
    // How many times the open endpoint has squeezed a message.
    unsigned GetMessagesSqueezed() const { return mSqueezed; }

    unsigned short GetPort() const;
    // The players whose connection is open, joined or not.
    unsigned GetPlayerCount() const { return static_cast<unsigned>(mPlayers.size()); }
    // Those of them that have joined.
    unsigned GetJoinedCount() const { return static_cast<unsigned>(mPlayers.size() - mWaiting.size()); }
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
    // A half-open handshake in one peer slot, from when it was first seen.
    struct Handshake
    {
        bool mSeen = false;
        unsigned mConnectId = 0;
        double mSince = 0.0;
    };

    void OnConnect(_ENetPeer* peer, unsigned data);
    bool AgreedOn(const _ENetPeer* peer) const;
    // The squeezed form of a message for the players that agreed to it, or
    // null when it stays as it is.
    _ENetPacket* Squeeze(const unsigned char* bytes, unsigned size, unsigned flags);
    bool OnDisconnect(_ENetPeer* peer, NetPacket& packet);
    void ForgetPlayer(_ENetPeer* peer);
    void DropWaiting(size_t index, const char* why);
    size_t PickWaitingToDrop(double now) const;
    void DropSilentPlayers();
    // Whether a message of the player may be delivered: false when it was
    // its first and the players' places were all taken, which ends it.
    bool Joins(NetPlayer* player);
    void Refuse(_ENetPeer* peer);
    bool TakeEvent(NetPacket& packet);
    void LogRejected(const char* format, ...) __attribute__((format(printf, 2, 3)));

    _ENetHost* mHost;
    std::vector<NetPlayer*> mPlayers;   // one reference each, while connected
    std::vector<Waiting> mWaiting;      // the players that have not joined, oldest first
    std::deque<Event> mEvents;          // decided outside a Receive's delivery, in order
    std::vector<Handshake> mHandshakes; // by peer slot
    double mLastHandshakeScan = 0.0;
    NetTimeouts mTimeouts;
    unsigned mPeersPerAddress;
    bool mCompression;
    bool mMessageCompression;
    std::vector<unsigned char> mAgreed; // by peer slot: the client unpacks squeezed messages
    std::unique_ptr<Compressor> mCompressor;
    std::vector<unsigned char> mFrame; // the last squeezed message, reused
    unsigned mSqueezed;
    unsigned mMaximumPlayers;
    unsigned mRejected;
};
