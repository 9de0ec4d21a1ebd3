#pragma once

#include "platform/net/netClientInterface.h"
#include "platform/net/netPacket.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A network client that keeps what the client sends and hands out what a
// test queued, as bytes with the type first.
class CapturingNetClient final : public NetClientInterface
{
public:
    bool Connect(const char*, unsigned short, unsigned short) override
    {
        mConnected = true;
        return true;
    }
    bool IsConnected() const override { return mConnected; }
    bool IsConnecting() const override { return false; }
    void Disconnect() override
    {
        mConnected = false;
        ++mDisconnects;
    }
    void Send(NetPacket& packet, unsigned flags, unsigned channel) override
    {
        const unsigned char* bytes = packet.GetMessageBytes();
        mSent.emplace_back(bytes, bytes + packet.GetSize());
        mFlags.push_back(flags);
    }
    bool Receive(NetPacket& packet) override
    {
        if (mIncoming.empty())
            return false;
        packet.SetBytes(mIncoming.front().data(), unsigned(mIncoming.front().size()));
        mIncoming.pop_front();
        return true;
    }
    void UpdateConnectionStatistics() override {}

    void Queue(const NetPacket& message)
    {
        NetPacket copy(message);
        const unsigned char* bytes = copy.GetMessageBytes();
        mIncoming.emplace_back(bytes, bytes + copy.GetSize());
    }

    bool mConnected = true;
    int mDisconnects = 0;
    std::vector<std::vector<uint8_t>> mSent;
    std::vector<unsigned> mFlags;
    std::deque<std::vector<uint8_t>> mIncoming;
};

// A packet as the other side reads it: the bytes of a sent message.
inline NetPacket AsReceived(const std::vector<uint8_t>& bytes)
{
    NetPacket packet;
    packet.SetBytes(bytes.data(), unsigned(bytes.size()));
    return packet;
}
