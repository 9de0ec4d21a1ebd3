#pragma once

#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"

#include <cstdint>
#include <vector>

// A server transport that keeps every message it is asked to send, so tests
// can decode exactly what would have gone on the wire.
class CapturingNetServer : public NetServerInterface
{
public:
    struct Sent
    {
        NetPlayer* player;
        std::vector<uint8_t> bytes;
        unsigned flags;
        unsigned channel;
    };

    bool Start(unsigned short, unsigned short) override
    {
        mStarted = true;
        return true;
    }
    bool IsStarted() const override { return mStarted; }
    void Stop() override { mStarted = false; }
    void Send(NetPlayer* player, NetPacket& packet, unsigned flags, unsigned channel) override
    {
        const unsigned char* bytes = packet.GetMessageBytes();
        mSent.push_back({player, std::vector<uint8_t>(bytes, bytes + packet.GetSize()), flags, channel});
    }
    bool Receive(NetPacket&) override { return false; }
    void Disconnect(NetPlayer* player) override { mDisconnected.push_back(player); }
    void DisconnectAll() override {}

    // The messages as a receiver sees them: batches split into their entries,
    // each with the player the batch went to.
    std::vector<Sent> Messages() const
    {
        std::vector<Sent> messages;
        for (const Sent& sent : mSent)
        {
            if (sent.bytes.empty() || sent.bytes[0] != 57)
            {
                messages.push_back(sent);
                continue;
            }
            size_t position = 1 + 4;
            while (position < sent.bytes.size())
            {
                size_t size = sent.bytes[position++];
                if (position + size > sent.bytes.size())
                {
                    break;
                }
                messages.push_back(
                    {sent.player,
                     std::vector<uint8_t>(sent.bytes.begin() + position, sent.bytes.begin() + position + size),
                     sent.flags, sent.channel});
                position += size;
            }
        }
        return messages;
    }

    bool mStarted = false;
    std::vector<Sent> mSent;
    // The players whose connection the server ended, in order.
    std::vector<NetPlayer*> mDisconnected;
};
