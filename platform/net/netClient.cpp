/*
 * Runs the client's end of a UDP connection as a state machine over one ENet host with a single
 * peer. Connect opens the host and sends the request; after that Receive has to be called
 * regularly, because it moves the state from Connecting to Accepting on the transport's handshake
 * and to Connected on the server's acceptance. Failures go through Fail, which closes the host and
 * leaves a pending event for Receive to hand out. Host and peer are always given up together, in
 * Close.
 */
#include "platform/net/netClient.h"

#include "platform/compress/decompressor.h"
#include "platform/net/enetSupport.h"
#include "platform/net/messageFrame.h"
#include "platform/net/netPacket.h"
#include "platform/system/time.h"
#include "util/log.h"

#include <cstdio>

using namespace NetTransport;

NetClient::NetClient()
    : mHost(nullptr), mPeer(nullptr), mState(State::Idle), mCompression(kNetDefaultCompression),
      mMessageCompression(kNetDefaultMessageCompression), mAgreed(false), mConnectStart(0.0), mPending{0, 0},
      mPendingSize(0), mRejected(0)
{
}

// Can block for up to mDisconnectWaitMs when a connection is still open.
NetClient::~NetClient()
{
    Disconnect();
}

// Destroying the host frees its peer as well, so mPeer is only cleared. The server is told nothing
// here; a goodbye has to be sent beforehand. A pending event is left alone, and a call without a
// host is harmless.
void NetClient::Close()
{
    if (mHost != nullptr)
    {
        enet_host_destroy(mHost);
    }
    mHost = nullptr;
    mPeer = nullptr;
    mState = State::Idle;
    mAgreed = false;
}

// Ends the attempt and queues a 253 for the next Receive. The reason byte is always stored but is
// delivered only when withReason makes the size 2.
void NetClient::Fail(unsigned char reason, bool withReason)
{
    Close();
    mPending[0] = kConnectionFailed;
    mPending[1] = reason;
    mPendingSize = withReason ? 2 : 1;
}

bool NetClient::Connect(const char* address, unsigned short port, unsigned short localPort)
{
    if (mHost != nullptr)
    {
        Disconnect();
    }
    // An event left from an earlier attempt would otherwise be reported as the outcome of this
    // one.
    mPendingSize = 0;
    mStatistics = NetConnectionStatistics();
    if (!Initialize())
    {
        Fail(0, false);
        return false;
    }
    ENetAddress server;
    // Looking up a host name can block the caller until the resolver answers. The call fills in
    // only the host part, so the port is set afterwards.
    if (address == nullptr || address[0] == 0 || enet_address_set_host(&server, address) != 0)
    {
        LogWarning("NetClient : unknown server address \"%s\"", address != nullptr ? address : "");
        Fail(0, false);
        return false;
    }
    server.port = port;

    if (localPort != 0)
    {
        ENetAddress local;
        local.host = ENET_HOST_ANY;
        local.port = localPort;
        mHost = enet_host_create(&local, 1, 1, 0, 0);
        if (mHost == nullptr)
        {
            LogWarning("NetClient : local port %u is taken, using another", localPort);
        }
    }
    // Reached with no host both when any port will do and when the requested one could not be
    // opened; the null address lets the system choose.
    if (mHost == nullptr)
    {
        mHost = enet_host_create(nullptr, 1, 1, 0, 0);
    }
    if (mHost == nullptr)
    {
        LogError("NetClient : could not open a socket");
        Fail(0, false);
        return false;
    }
    // Limits and compression are set before the request is flushed, so they hold from the first
    // datagram.
    LimitHost(mHost);
    CompressHost(mHost, mCompression);
    mPeer = enet_host_connect(mHost, &server, 1, mMessageCompression ? MessageFrame::kOffer : 0);
    if (mPeer == nullptr)
    {
        LogError("NetClient : could not start a connection");
        Fail(0, false);
        return false;
    }
    // The zero keeps ENet's default for its retry limit; only the two time bounds are changed.
    enet_peer_timeout(mPeer, 0, mTimeouts.mMinimumMs, mTimeouts.mMaximumMs);
    enet_peer_ping_interval(mPeer, mTimeouts.mPingIntervalMs);
    // Starting the connection only queues the request. Without the flush it would wait for the
    // first Receive.
    enet_host_flush(mHost);
    mState = State::Connecting;
    mConnectStart = MonotonicSeconds();
    return true;
}

// Clearing the pending event keeps the promise that no event follows a departure. Leaving an
// established connection blocks until the server confirms or mDisconnectWaitMs runs out; an
// unfinished handshake is dropped without waiting.
void NetClient::Disconnect()
{
    mPendingSize = 0;
    if (mHost == nullptr)
    {
        return;
    }
    if (mState == State::Connected || mState == State::Accepting)
    {
        // Let what was sent go out first, then wait a while for the server to
        // confirm, so that it learns of the departure at once.
        enet_peer_disconnect_later(mPeer, 0);
        const double deadline = MonotonicSeconds() + mTimeouts.mDisconnectWaitMs * 0.001;
        ENetEvent event;
        bool confirmed = false;
        while (!confirmed && MonotonicSeconds() < deadline)
        {
            // Each pass also sends what is still queued, waiting at most 10 ms for an event.
            // Messages that arrive meanwhile belong to this loop and are freed unread.
            const int result = enet_host_service(mHost, &event, 10);
            if (result < 0)
            {
                break;
            }
            if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                enet_packet_destroy(event.packet);
            }
            confirmed = result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT;
        }
        if (!confirmed)
        {
            // Sends a single notice without waiting for an answer, for a server that stayed silent
            // or a socket that failed.
            enet_peer_disconnect_now(mPeer, 0);
        }
    }
    else
    {
        enet_peer_disconnect_now(mPeer, 0);
    }
    Close();
}

// The channel argument is ignored, since all messages share kChannel, and of the flags only
// kFlagReliable has an effect.
void NetClient::Send(NetPacket& packet, unsigned flags, unsigned channel)
{
    if (mState != State::Connected)
    {
        LogWarning("NetClient : dropped message %u sent while not connected", packet.GetType());
        return;
    }
    const unsigned size = packet.GetSize();
    const unsigned char* bytes = packet.GetMessageBytes();
    if (size > kNetMaximumPacketSize || bytes[0] >= kFirstEventType)
    {
        LogError("NetClient : refused to send message %u of %u bytes", bytes[0], size);
        return;
    }
    // ENet copies the bytes into its own packet, so the caller's may be reused at once.
    ENetPacket* message = enet_packet_create(bytes, size, (flags & kFlagReliable) != 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (message == nullptr || enet_peer_send(mPeer, kChannel, message) < 0)
    {
        // ENet takes ownership only when the send succeeds; after a refusal the packet must be
        // freed here.
        if (message != nullptr)
        {
            enet_packet_destroy(message);
        }
        LogError("NetClient : could not send message %u of %u bytes", bytes[0], size);
        return;
    }
    // A client sends a few messages a frame; sending each at once saves up
    // to a frame of delay.
    enet_host_flush(mHost);
}

bool NetClient::Receive(NetPacket& packet)
{
    // This comes before the host check because Fail has already closed the host by the time its
    // event is collected.
    if (mPendingSize != 0)
    {
        packet.SetBytes(mPending, mPendingSize);
        packet.SetSender(nullptr);
        mPendingSize = 0;
        return true;
    }
    if (mHost == nullptr)
    {
        return false;
    }
    ENetEvent event;
    for (int step = 0; step < kDrainSteps; ++step)
    {
        bool unreadable = false;
        const DrainStep outcome = ServiceStep(mHost, event, unreadable);
        if (unreadable)
        {
            // Anyone can send to the client's port: such a datagram says
            // nothing about the connection.
            LogRejection(mRejected, "NetClient : dropped a datagram it could not read");
        }
        if (outcome == DrainStep::Failed)
        {
            LogWarning("NetClient : the connection's socket failed");
            Fail(0, false);
            // The recursion is one level deep: Fail has just set mPendingSize, so the inner call
            // returns at its first test.
            return Receive(packet);
        }
        if (outcome == DrainStep::Idle)
        {
            break;
        }
        if (outcome == DrainStep::More)
        {
            continue;
        }
        if (event.type == ENET_EVENT_TYPE_CONNECT)
        {
            mState = State::Accepting;
            continue;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
        {
            // Losing an accepted connection gives 254, while any earlier end counts as a failed
            // attempt and gives 253. The byte 1 follows only if the server sent
            // kDisconnectServerFull.
            if (mState == State::Connected)
            {
                Close();
                const unsigned char disconnected = kDisconnected;
                packet.SetBytes(&disconnected, 1);
                packet.SetSender(nullptr);
                return true;
            }
            Fail(1, event.data == kDisconnectServerFull);
            return Receive(packet);
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE)
        {
            continue;
        }
        // The received packet is owned here, so no path below returns before it is destroyed.
        ENetPacket* message = event.packet;
        const size_t length = message->dataLength;
        bool deliver = false;
        if (mState == State::Accepting)
        {
            // The acceptance confirms squeezed messages when it carries the
            // byte for it, and only when this end offered them.
            const bool agreed = mMessageCompression && length == 2 && message->data[1] == MessageFrame::kAgreed;
            // A lone 255 accepts without squeezing, and 255 followed by 1 accepts with it. If this
            // end made no offer, the two-byte form is dropped and the state stays Accepting.
            if ((length == 1 || agreed) && message->data[0] == kConnected)
            {
                mState = State::Connected;
                mAgreed = agreed;
                // Only the type byte is passed on, so the caller sees the same event with or
                // without squeezing.
                packet.SetBytes(message->data, 1);
                packet.SetSender(nullptr);
                deliver = true;
            }
            else
            {
                LogRejection(mRejected, "NetClient : dropped a message that came before the server accepted the "
                                        "connection");
            }
        }
        else
        {
            deliver = Deliver(message->data, length, packet);
        }
        enet_packet_destroy(message);
        if (deliver)
        {
            return true;
        }
    }
    // A transport handshake without the server's acceptance: not one of ours.
    if (mState == State::Accepting && MonotonicSeconds() - mConnectStart > mTimeouts.mMaximumMs * 0.001)
    {
        // The wait is counted from Connect, handshake included: with the default 30000 ms, a
        // handshake that took 4 seconds leaves about 26 for the acceptance.
        LogWarning("NetClient : the server did not accept the connection");
        Fail(0, false);
        return Receive(packet);
    }
    return false;
}

// Without an agreement, a message starting with 253 skips the unpacking and is refused by the
// reserved-type test below.
bool NetClient::Deliver(const unsigned char* bytes, size_t length, NetPacket& packet)
{
    if (mAgreed && length > 0 && bytes[0] == MessageFrame::kSqueezed)
    {
        if (mDecompressor == nullptr)
        {
            // Created at the first squeezed message and kept for later connections, so a client
            // that never gets one does not pay for it.
            mDecompressor = std::make_unique<Decompressor>();
        }
        const char* why = "";
        if (!MessageFrame::Unpack(*mDecompressor, bytes, length, mUnpacked, why))
        {
            char text[128];
            std::snprintf(text, sizeof(text), "NetClient : dropped a squeezed message of %zu bytes %s", length, why);
            LogRejection(mRejected, text);
            return false;
        }
        packet.SetBytes(mUnpacked.data(), static_cast<unsigned>(mUnpacked.size()));
        packet.SetSender(nullptr);
        return true;
    }
    if (length == 0 || length > kNetMaximumPacketSize || bytes[0] >= kFirstEventType)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "NetClient : dropped a malformed message of %zu bytes", length);
        LogRejection(mRejected, text);
        return false;
    }
    packet.SetBytes(bytes, static_cast<unsigned>(length));
    packet.SetSender(nullptr);
    return true;
}

bool NetClient::IsCompressing() const
{
    return NetTransport::IsCompressing(mHost);
}

void NetClient::UpdateConnectionStatistics()
{
    if (mHost == nullptr || mPeer == nullptr)
    {
        // With no open connection the figures return to zero instead of keeping the last ones.
        mStatistics = NetConnectionStatistics();
        return;
    }
    mStatistics.mPing = mPeer->roundTripTime;
    mStatistics.mPingVariance = mPeer->roundTripTimeVariance;
    // The totals belong to the host, and Connect creates a new one each time, so they count from
    // the opening of this connection.
    mStatistics.mBytesSent = mHost->totalSentData;
    mStatistics.mBytesReceived = mHost->totalReceivedData;
    mStatistics.mPacketsSent = mHost->totalSentPackets;
    mStatistics.mPacketsReceived = mHost->totalReceivedPackets;
    mStatistics.mPacketLoss = mPeer->packetLoss;
}
