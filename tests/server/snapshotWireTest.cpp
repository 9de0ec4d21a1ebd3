// The world snapshot of a crowd on the real transport, over loopback: one
// player's client offers to unpack squeezed messages, the other does not;
// both read the same snapshot, naming every creature where it stands.
#include "creatures/creature.h"
#include "platform/net/netClient.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServer.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/protocolMessages.h"
#include "server/server.h"
#include "support/hangGuard.h"
#include "support/testPaths.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kCharacterReply =
    "<success><character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" /></success>";

class SnapshotWire : public testing::Test
{
protected:
    void SetUp() override
    {
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        mServer.mNet = &mNet;
        mServer.mServerId = 0;
        mServer.mPortOverride = 0;
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        mServer.StartNet();
    }
    void TearDown() override
    {
        for (const std::unique_ptr<NetClient>& client : mClients)
        {
            client->Disconnect();
        }
        mClients.clear();
        mServer.StopGame();
        mNet.Stop();
        mServer.mNet = nullptr;
        GetStorage()->SetRoot(mPreviousRoot.c_str());
    }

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

    void Drain()
    {
        NetPacket packet;
        for (size_t i = 0; i < mClients.size(); ++i)
        {
            while (mClients[i]->Receive(packet))
            {
                if (packet.GetType() == PACKET_WORLD_SNAPSHOT)
                {
                    const unsigned char* bytes = packet.GetMessageBytes();
                    mSnapshots[i].emplace_back(bytes, bytes + packet.GetSize());
                }
            }
        }
    }

    // Joins a player whose client offers squeezed messages or not, as far
    // as its creature standing in the world.
    bool Join(bool offer)
    {
        mClients.push_back(std::make_unique<NetClient>());
        mSnapshots.emplace_back();
        NetClient& client = *mClients.back();
        client.SetMessageCompression(offer);
        if (!client.Connect("127.0.0.1", mNet.GetPort(), 0) || !PumpUntil([&] { return client.IsConnected(); }))
        {
            return false;
        }
        const size_t players = mServer.mPlayers.Size();
        NetPacket join(PACKET_JOIN);
        join.WriteUInt32(uint32_t(100 + mClients.size()));
        join.WriteUInt32(0);
        join.WriteString("abc123");
        client.Send(join, kSendReliable, 0);
        if (!PumpUntil([&] { return mServer.mPlayers.Size() > players; }))
        {
            return false;
        }
        PlayerRecord* record = mServer.mPlayers[mServer.mPlayers.Size() - 1];
        mServer.mPendingCheckouts.Remove(record);
        mServer.OnCharacterCheckout(record, kCharacterReply);
        NetPacket loaded(PACKET_LEVEL_LOADED);
        client.Send(loaded, kSendReliable, 0);
        return PumpUntil([&] { return record->mCreature != nullptr; });
    }

    std::string mPreviousRoot;
    NetServer mNet;
    Server mServer;
    World* mWorld = nullptr;
    std::vector<std::unique_ptr<NetClient>> mClients;
    std::vector<std::vector<std::vector<unsigned char>>> mSnapshots;
};

TEST_F(SnapshotWire, ACrowdsSnapshotGoesSqueezedOnceAndReadsAlikeAtEveryClient)
{
    ASSERT_TRUE(mNet.IsStarted());
    ASSERT_TRUE(Join(true));
    ASSERT_TRUE(Join(false));
    EXPECT_TRUE(mClients[0]->HasMessageCompression());
    EXPECT_FALSE(mClients[1]->HasMessageCompression());
    for (int i = 0; i < 60; ++i)
    {
        Creature* wolf = new Creature(mWorld);
        ASSERT_TRUE(wolf->Load("data/creatures/monsters/wolf.xml"));
        wolf->SetPosition(Vector3(50.0f + 4.0f * float(i % 10), 0.0f, -60.0f - 4.0f * float(i / 10)));
        mWorld->AddObject(wolf);
        wolf->Release();
    }
    // What the arrivals made the server say goes out first.
    mServer.FlushMergePacket();
    mNet.Flush();
    Drain();
    for (std::vector<std::vector<unsigned char>>& snapshots : mSnapshots)
    {
        snapshots.clear();
    }
    unsigned receivedBefore[2];
    for (size_t i = 0; i < 2; ++i)
    {
        mClients[i]->UpdateConnectionStatistics();
        receivedBefore[i] = mClients[i]->GetBytesReceived();
    }

    const unsigned squeezedBefore = mNet.GetMessagesSqueezed();
    mServer.SendWorldSnapshot();
    mNet.Flush();
    EXPECT_EQ(mNet.GetMessagesSqueezed() - squeezedBefore, 1u) << "one squeeze for every player";
    ASSERT_TRUE(PumpUntil([&] { return !mSnapshots[0].empty() && !mSnapshots[1].empty(); }));
    unsigned received[2];
    for (size_t i = 0; i < 2; ++i)
    {
        mClients[i]->UpdateConnectionStatistics();
        received[i] = mClients[i]->GetBytesReceived() - receivedBefore[i];
    }

    EXPECT_TRUE(mSnapshots[0].front() == mSnapshots[1].front());
    NetPacket packet;
    packet.SetBytes(mSnapshots[0].front().data(), unsigned(mSnapshots[0].front().size()));
    WorldSnapshotMessage snapshot;
    ASSERT_TRUE(snapshot.Read(packet));
    ASSERT_EQ(snapshot.mEntries.size(), mWorld->mCreatures.Size());
    size_t i = 0;
    for (Creature* creature : mWorld->mCreatures)
    {
        const WorldSnapshotMessage::Entry& entry = snapshot.mEntries[i++];
        EXPECT_EQ(entry.mId, creature->mWorldId.GetValue());
        EXPECT_NEAR(entry.mPosition.GetX(), creature->mPosition.x, 0.1f);
        EXPECT_NEAR(entry.mPosition.GetZ(), creature->mPosition.z, 0.1f);
    }
    // The squeezed snapshot took well under half the plain one's bytes.
    EXPECT_LT(received[0], received[1] / 2) << received[0] << " squeezed against " << received[1] << " plain";
}
} // namespace
