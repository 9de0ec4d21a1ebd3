#include "server/playerRecord.h"
#include "server/server.h"
#include "support/soakGame.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// 64 in-process clients, half of them hostile, for a few thousand ticks:
// the server stays up and the well-behaved players keep playing and getting
// their snapshots. (How long the ticks take is the server benchmark's.)
TEST(HostileClientsSoak, WellBehavedPlayersPlayOnThroughAFlood)
{
    const std::string previousRoot = GetStorage()->GetRoot();
    {
        SoakGame game(MIRELUNE_TEST_GAME_DIR, 32, 32, 20261227);
        ASSERT_EQ(game.mCreatureIds.size(), 32u);
        constexpr int kTicks = 3000;
        std::vector<unsigned> snapshotsAtHalf;
        for (int tick = 0; tick < kTicks; ++tick)
        {
            game.SendFromClients();
            game.ServerTick();
            game.Drain();
            if (tick == kTicks / 2)
            {
                for (const SoakGame::Client& client : game.mClients)
                {
                    snapshotsAtHalf.push_back(client.mSnapshots);
                }
            }
        }
        unsigned hostileConnects = 0;
        for (size_t i = 0; i < game.mClients.size(); ++i)
        {
            const SoakGame::Client& client = game.mClients[i];
            if (client.mHostile)
            {
                hostileConnects += client.mConnects;
                continue;
            }
            SCOPED_TRACE(i);
            EXPECT_EQ(client.mDisconnects, 0u);
            EXPECT_TRUE(client.mNet->IsConnected());
            // Snapshots kept coming in the second half of the run.
            EXPECT_GT(client.mSnapshots, snapshotsAtHalf[i] + 100);
        }
        // The hostile clients were thrown out again and again.
        EXPECT_GT(hostileConnects, 32u * 10u);
        // Every well-behaved player still has its creature.
        unsigned withCreature = 0;
        for (PlayerRecord* record : game.mServer.mPlayers)
        {
            withCreature += record->mCreature != nullptr && record->mPlayerId < 5000 ? 1u : 0u;
        }
        EXPECT_EQ(withCreature, 32u);
    }
    GetStorage()->SetRoot(previousRoot.c_str());
}
} // namespace
