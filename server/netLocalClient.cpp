/*
 * Connects a client to a server in the same process: each side puts packets straight into the
 * other's queue, and connection events travel as one-byte packets among the messages. Where both
 * hub locks are needed, the server lock is taken first and the client lock second; the reverse
 * order could deadlock. The connection number finds the server for each send, until Disconnect or
 * the received end event sets it back to 0.
 */
#include "server/netLocalClient.h"

#include "platform/net/netLimits.h"
#include "server/netLocalHub.h"
#include "server/netLocalServer.h"
#include "server/packetType.h"
#include "util/log.h"

namespace
{
constexpr unsigned char kEventConnected = PACKET_CONNECTED;
constexpr unsigned char kEventDisconnected = PACKET_DISCONNECTED;
} // namespace

NetLocalClient::NetLocalClient() : mWaitingData(0), mMaximumWaitingData(kNetLocalMaximumWaitingData), mConnection(0)
{
    NetLocalHub::Get().RegisterClient(this);
}

NetLocalClient::~NetLocalClient()
{
    // Once the connection is closed no server sends here any more; once off
    // the hub no server can reach the client at all.
    Disconnect();
    NetLocalHub::Get().UnregisterClient(this);
}

bool NetLocalClient::Connect(const char* address, unsigned short port, unsigned short localPort)
{
    (void)address;
    (void)port;
    (void)localPort;
    if (mConnection != 0)
    {
        Disconnect();
    }
    NetLocalHub& hub = NetLocalHub::Get();
    ScopedLock serverLock(hub.GetServerLock());
    NetLocalServer* server = hub.GetServer();
    if (server == nullptr)
    {
        return false;
    }
    const uint32_t connection = hub.NewConnection();
    server->OpenLink(connection);
    ScopedLock clientLock(hub.GetClientLock());
    // Clearing comes before the push, so that 255 is the first packet of the new connection and
    // nothing left from an earlier one precedes it.
    Clear();
    mConnection = connection;
    Push(&kEventConnected, 1);
    mStatistics = NetConnectionStatistics();
    return true;
}

void NetLocalClient::Disconnect()
{
    if (mConnection == 0)
    {
        return;
    }
    NetLocalHub& hub = NetLocalHub::Get();
    ScopedLock serverLock(hub.GetServerLock());
    // The server may already be gone; the client's own state is reset below either way.
    if (NetLocalServer* server = hub.FindServer(mConnection))
    {
        server->CloseLink(mConnection, false);
    }
    ScopedLock clientLock(hub.GetClientLock());
    mConnection = 0;
    Clear();
}

void NetLocalClient::Send(NetPacket& packet, unsigned flags, unsigned channel)
{
    (void)flags;
    (void)channel;
    if (mConnection == 0)
    {
        LogWarning("NetLocalClient : dropped message %u sent while not connected", packet.GetType());
        return;
    }
    const unsigned size = packet.GetSize();
    const unsigned char* bytes = packet.GetMessageBytes();
    // Types from 253 up are the transport's own events, so a message carrying one is refused
    // before it could pass for an event.
    if (size > kNetMaximumPacketSize || bytes[0] >= PACKET_CONNECTION_FAILED)
    {
        LogError("NetLocalClient : refused to send message %u of %u bytes", bytes[0], size);
        return;
    }
    NetLocalHub& hub = NetLocalHub::Get();
    ScopedLock serverLock(hub.GetServerLock());
    // No server with the connection open: it has been closed and the 254
    // already waits here, so the message has nowhere to go.
    if (NetLocalServer* server = hub.FindServer(mConnection))
    {
        server->QueueFromClient(mConnection, bytes, size);
    }
}

bool NetLocalClient::Receive(NetPacket& packet)
{
    ScopedLock clientLock(NetLocalHub::Get().GetClientLock());
    if (mPackets.empty())
    {
        return false;
    }
    // The size must be read before the move on the next line, which may leave the queued packet
    // empty.
    mWaitingData -= mPackets.front().GetSize() + kNetLocalPacketOverhead;
    packet = std::move(mPackets.front());
    mPackets.pop_front();
    packet.SetSender(nullptr);
    // The number is reset only when 254 is read, so IsConnected stays true while earlier messages
    // still wait.
    if (packet.GetType() == kEventDisconnected)
    {
        // Servers cannot send this type, so it is the end of the connection;
        // nothing of it follows.
        mConnection = 0;
        Clear();
    }
    return true;
}

void NetLocalClient::UpdateConnectionStatistics()
{
    mStatistics = NetConnectionStatistics();
}

unsigned NetLocalClient::GetWaitingData() const
{
    ScopedLock clientLock(NetLocalHub::Get().GetClientLock());
    return mWaitingData;
}

// Lowering the limit drops nothing already queued; it makes Deliver refuse packets until enough
// has been read.
void NetLocalClient::SetMaximumWaitingData(unsigned bytes)
{
    ScopedLock clientLock(NetLocalHub::Get().GetClientLock());
    mMaximumWaitingData = bytes;
}

bool NetLocalClient::Deliver(const unsigned char* bytes, unsigned size)
{
    // A packet that brings the total exactly to the limit is still accepted.
    if (mWaitingData + size + kNetLocalPacketOverhead > mMaximumWaitingData)
    {
        return false;
    }
    Push(bytes, size);
    return true;
}

void NetLocalClient::DeliverDisconnected()
{
    // Beyond the limit on purpose: one per connection, and it must come.
    Push(&kEventDisconnected, 1);
}

// Expects the client lock to be held. The amount added here must match what Receive subtracts, or
// the count drifts away from the queue.
void NetLocalClient::Push(const unsigned char* bytes, unsigned size)
{
    NetPacket packet;
    packet.SetBytes(bytes, size);
    mWaitingData += size + kNetLocalPacketOverhead;
    mPackets.push_back(std::move(packet));
}

void NetLocalClient::Clear()
{
    mPackets.clear();
    mWaitingData = 0;
}
