#include "platform/net/netServer.h"

#include "platform/compress/compressor.h"
#include "platform/net/enetSupport.h"
#include "platform/net/messageFrame.h"
#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "platform/system/time.h"
#include "util/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace NetTransport;

namespace
{
// Peer slots beyond the player limit, so that a player who finds the server
// full is told so instead of timing out.
constexpr unsigned kSpareSlots = 4;

// Connections the server accepted that have not joined yet, beyond the
// joined players: they never take a player's place. When all are taken the
// oldest makes room for the newcomer, so a stream of peers that never say a
// word only ever displaces its own kind, while a player's first message
// follows its acceptance within a round trip.
constexpr unsigned kWaitingSlots = 32;
// Time a newly accepted peer has to acknowledge its acceptance before it
// counts as one that does not answer.
constexpr double kAnswerSeconds = 1.0;

// Peer slots for handshakes the transport has not completed. The transport
// lets one address hold only so many peers (SetPeersPerAddress), so a flood
// of connection requests from a few dozen addresses leaves slots free for a
// joiner from anywhere else; requests never answered are let go after
// kHandshakeSeconds instead of the connection's long time-out.
constexpr unsigned kHandshakeSlots = 1024;
constexpr double kHandshakeSeconds = 3.0;
// How often the half-open handshakes are looked over.
constexpr double kHandshakeScanSeconds = 0.05;

NetPlayer* PlayerOf(ENetPeer* peer)
{
    return static_cast<NetPlayer*>(peer->data);
}

void ApplyTimeouts(ENetPeer* peer, const NetTimeouts& timeouts)
{
    enet_peer_timeout(peer, 0, timeouts.mMinimumMs, timeouts.mMaximumMs);
    enet_peer_ping_interval(peer, timeouts.mPingIntervalMs);
}

void SetEvent(NetPacket& packet, unsigned char type, NetPlayer* sender)
{
    packet.SetBytes(&type, 1);
    packet.SetSender(sender);
}
} // namespace

NetServer::NetServer()
    : mHost(nullptr), mPeersPerAddress(kNetDefaultPeersPerAddress), mCompression(kNetDefaultCompression),
      mMessageCompression(kNetDefaultMessageCompression), mSqueezed(0), mMaximumPlayers(0), mRejected(0)
{
}

NetServer::~NetServer()
{
    Stop();
}

bool NetServer::Start(unsigned short maximumPlayers, unsigned short port)
{
    if (mHost != nullptr)
    {
        Stop();
    }
    if (!Initialize())
    {
        return false;
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    const size_t slots =
        std::min<size_t>(static_cast<size_t>(maximumPlayers) + kSpareSlots + kWaitingSlots + kHandshakeSlots,
                         ENET_PROTOCOL_MAXIMUM_PEER_ID);
    mHost = enet_host_create(&address, slots, 1, 0, 0);
    if (mHost == nullptr)
    {
        LogError("NetServer : could not open port %u", port);
        return false;
    }
    LimitHost(mHost);
    CompressHost(mHost, mCompression);
    mHost->duplicatePeers = std::max(1u, mPeersPerAddress);
    mMaximumPlayers = maximumPlayers;
    mRejected = 0;
    mHandshakes.assign(mHost->peerCount, Handshake());
    mAgreed.assign(mHost->peerCount, 0);
    mSqueezed = 0;
    mLastHandshakeScan = 0.0;
    LogInfo("NetServer : listening on port %u for %u players", GetPort(), mMaximumPlayers);
    return true;
}

bool NetServer::IsCompressing() const
{
    return NetTransport::IsCompressing(mHost);
}

bool NetServer::AgreedOn(const ENetPeer* peer) const
{
    const size_t slot = static_cast<size_t>(peer - mHost->peers);
    return slot < mAgreed.size() && mAgreed[slot] != 0;
}

bool NetServer::HasMessageCompression(const NetPlayer* player) const
{
    const ENetPeer* peer = player != nullptr ? static_cast<const ENetPeer*>(player->GetConnection()) : nullptr;
    return mHost != nullptr && peer != nullptr && AgreedOn(peer);
}

ENetPacket* NetServer::Squeeze(const unsigned char* bytes, unsigned size, unsigned flags)
{
    if (size < MessageFrame::kSmallestSqueezed)
    {
        return nullptr;
    }
    if (mCompressor == nullptr)
    {
        mCompressor = std::make_unique<Compressor>();
    }
    ++mSqueezed;
    if (!MessageFrame::Pack(*mCompressor, bytes, size, mFrame))
    {
        return nullptr;
    }
    return enet_packet_create(mFrame.data(), mFrame.size(), flags);
}

unsigned NetServer::GetDatagramsSent() const
{
    return mHost != nullptr ? mHost->totalSentPackets : 0;
}

unsigned NetServer::GetBytesSent() const
{
    return mHost != nullptr ? mHost->totalSentData : 0;
}

unsigned short NetServer::GetPort() const
{
    return mHost != nullptr ? mHost->address.port : 0;
}

void NetServer::Stop()
{
    if (mHost == nullptr)
    {
        return;
    }
    // Let what was sent go out and tell every peer goodbye, for a while.
    for (size_t i = 0; i < mHost->peerCount; ++i)
    {
        ENetPeer* peer = &mHost->peers[i];
        if (peer->state == ENET_PEER_STATE_CONNECTED)
        {
            enet_peer_disconnect_later(peer, 0);
        }
    }
    const double deadline = MonotonicSeconds() + mTimeouts.mDisconnectWaitMs * 0.001;
    ENetEvent event;
    while (!mPlayers.empty() && MonotonicSeconds() < deadline)
    {
        const int result = enet_host_service(mHost, &event, 10);
        if (result < 0)
        {
            break;
        }
        if (result == 0)
        {
            continue;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
        {
            enet_packet_destroy(event.packet);
        }
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
        {
            ForgetPlayer(event.peer);
        }
    }
    for (size_t i = 0; i < mHost->peerCount; ++i)
    {
        ENetPeer* peer = &mHost->peers[i];
        if (peer->state != ENET_PEER_STATE_DISCONNECTED)
        {
            ForgetPlayer(peer);
            enet_peer_disconnect_now(peer, 0);
        }
    }
    enet_host_destroy(mHost);
    mHost = nullptr;
    for (NetPlayer* player : mPlayers)
    {
        player->SetConnection(nullptr);
        player->Release();
    }
    mPlayers.clear();
    mWaiting.clear();
    mEvents.clear();
    mHandshakes.clear();
    mAgreed.clear();
    LogInfo("NetServer : stopped");
}

void NetServer::ForgetPlayer(ENetPeer* peer)
{
    NetPlayer* player = PlayerOf(peer);
    peer->data = nullptr;
    if (player == nullptr)
    {
        return;
    }
    player->SetConnection(nullptr);
    mPlayers.erase(std::remove(mPlayers.begin(), mPlayers.end(), player), mPlayers.end());
    std::erase_if(mWaiting, [player](const Waiting& waiting) { return waiting.mPlayer == player; });
    player->Release();
}

void NetServer::DropWaiting(size_t index, const char* why)
{
    NetPlayer* player = mWaiting[index].mPlayer;
    ENetPeer* peer = static_cast<ENetPeer*>(player->GetConnection());
    LogRejected("NetServer : dropped the connection from %s, %s", player->GetAddressText(), why);
    mEvents.push_back({kDisconnected, player});
    ForgetPlayer(peer);
    // At once: the slot is free for the next connection.
    enet_peer_disconnect_now(peer, 0);
}

size_t NetServer::PickWaitingToDrop(double now) const
{
    // The oldest that has had time to acknowledge its acceptance and has
    // not, else the oldest: a peer that answers is the more likely to be a
    // player, and the newest, still on its first round trip, goes last.
    for (size_t i = 0; i < mWaiting.size(); ++i)
    {
        const ENetPeer* peer = static_cast<const ENetPeer*>(mWaiting[i].mPlayer->GetConnection());
        if (now - mWaiting[i].mSince < kAnswerSeconds)
        {
            break;
        }
        if (peer != nullptr &&
            (!enet_list_empty(&peer->sentReliableCommands) || !enet_list_empty(&peer->outgoingCommands)))
        {
            return i;
        }
    }
    return 0;
}

void NetServer::DropSilentPlayers()
{
    const double now = MonotonicSeconds();
    while (!mWaiting.empty() && now - mWaiting.front().mSince >= mTimeouts.mJoinMs * 0.001)
    {
        DropWaiting(0, "which did not join in time");
    }
    if (now - mLastHandshakeScan < kHandshakeScanSeconds)
    {
        return;
    }
    mLastHandshakeScan = now;
    // A connection request the transport answered and whose sender never
    // confirmed holds its slot until the connection's time-out: let it go
    // sooner. The first sight of a request starts its time.
    unsigned released = 0;
    for (size_t i = 0; i < mHost->peerCount && i < mHandshakes.size(); ++i)
    {
        ENetPeer* peer = &mHost->peers[i];
        Handshake& handshake = mHandshakes[i];
        if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer->data != nullptr)
        {
            handshake.mSeen = false;
            continue;
        }
        if (!handshake.mSeen || handshake.mConnectId != peer->connectID)
        {
            handshake = {true, peer->connectID, now};
            continue;
        }
        if (now - handshake.mSince >= kHandshakeSeconds)
        {
            handshake.mSeen = false;
            enet_peer_reset(peer);
            ++released;
        }
    }
    if (released > 0)
    {
        LogRejected("NetServer : let go of %u connection requests that were never confirmed", released);
    }
}

bool NetServer::TakeEvent(NetPacket& packet)
{
    if (mEvents.empty())
    {
        return false;
    }
    SetEvent(packet, mEvents.front().mType, mEvents.front().mPlayer.Get());
    mEvents.pop_front();
    return true;
}

void NetServer::Send(NetPlayer* player, NetPacket& packet, unsigned flags, unsigned channel)
{
    if (mHost == nullptr)
    {
        return;
    }
    const unsigned size = packet.GetSize();
    const unsigned char* bytes = packet.GetMessageBytes();
    if (size > kNetMaximumPacketSize || bytes[0] >= kFirstEventType)
    {
        LogError("NetServer : refused to send message %u of %u bytes", bytes[0], size);
        return;
    }
    ENetPeer* target = nullptr;
    if (player != nullptr)
    {
        target = static_cast<ENetPeer*>(player->GetConnection());
        if (target == nullptr)
        {
            return; // the connection has ended; its 254 is on the way
        }
    }
    const enet_uint32 packetFlags = (flags & kFlagReliable) != 0 ? ENET_PACKET_FLAG_RELIABLE : 0;
    // One squeeze and one plain copy at most, whoever they go to: a snapshot
    // for every player costs one squeeze, not one a player.
    bool squeezeTried = false;
    ENetPacket* squeezed = nullptr;
    ENetPacket* plain = nullptr;
    const auto sendTo = [&](ENetPeer* peer)
    {
        if (AgreedOn(peer) && !squeezeTried)
        {
            squeezeTried = true;
            squeezed = Squeeze(bytes, size, packetFlags);
        }
        ENetPacket*& message = AgreedOn(peer) && squeezed != nullptr ? squeezed : plain;
        if (message == nullptr)
        {
            message = enet_packet_create(bytes, size, packetFlags);
            if (message == nullptr)
            {
                LogError("NetServer : out of memory for a message of %u bytes", size);
                return;
            }
        }
        enet_peer_send(peer, kChannel, message);
    };
    if (target != nullptr)
    {
        sendTo(target);
    }
    else
    {
        for (NetPlayer* each : mPlayers)
        {
            sendTo(static_cast<ENetPeer*>(each->GetConnection()));
        }
    }
    for (ENetPacket* message : {squeezed, plain})
    {
        if (message != nullptr && message->referenceCount == 0)
        {
            enet_packet_destroy(message);
        }
    }
}

void NetServer::Flush()
{
    if (mHost != nullptr)
    {
        enet_host_flush(mHost);
    }
}

bool NetServer::Receive(NetPacket& packet)
{
    if (mHost == nullptr)
    {
        return false;
    }
    DropSilentPlayers();
    if (TakeEvent(packet))
    {
        return true;
    }
    ENetEvent event;
    for (int step = 0; step < kDrainSteps; ++step)
    {
        bool unreadable = false;
        const DrainStep outcome = ServiceStep(mHost, event, unreadable);
        if (unreadable)
        {
            LogRejected("NetServer : dropped a datagram it could not read");
        }
        if (outcome == DrainStep::Failed)
        {
            LogRejected("NetServer : the socket failed");
            return false;
        }
        if (outcome == DrainStep::Idle)
        {
            return false;
        }
        if (outcome == DrainStep::More)
        {
            continue;
        }
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer, event.data);
            if (TakeEvent(packet))
            {
                return true;
            }
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (OnDisconnect(event.peer, packet))
            {
                return true;
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
        {
            NetPlayer* player = PlayerOf(event.peer);
            ENetPacket* message = event.packet;
            const size_t length = message->dataLength;
            bool deliver = player != nullptr;
            if (deliver && (length == 0 || length > kNetMaximumPacketSize))
            {
                LogRejected("NetServer : dropped a message of %zu bytes from %s", length, player->GetAddressText());
                deliver = false;
            }
            else if (deliver && message->data[0] >= kFirstEventType)
            {
                LogRejected("NetServer : dropped a message of reserved type %u from %s", message->data[0],
                            player->GetAddressText());
                deliver = false;
            }
            if (deliver && !Joins(player))
            {
                deliver = false;
            }
            if (deliver)
            {
                packet.SetBytes(message->data, static_cast<unsigned>(length));
                packet.SetSender(player);
            }
            enet_packet_destroy(message);
            if (deliver || TakeEvent(packet))
            {
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

bool NetServer::Joins(NetPlayer* player)
{
    const auto waiting = std::find_if(mWaiting.begin(), mWaiting.end(),
                                      [player](const Waiting& each) { return each.mPlayer == player; });
    if (waiting == mWaiting.end())
    {
        return true; // joined before
    }
    // Its first message: it joins, if a player's place is still free.
    if (GetJoinedCount() >= mMaximumPlayers)
    {
        ENetPeer* peer = static_cast<ENetPeer*>(player->GetConnection());
        LogRejected("NetServer : refused the connection from %s, the server is full", player->GetAddressText());
        mEvents.push_back({kDisconnected, player});
        ForgetPlayer(peer);
        Refuse(peer);
        return false;
    }
    mWaiting.erase(waiting);
    return true;
}

void NetServer::Refuse(ENetPeer* peer)
{
    peer->data = nullptr;
    // A refused peer that does not confirm the goodbye frees its slot
    // within the join time, not the connection's.
    enet_peer_timeout(peer, 0, mTimeouts.mJoinMs, mTimeouts.mJoinMs);
    enet_peer_disconnect(peer, kDisconnectServerFull);
}

void NetServer::OnConnect(ENetPeer* peer, unsigned data)
{
    ApplyTimeouts(peer, mTimeouts);
    const size_t slot = static_cast<size_t>(peer - mHost->peers);
    const bool agreed = mMessageCompression && data == MessageFrame::kOffer;
    if (slot < mAgreed.size())
    {
        mAgreed[slot] = agreed ? 1 : 0;
    }
    unsigned char address[4];
    std::memcpy(address, &peer->address.host, 4); // network order: a.b.c.d
    const double now = MonotonicSeconds();
    if (GetJoinedCount() >= mMaximumPlayers)
    {
        Refuse(peer);
        LogRejected("NetServer : refused a connection from %u.%u.%u.%u, the server is full", address[0], address[1],
                    address[2], address[3]);
        return;
    }
    if (mWaiting.size() >= kWaitingSlots)
    {
        DropWaiting(PickWaitingToDrop(now), "to make room for a new connection");
    }
    // The library's throttle drops unreliable messages as the round trip
    // grows; with the game's pacing it came to drop almost every snapshot.
    // Snapshots are small and replaced by the next one, so they are never
    // held back.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
    NetPlayer* player = new NetPlayer(address, peer->address.port);
    player->SetConnection(peer);
    peer->data = player;
    mPlayers.push_back(player);
    mWaiting.push_back({player, now});

    // The client reports its connection only once it has been accepted. A
    // client that offered to unpack squeezed messages learns here whether
    // it gets them; one that did not gets the acceptance it always has.
    const unsigned char accepted[2] = {kConnected, MessageFrame::kAgreed};
    enet_peer_send(peer, kChannel, enet_packet_create(accepted, agreed ? 2 : 1, ENET_PACKET_FLAG_RELIABLE));
    mEvents.push_back({kConnected, player});
}

bool NetServer::OnDisconnect(ENetPeer* peer, NetPacket& packet)
{
    NetPlayer* player = PlayerOf(peer);
    if (player == nullptr)
    {
        return false; // refused; the game never knew it
    }
    SetEvent(packet, kDisconnected, player);
    ForgetPlayer(peer);
    return true;
}

void NetServer::Disconnect(NetPlayer* player)
{
    if (mHost == nullptr || player == nullptr)
    {
        return;
    }
    ENetPeer* peer = static_cast<ENetPeer*>(player->GetConnection());
    if (peer != nullptr && peer->state == ENET_PEER_STATE_CONNECTED)
    {
        enet_peer_disconnect_later(peer, 0);
    }
}

void NetServer::DisconnectAll()
{
    for (NetPlayer* player : mPlayers)
    {
        Disconnect(player);
    }
}

void NetServer::LogRejected(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    LogRejection(mRejected, text);
}
