#pragma once

#include <cstdint>

class NetPacket;

// Statistics of the client's connection, brought up to date by
// UpdateConnectionStatistics.
struct NetConnectionStatistics
{
    uint32_t mPing = 0;         // round-trip time, milliseconds
    uint32_t mPingVariance = 0; // milliseconds
    uint32_t mBytesSent = 0;    // since the connection was opened
    uint32_t mBytesReceived = 0;
    uint32_t mPacketsSent = 0;
    uint32_t mPacketsReceived = 0;
    uint32_t mPacketLoss = 0; // share of lost packets, 65536 = all
};

// The client end of the game's transport. The network client and the
// in-process client implement it, and the client cannot tell them apart.
//
// Besides the server's messages, the transport delivers its own events as
// packets: 255 when the server has accepted the connection, 254 when an
// accepted connection has ended, and 253 when a connection could not be made;
// 253 followed by the byte 1 means the server was full.
class NetClientInterface
{
public:
    virtual ~NetClientInterface() = default;

    // Starts connecting to a server; localPort is the port to send from (0:
    // any). False when the attempt could not even start; a 253 then follows.
    virtual bool Connect(const char* address, unsigned short port, unsigned short localPort) = 0;
    virtual bool IsConnected() const = 0;
    virtual bool IsConnecting() const = 0;
    // Leaves the server; no event follows.
    virtual void Disconnect() = 0;
    // Sends a copy of the packet; flags and channel as for the server.
    virtual void Send(NetPacket& packet, unsigned flags, unsigned channel) = 0;
    // Fills the packet with the next received message or event; false when
    // nothing is waiting. Received packets have no sender.
    virtual bool Receive(NetPacket& packet) = 0;
    virtual void UpdateConnectionStatistics() = 0;

    const NetConnectionStatistics& GetConnectionStatistics() const { return mStatistics; }
    unsigned GetPing() const { return mStatistics.mPing; }
    unsigned GetBytesSent() const { return mStatistics.mBytesSent; }
    unsigned GetBytesReceived() const { return mStatistics.mBytesReceived; }

protected:
    NetConnectionStatistics mStatistics;
};
