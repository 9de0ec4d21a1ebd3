#pragma once

#include "platform/net/netClientInterface.h"
#include "platform/net/netPacket.h"

#include <cstdint>
#include <deque>

// The client's end of the in-process transport, used when the game is
// played against a server thread of the same process. The client cannot tell
// it from NetClient: 255 arrives once connected, the server's messages in the
// order sent, and 254 when the server ends the connection, stops or goes.
//
// Connecting succeeds at once while an in-process server exists, started or
// not, and fails without any event while there is none: the server thread
// may still be loading its level, and the game screen tries again on the next
// frame. No other failure exists, so no 253 is ever reported.
//
// Every call is made from the client's own thread. Send copies the packet;
// when the server's queue would hold more than its limit, the connection
// closes and both sides get their 254.
class NetLocalClient final : public NetClientInterface
{
public:
    NetLocalClient();
    // Leaves the server first, so that the server sees 254 for it.
    ~NetLocalClient() override;
    NetLocalClient(const NetLocalClient&) = delete;
    NetLocalClient& operator=(const NetLocalClient&) = delete;

    // The address and both numbers are ignored: there is one server to reach.
    bool Connect(const char* address, unsigned short port, unsigned short localPort) override;
    bool IsConnected() const override { return mConnection != 0; }
    bool IsConnecting() const override { return false; }
    // Drops what waits unread; no event follows.
    void Disconnect() override;
    void Send(NetPacket& packet, unsigned flags, unsigned channel) override;
    bool Receive(NetPacket& packet) override;
    // Nothing travels over a wire: every statistic is 0.
    void UpdateConnectionStatistics() override;

    // Bytes (with the per-packet overhead) waiting to be received.
    unsigned GetWaitingData() const;
    void SetMaximumWaitingData(unsigned bytes);

private:
    friend class NetLocalServer;
    friend class NetLocalHub;

    // With the client lock held, by the server side. False when the packet
    // would take the queue beyond its limit; it is then not queued.
    bool Deliver(const unsigned char* bytes, unsigned size);
    // The connection has ended: 254 after what waits.
    void DeliverDisconnected();
    void Push(const unsigned char* bytes, unsigned size);
    void Clear();

    // Guarded by the hub's client lock.
    std::deque<NetPacket> mPackets; // oldest first
    unsigned mWaitingData;
    unsigned mMaximumWaitingData;
    // The open connection's number, 0 when there is none. Only the client's
    // thread changes it, with the client lock held, so that thread reads it
    // without the lock.
    uint32_t mConnection;
};
