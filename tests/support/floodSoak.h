#pragma once

// A hosted game of 64 accepted players on the in-process transport, 48 of
// them playing (walking every tick, and a line of chat a second) and, when
// asked, 16 flooding every tick with chat, team chat, whispers, map pings,
// gestures, forged equipment and game-mode messages; a flooder the server
// throws out connects straight back and floods on. It counts what the honest
// players see: snapshots and the longest gap between two, and the lines of
// chat that reach the next honest player and how many ticks they take. The
// flood test and the flood benchmark use it; header only, and free of the
// test framework.

#include "server/protocolMessages.h"
#include "soakGame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class FloodSoak
{
public:
    static constexpr int kPlayers = 64;
    static constexpr int kFlooders = 16;
    static constexpr int kHonest = kPlayers - kFlooders;
    // An honest player says a line every this many ticks (a second).
    static constexpr int kSayEvery = 30;

    struct Watch
    {
        long mLastSnapshot = -1;
        long mLongestGap = 0;
        unsigned mSnapshots = 0;
        unsigned mDisconnects = 0;
    };

    // burst: how many of each kind a flooder sends a tick; 0 is no flood.
    FloodSoak(const char* gameFolder, int burst)
        : mGame(gameFolder, kPlayers, 0, 20261228), mBurst(burst), mWatches(kPlayers)
    {
    }

    // What the clients send before a tick (not the server's work).
    void SendFromClients()
    {
        for (int i = 0; i < kPlayers; ++i)
        {
            SoakGame::Client& client = mGame.mClients[size_t(i)];
            if (i >= kHonest)
            {
                if (mBurst > 0)
                {
                    SendFlood(client);
                }
                continue;
            }
            NetPacket move(PACKET_SET_DESIRED_POSITION);
            move.WriteUInt32(client.mCreatureId);
            move.WriteFloat(20.0f + float((mTick + i * 7) % 40));
            move.WriteFloat(0.0f);
            move.WriteFloat(-20.0f - float((mTick * 3 + i) % 40));
            move.WriteUInt8(1);
            client.mNet->Send(move, kSendReliable, 0);
            if ((mTick + i) % kSayEvery == 0)
            {
                NetPacket say;
                IdTextMessage{client.mCreatureId, "rt " + std::to_string(i) + " " + std::to_string(mTick)}.Write(
                    say, PACKET_SAY);
                client.mNet->Send(say, kSendReliable, 0);
                ++mSaid;
            }
        }
    }

    void ServerTick() { mGame.ServerTick(); }

    // Every client reads what waits for it; the tick ends.
    void Drain()
    {
        NetPacket packet;
        std::vector<std::string> says;
        for (int i = 0; i < kPlayers; ++i)
        {
            SoakGame::Client& client = mGame.mClients[size_t(i)];
            Watch& watch = mWatches[size_t(i)];
            while (client.mNet->Receive(packet))
            {
                const unsigned char type = packet.GetType();
                if (type == PACKET_DISCONNECTED)
                {
                    ++watch.mDisconnects;
                }
                if (i >= kHonest)
                {
                    continue;
                }
                if (type == PACKET_WORLD_SNAPSHOT)
                {
                    if (watch.mLastSnapshot >= 0)
                    {
                        watch.mLongestGap = std::max(watch.mLongestGap, mTick - watch.mLastSnapshot);
                    }
                    watch.mLastSnapshot = mTick;
                    ++watch.mSnapshots;
                }
                says.clear();
                CollectSays(packet, says);
                for (const std::string& text : says)
                {
                    // Each line counts once: at the honest player after its
                    // speaker.
                    int speaker = -1;
                    long sent = 0;
                    if (std::sscanf(text.c_str(), "rt %d %ld", &speaker, &sent) == 2 && (speaker + 1) % kHonest == i)
                    {
                        ++mHeard;
                        mDelaySum += double(mTick - sent);
                        mDelayMost = std::max(mDelayMost, mTick - sent);
                    }
                }
            }
        }
        ++mTick;
    }

    unsigned HonestSnapshots() const
    {
        unsigned snapshots = 0;
        for (int i = 0; i < kHonest; ++i)
        {
            snapshots += mWatches[size_t(i)].mSnapshots;
        }
        return snapshots;
    }
    long LongestHonestGap() const
    {
        long gap = 0;
        for (int i = 0; i < kHonest; ++i)
        {
            gap = std::max(gap, mWatches[size_t(i)].mLongestGap);
        }
        return gap;
    }
    unsigned Disconnects(bool flooders) const
    {
        unsigned count = 0;
        for (int i = flooders ? kHonest : 0; i < (flooders ? kPlayers : kHonest); ++i)
        {
            count += mWatches[size_t(i)].mDisconnects;
        }
        return count;
    }

    SoakGame mGame;
    int mBurst;
    std::vector<Watch> mWatches;
    long mTick = 0;
    unsigned mSaid = 0;
    unsigned mHeard = 0;
    double mDelaySum = 0.0;
    long mDelayMost = 0;
    unsigned mReconnects = 0;

private:
    void SendFlood(SoakGame::Client& client)
    {
        if (!client.mNet->IsConnected())
        {
            // Straight back, with a join of its own, and on.
            if (client.mNet->Connect("", 0, 0))
            {
                ++mReconnects;
                NetPacket join(PACKET_JOIN);
                join.WriteUInt32(uint32_t(5000 + mReconnects));
                join.WriteUInt32(0);
                join.WriteString("abc123");
                client.mNet->Send(join, kSendReliable, 0);
            }
            return;
        }
        const uint32_t id = client.mCreatureId;
        for (int i = 0; i < mBurst; ++i)
        {
            NetPacket packet;
            IdTextMessage{id, "buy gold now"}.Write(packet, PACKET_SAY);
            client.mNet->Send(packet, kSendReliable, 0);
            IdTextMessage{id, "buy gold now"}.Write(packet, PACKET_TEAM_SAY);
            client.mNet->Send(packet, kSendReliable, 0);
            IdTextMessage{id, "Player1000 buy gold now"}.Write(packet, PACKET_WHISPER);
            client.mNet->Send(packet, kSendReliable, 0);
            MapPingMessage{id, Vector3(30.0f, 0.0f, -30.0f), 1}.Write(packet);
            client.mNet->Send(packet, kSendReliable, 0);
            IdTextMessage{id, "Wave"}.Write(packet, PACKET_EMOTE);
            client.mNet->Send(packet, kSendReliable, 0);
            packet.Reset(PACKET_SET_EQUIPMENT);
            packet.WriteUInt32(id);
            for (int slot = 0; slot < 9; ++slot)
            {
                packet.WriteString(slot == 3 ? "Sword" : "crown");
            }
            client.mNet->Send(packet, kSendReliable, 0);
            GameModeHeader{7}.Write(packet);
            packet.WriteString("x");
            client.mNet->Send(packet, kSendReliable, 0);
        }
    }

    // The say lines of a message, from PACKET_SAY itself or inside a batch.
    static void CollectSays(NetPacket& packet, std::vector<std::string>& says)
    {
        const unsigned size = packet.GetSize();
        const unsigned char* bytes = packet.GetMessageBytes();
        const auto take = [&](const unsigned char* message, unsigned length)
        {
            if (length > 5 && message[0] == PACKET_SAY)
            {
                says.emplace_back(reinterpret_cast<const char*>(message + 5),
                                  strnlen(reinterpret_cast<const char*>(message + 5), length - 5));
            }
        };
        if (bytes[0] != PACKET_BATCH)
        {
            take(bytes, size);
            return;
        }
        for (unsigned at = 5; at < size;)
        {
            const unsigned length = bytes[at];
            if (at + 1 + length > size)
            {
                break;
            }
            take(bytes + at + 1, length);
            at += 1 + length;
        }
    }
};
