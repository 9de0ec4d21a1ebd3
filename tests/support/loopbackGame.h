#pragma once

// A game server on the real transport with its players joined over
// loopback, as far as their creatures standing in the world: the server's
// world, its endpoint and one client a player, all pumped on the caller's
// thread. The snapshot test and the wire benchmark use it; header only, and
// free of the test framework.

#include "hangGuard.h"
#include "platform/net/netClient.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServer.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "world/world.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class LoopbackGame
{
public:
    // The server holds only a few places for connections that have not
    // joined yet, so players come in groups of this many, each joining as
    // soon as it is accepted, as players do.
    static constexpr int kJoinGroup = 16;
    // Player ids are this plus the client's index.
    static constexpr uint32_t kFirstPlayerId = 100;

    // rangeCoder turns the transport's own squeezing of datagrams on, at
    // both ends; squeeze the server's squeezing of its larger messages.
    LoopbackGame(const char* gameFolder, bool rangeCoder, bool squeeze) : mRangeCoder(rangeCoder)
    {
        GetStorage()->SetRoot(gameFolder);
        // Nobody waits for goodbyes when the game ends: the other side is
        // not being pumped then.
        mTimeouts.mDisconnectWaitMs = 1;
        mNet.SetTimeouts(mTimeouts);
        mNet.SetPeersPerAddress(64);
        mNet.SetCompression(rangeCoder);
        mNet.SetMessageCompression(squeeze);
        mServer.mNet = &mNet;
        mServer.mServerId = 0;
        mServer.mPortOverride = 0;
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        mServer.mMaxPlayers = 64;
        mServer.StartNet();
    }
    ~LoopbackGame()
    {
        for (const std::unique_ptr<NetClient>& client : mClients)
        {
            client->Disconnect();
        }
        mClients.clear();
        mServer.StopGame();
        mNet.Stop();
        mServer.mNet = nullptr;
    }
    LoopbackGame(const LoopbackGame&) = delete;
    LoopbackGame& operator=(const LoopbackGame&) = delete;

    // Joins one player a value, whose client offers to unpack squeezed
    // messages or not; false when they did not all come to play.
    bool Join(const std::vector<bool>& offers)
    {
        if (!mNet.IsStarted())
        {
            return false;
        }
        const size_t before = mClients.size();
        for (size_t first = 0; first < offers.size(); first += kJoinGroup)
        {
            const size_t last = std::min(offers.size(), first + kJoinGroup);
            for (size_t i = first; i < last; ++i)
            {
                mClients.push_back(std::make_unique<NetClient>());
                mClients.back()->SetTimeouts(mTimeouts);
                mClients.back()->SetCompression(mRangeCoder);
                mClients.back()->SetMessageCompression(offers[i]);
                mClients.back()->Connect("127.0.0.1", mNet.GetPort(), 0);
            }
            if (!PumpUntil([&] { return Connected() == before + last; }))
            {
                return false;
            }
            for (size_t i = before + first; i < before + last; ++i)
            {
                NetPacket join(PACKET_JOIN);
                join.WriteUInt32(kFirstPlayerId + uint32_t(i));
                join.WriteUInt32(0);
                join.WriteString("abc123");
                mClients[i]->Send(join, kSendReliable, 0);
            }
        }
        if (!PumpUntil([&] { return mServer.mPlayers.Size() == mClients.size(); }))
        {
            return false;
        }
        // Accepted as a checkout would have it.
        for (PlayerRecord* record : mServer.mPlayers)
        {
            if (record->mCreature == nullptr)
            {
                mServer.OnCharacterCheckout(record, kCharacterReply);
            }
        }
        mServer.mPendingCheckouts.Clear();
        for (size_t i = before; i < mClients.size(); ++i)
        {
            NetPacket loaded(PACKET_LEVEL_LOADED);
            mClients[i]->Send(loaded, kSendReliable, 0);
        }
        return PumpUntil([&] { return Playing() == mClients.size(); });
    }

    // The server's receive pass and every client's reading, until the
    // condition holds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        return UntilWithinHangGuard(done,
                                    [&]
                                    {
                                        mServer.ReceivePackets();
                                        Drain();
                                        SleepMs(1);
                                    });
    }

    // Every client reads what waits for it and acknowledges it; mTake, when
    // set, sees each message with the index of its client.
    void Drain()
    {
        NetPacket packet;
        for (size_t i = 0; i < mClients.size(); ++i)
        {
            while (mClients[i]->Receive(packet))
            {
                if (mTake)
                {
                    mTake(i, packet);
                }
            }
        }
    }

    // The creature of a client's player, or null.
    Creature* CreatureOf(size_t client) const
    {
        for (PlayerRecord* record : mServer.mPlayers)
        {
            if (record->mPlayerId == kFirstPlayerId + client)
            {
                return record->mCreature;
            }
        }
        return nullptr;
    }

    NetTimeouts mTimeouts;
    NetServer mNet;
    Server mServer;
    World* mWorld = nullptr;
    std::vector<std::unique_ptr<NetClient>> mClients;
    std::function<void(size_t, NetPacket&)> mTake;

private:
    static constexpr const char* kCharacterReply =
        "<success><character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" /></success>";

    size_t Connected() const
    {
        return size_t(std::count_if(mClients.begin(), mClients.end(),
                                    [](const std::unique_ptr<NetClient>& client) { return client->IsConnected(); }));
    }
    size_t Playing() const
    {
        size_t playing = 0;
        for (PlayerRecord* record : mServer.mPlayers)
        {
            playing += record->mCreature != nullptr ? 1 : 0;
        }
        return playing;
    }

    bool mRangeCoder;
};
