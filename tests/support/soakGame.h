#pragma once

// A hosted game on the in-process transport with two kinds of clients:
// well-behaved players who walk, talk and read every message, and hostile
// clients who send random and truncated messages as fast as a tick allows,
// connecting again each time the server throws them out. The soak test runs
// it for thousands of ticks; the server benchmark times its ticks with and
// without the hostile half. Header only, and free of the test framework, so
// that both can use it.

#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/netLocalClient.h"
#include "server/netLocalServer.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "world/world.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

class SoakGame
{
public:
    static constexpr float kTickSeconds = 0.033f;
    // Messages a hostile client sends in one tick by default: a game
    // client sends one batch a frame, a few per tick; this is several times
    // that, every tick.
    static constexpr int kHostileBurst = 8;

    struct Client
    {
        std::unique_ptr<NetLocalClient> mNet;
        bool mHostile = false;
        uint32_t mCreatureId = 0;
        unsigned mSnapshots = 0;
        unsigned mDisconnects = 0;
        unsigned mConnects = 0;
    };

    SoakGame(const char* gameFolder, int wellBehaved, int hostile, unsigned seed, int hostileBurst = kHostileBurst)
        : mRandom(seed), mHostileBurst(hostileBurst)
    {
        GetStorage()->SetRoot(gameFolder);
        mServer.mNet = &mNet;
        mServer.mServerId = 1;
        mServer.mMaxPlayers = 128;
        // The test's ticks are the clock: a snapshot is due after so many
        // ticks whatever the tick took on this machine, so a game with a
        // flood sends the same snapshots as the same game without it.
        mServer.mTicksOnOwnedClock = true;
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        mServer.StartNet();
        for (int i = 0; i < wellBehaved + hostile; ++i)
        {
            mClients.emplace_back();
            Client& client = mClients.back();
            client.mNet = std::make_unique<NetLocalClient>();
            client.mHostile = i >= wellBehaved;
        }
        // The well-behaved players join and are accepted as a checkout
        // would have it.
        for (size_t i = 0; i < mClients.size(); ++i)
        {
            if (!mClients[i].mHostile)
            {
                Connect(mClients[i], uint32_t(1000 + i));
            }
        }
        mServer.ReceivePackets();
        for (PlayerRecord* record : mServer.mPlayers)
        {
            const std::string reply = "<success><character name=\"Player" + std::to_string(record->mPlayerId) +
                                      "\" className=\"Templar\" experience=\"100\" rating=\"1000\" /></success>";
            mServer.OnCharacterCheckout(record, reply.c_str());
        }
        mServer.mPendingCheckouts.Clear();
        for (Client& client : mClients)
        {
            if (!client.mHostile)
            {
                NetPacket loaded(PACKET_LEVEL_LOADED);
                client.mNet->Send(loaded, kSendReliable, 0);
            }
        }
        mServer.ReceivePackets();
        for (size_t i = 0; i < mClients.size(); ++i)
        {
            PlayerRecord* record = nullptr;
            for (PlayerRecord* candidate : mServer.mPlayers)
            {
                if (candidate->mPlayerId == 1000 + i)
                {
                    record = candidate;
                }
            }
            if (record != nullptr && record->mCreature != nullptr)
            {
                mClients[i].mCreatureId = record->mCreature->mWorldId.GetValue();
                mCreatureIds.push_back(mClients[i].mCreatureId);
                // Spread out over the ground, away from the quadrant's edge.
                record->mCreature->SetPosition(
                    Vector3(20.0f + float(i % 8) * 4.0f, 0.0f, -20.0f - float(i / 8) * 4.0f));
            }
        }
        Drain();
    }
    ~SoakGame()
    {
        mServer.StopGame();
        Drain();
        for (Client& client : mClients)
        {
            client.mNet->Disconnect();
        }
        mClients.clear();
        mServer.mNet = nullptr;
    }
    SoakGame(const SoakGame&) = delete;
    SoakGame& operator=(const SoakGame&) = delete;

    // What the clients send before a tick (not the server's work).
    void SendFromClients()
    {
        for (Client& client : mClients)
        {
            if (client.mHostile)
            {
                SendHostile(client);
            }
            else if (client.mNet->IsConnected())
            {
                SendWellBehaved(client);
            }
        }
    }
    // The server thread's work of one tick: what came in, then the tick.
    void ServerTick()
    {
        mServer.ReceivePackets();
        mServer.Tick(kTickSeconds, nullptr);
    }
    // Every client reads what waits for it.
    void Drain()
    {
        NetPacket packet;
        for (Client& client : mClients)
        {
            while (client.mNet->Receive(packet))
            {
                if (packet.GetType() == PACKET_WORLD_SNAPSHOT)
                {
                    ++client.mSnapshots;
                }
                else if (packet.GetType() == PACKET_DISCONNECTED)
                {
                    ++client.mDisconnects;
                }
            }
        }
    }

    NetLocalServer mNet;
    Server mServer;
    World* mWorld = nullptr;
    std::vector<Client> mClients;
    std::vector<uint32_t> mCreatureIds;
    std::mt19937 mRandom;
    int mHostileBurst;

private:
    void Connect(Client& client, uint32_t playerId)
    {
        if (!client.mNet->Connect("", 0, 0))
        {
            return;
        }
        ++client.mConnects;
        NetPacket join(PACKET_JOIN);
        join.WriteUInt32(playerId);
        join.WriteUInt32(0);
        join.WriteString("abc123");
        client.mNet->Send(join, kSendReliable, 0);
    }

    void SendWellBehaved(Client& client)
    {
        NetPacket packet(PACKET_SET_DESIRED_POSITION);
        packet.WriteUInt32(client.mCreatureId);
        packet.WriteFloat(20.0f + float(mRandom() % 40));
        packet.WriteFloat(0.0f);
        packet.WriteFloat(-20.0f - float(mRandom() % 40));
        packet.WriteUInt8(1);
        client.mNet->Send(packet, kSendReliable, 0);
        if (mRandom() % 16 == 0)
        {
            NetPacket say(PACKET_SAY);
            say.WriteUInt32(client.mCreatureId);
            say.WriteString("hello");
            client.mNet->Send(say, kSendReliable, 0);
        }
    }

    void SendHostile(Client& client)
    {
        if (!client.mNet->IsConnected())
        {
            // Straight back in, and on with the flood; a join, when one
            // comes, is as random as the rest.
            if (client.mNet->Connect("", 0, 0))
            {
                ++client.mConnects;
            }
            return;
        }
        static const uint8_t kTypes[] = {3,  5,  8,  9,  10, 13, 14, 15, 20,  21, 28,  33,
                                         40, 41, 42, 44, 47, 48, 56, 57, 128, 18, 200, 0};
        for (int i = 0; i < mHostileBurst; ++i)
        {
            const size_t length = 1 + mRandom() % 48;
            std::vector<uint8_t> bytes(length);
            for (uint8_t& byte : bytes)
            {
                byte = uint8_t(mRandom());
            }
            bytes[0] = kTypes[mRandom() % (sizeof(kTypes) / sizeof(kTypes[0]))];
            // Often a real creature's id, so that the messages get past the
            // lookup and meet the ownership check and the readers.
            if (length >= 5 && !mCreatureIds.empty() && mRandom() % 2 == 0)
            {
                const uint32_t id = mCreatureIds[mRandom() % mCreatureIds.size()];
                for (int k = 0; k < 4; ++k)
                {
                    bytes[1 + k] = uint8_t(id >> (8 * k));
                }
            }
            // Truncated at a random place now and then.
            if (mRandom() % 4 == 0)
            {
                bytes.resize(1 + mRandom() % length);
            }
            NetPacket packet;
            packet.SetBytes(bytes.data(), unsigned(bytes.size()));
            client.mNet->Send(packet, kSendReliable, 0);
        }
    }
};
