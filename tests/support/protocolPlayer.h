#pragma once

#include "platform/net/netPacket.h"
#include "server/netLocalClient.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"

#include <cstdint>
#include <string>
#include <vector>

// A second player in an in-process game, speaking the protocol by hand: it
// joins with one of the local characters (by its place in localCharacters/),
// answers the level load, notes its creature and keeps the whispers it
// receives; it can whisper itself. Its creature does nothing of its own.
class ProtocolPlayer
{
public:
    explicit ProtocolPlayer(uint32_t characterId) : mCharacterId(characterId) {}

    bool Connect() { return mNet.Connect("", 0, 0); }
    // Takes what arrived and answers it.
    void Receive()
    {
        NetPacket packet;
        while (mNet.Receive(packet))
            Handle(packet);
    }
    void Whisper(const char* text)
    {
        NetPacket packet;
        IdTextMessage{mId, text}.Write(packet, PACKET_WHISPER);
        mNet.Send(packet, 0, 0);
    }
    bool Joined() const { return mId != 0; }
    uint32_t GetId() const { return mId; }

    std::vector<std::string> mWhispers;

private:
    void Handle(NetPacket& packet)
    {
        NetPacket reply;
        switch (packet.GetType())
        {
        case PACKET_CONNECTED:
        {
            JoinMessage join;
            join.mPlayerId = 8;
            join.mCharacterId = mCharacterId;
            join.mSessionKey = "abc123";
            join.Write(reply);
            mNet.Send(reply, 0, 0);
            return;
        }
        case PACKET_LOAD_LEVEL:
            reply.Reset(PACKET_LEVEL_LOADED);
            mNet.Send(reply, 0, 0);
            return;
        case PACKET_THIS_IS_YOU:
        {
            ThisIsYouMessage you;
            if (you.Read(packet))
                mId = you.mId;
            return;
        }
        case PACKET_WHISPER:
        {
            IdTextMessage whisper;
            if (whisper.Read(packet))
                mWhispers.push_back(whisper.mText);
            return;
        }
        case PACKET_BATCH:
        {
            packet.ReadFloat();
            while (packet.GetRemaining() > 0)
            {
                const uint8_t size = packet.ReadUInt8();
                const unsigned char* bytes = size != 0 ? packet.ReadBytes(size) : nullptr;
                if (bytes == nullptr)
                    return;
                NetPacket entry;
                entry.SetBytes(bytes, size);
                Handle(entry);
            }
            return;
        }
        default:
            return;
        }
    }

    NetLocalClient mNet;
    uint32_t mCharacterId;
    uint32_t mId = 0;
};
