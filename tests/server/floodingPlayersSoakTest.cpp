#include "support/floodSoak.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// 64 accepted players for ten seconds of ticks, 16 of them flooding every
// kind of message eight times a tick: the 48 others get every snapshot and
// every line of chat the same game without the flood gives them, in the
// same tick, and none of them is disconnected; the flooders are thrown out
// again and again.
TEST(FloodingPlayersSoak, HonestPlayersMissNothingWhileSixteenFlood)
{
    const std::string previousRoot = GetStorage()->GetRoot();
    constexpr int kTicks = 300;
    std::vector<unsigned> quietSnapshots;
    unsigned quietHeard = 0;
    for (const int burst : {0, 8})
    {
        SCOPED_TRACE(burst);
        FloodSoak soak(MIRELUNE_TEST_GAME_DIR, burst);
        ASSERT_EQ(soak.mGame.mCreatureIds.size(), size_t(FloodSoak::kPlayers));
        for (int tick = 0; tick < kTicks; ++tick)
        {
            soak.SendFromClients();
            soak.ServerTick();
            soak.Drain();
        }
        EXPECT_EQ(soak.Disconnects(false), 0u);
        EXPECT_GT(soak.mSaid, 0u);
        EXPECT_EQ(soak.mHeard, soak.mSaid) << "every honest line reaches the next player";
        EXPECT_EQ(soak.mDelayMost, 0) << "in the tick it was said";
        if (burst == 0)
        {
            for (int i = 0; i < FloodSoak::kHonest; ++i)
            {
                quietSnapshots.push_back(soak.mWatches[size_t(i)].mSnapshots);
            }
            quietHeard = soak.mHeard;
            EXPECT_GT(soak.HonestSnapshots(), unsigned(FloodSoak::kHonest * kTicks / 4));
            continue;
        }
        for (int i = 0; i < FloodSoak::kHonest; ++i)
        {
            EXPECT_EQ(soak.mWatches[size_t(i)].mSnapshots, quietSnapshots[size_t(i)]) << "honest player " << i;
        }
        EXPECT_EQ(soak.mHeard, quietHeard);
        EXPECT_GT(soak.Disconnects(true), unsigned(FloodSoak::kFlooders));
    }
    GetStorage()->SetRoot(previousRoot.c_str());
}
} // namespace
