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
#include "support/loopbackGame.h"
#include "support/testPaths.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs a real server and two clients over loopback, fills the world with wolves and sends one
// snapshot, which each client's packets bring back through the mTake callback into mSnapshots. The
// clients differ only in whether they accept compression, so equal snapshots show that squeezing
// loses nothing, and the received byte counts show what it saves. Traffic from joining and
// spawning has to be flushed, drained and left out of the counts before the measured send.
class SnapshotWire : public testing::Test
{
protected:
    void SetUp() override { mPreviousRoot = GetStorage()->GetRoot(); }
    void TearDown() override
    {
        // The game is torn down before the storage root changes back. This also runs when an
        // ASSERT leaves the test early.
        mGame.reset();
        GetStorage()->SetRoot(mPreviousRoot.c_str());
    }

    std::string mPreviousRoot;
    std::unique_ptr<LoopbackGame> mGame;
    // Indexed by client: 0 accepts squeezed messages, 1 does not.
    std::vector<std::vector<unsigned char>> mSnapshots[2];
};

TEST_F(SnapshotWire, ACrowdsSnapshotGoesSqueezedOnceAndReadsAlikeAtEveryClient)
{
    mGame = std::make_unique<LoopbackGame>(MIRELUNE_TEST_GAME_DIR, false, true);
    ASSERT_TRUE(mGame->Join({true, false}));
    // Keeps the snapshots each client reads.
    mGame->mTake = [&](size_t client, NetPacket& packet)
    {
        if (packet.GetType() == PACKET_WORLD_SNAPSHOT)
        {
            // Copies the bytes so that they outlive the callback and can be decoded later.
            const unsigned char* bytes = packet.GetMessageBytes();
            mSnapshots[client].emplace_back(bytes, bytes + packet.GetSize());
        }
    };
    NetServer& net = mGame->mNet;
    World* world = mGame->mWorld;
    std::vector<std::unique_ptr<NetClient>>& clients = mGame->mClients;
    EXPECT_TRUE(clients[0]->HasMessageCompression());
    EXPECT_FALSE(clients[1]->HasMessageCompression());
    for (int i = 0; i < 60; ++i)
    {
        Creature* wolf = new Creature(world);
        ASSERT_TRUE(wolf->Load("data/creatures/monsters/wolf.xml"));
        // Ten wolves to a row, 4 apart: number 37 stands at x = 50 + 28 = 78, z = -60 - 12 = -72.
        wolf->SetPosition(Vector3(50.0f + 4.0f * float(i % 10), 0.0f, -60.0f - 4.0f * float(i / 10)));
        world->AddObject(wolf);
        wolf->Release();
    }
    // What the arrivals made the server say goes out first.
    mGame->mServer.FlushMergePacket();
    net.Flush();
    mGame->Drain();
    for (std::vector<std::vector<unsigned char>>& snapshots : mSnapshots)
    {
        // A snapshot left from before would end the wait below at once and be compared as the
        // first one.
        snapshots.clear();
    }
    unsigned receivedBefore[2];
    for (size_t i = 0; i < 2; ++i)
    {
        clients[i]->UpdateConnectionStatistics();
        receivedBefore[i] = clients[i]->GetBytesReceived();
    }

    // Joining may have squeezed messages already, so only the difference counts.
    const unsigned squeezedBefore = net.GetMessagesSqueezed();
    mGame->mServer.SendWorldSnapshot();
    net.Flush();
    EXPECT_EQ(net.GetMessagesSqueezed() - squeezedBefore, 1u) << "one squeeze for every player";
    // Both must have arrived before the bytes are counted, or the slower client's total would fall
    // short.
    ASSERT_TRUE(mGame->PumpUntil([&] { return !mSnapshots[0].empty() && !mSnapshots[1].empty(); }));
    unsigned received[2];
    for (size_t i = 0; i < 2; ++i)
    {
        clients[i]->UpdateConnectionStatistics();
        received[i] = clients[i]->GetBytesReceived() - receivedBefore[i];
    }

    // Being identical, one decoded copy speaks for both clients.
    EXPECT_TRUE(mSnapshots[0].front() == mSnapshots[1].front());
    NetPacket packet;
    packet.SetBytes(mSnapshots[0].front().data(), unsigned(mSnapshots[0].front().size()));
    WorldSnapshotMessage snapshot;
    ASSERT_TRUE(snapshot.Read(packet));
    ASSERT_EQ(snapshot.mEntries.size(), world->mCreatures.Size());
    size_t i = 0;
    for (Creature* creature : world->mCreatures)
    {
        // Entries are matched by position, so they must follow the order of mCreatures; the size
        // check above keeps the index in range.
        const WorldSnapshotMessage::Entry& entry = snapshot.mEntries[i++];
        EXPECT_EQ(entry.mId, creature->mWorldId.GetValue());
        EXPECT_NEAR(entry.mPosition.GetX(), creature->mPosition.x, 0.1f);
        EXPECT_NEAR(entry.mPosition.GetZ(), creature->mPosition.z, 0.1f);
    }
    // The squeezed snapshot took well under half the plain one's bytes.
    EXPECT_LT(received[0], received[1] / 2) << received[0] << " squeezed against " << received[1] << " plain";
}
} // namespace
