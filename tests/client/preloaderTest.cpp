/*
 * Runs the Preloader over the shipped list, over the same list in no-device mode and without a
 * list, and compares what it holds with the number of progress calls. The callback takes no state,
 * so it counts in a global that SetUp resets.
 */
#include "client/preloader.h"
#include "app/settings.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "world/particleSystemManager.h"

#include <gtest/gtest.h>

namespace
{
int gProgressCalls = 0;
void CountProgress(World*)
{
    ++gProgressCalls;
}

class Preloading : public testing::Test
{
protected:
    void SetUp() override
    {
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        gProgressCalls = 0;
    }
    void TearDown() override
    {
        gSettings.mNoDeviceMode = false;
        // The manager is global, so effects loaded by one test would still be there for the next.
        gParticleSystemManager.Clear();
        GetStorage()->SetRoot("");
    }
};
} // namespace

TEST_F(Preloading, ShippedListLoadsItsCreaturesAndParticlesAndReportsEachItem)
{
    Preloader preloader(nullptr);
    preloader.Preload(CountProgress);
    EXPECT_EQ(preloader.GetCreatures().size(), 2u);
    EXPECT_EQ(preloader.GetParticleSystems().size(), 2u);
    // No audio manager here: the sounds are reported but none loads.
    EXPECT_TRUE(preloader.GetSounds().empty());
    // Two creatures, two particle systems and two sounds: 2 + 2 + 2 = 6.
    EXPECT_EQ(gProgressCalls, 6);
}

TEST_F(Preloading, WithoutADeviceNoSoundIsPreloadedOrReported)
{
    gSettings.mNoDeviceMode = true;
    Preloader preloader(nullptr);
    preloader.Preload(CountProgress);
    // The two sounds drop out of the six reports.
    EXPECT_EQ(gProgressCalls, 4);
    EXPECT_TRUE(preloader.GetSounds().empty());
}

TEST_F(Preloading, AMissingListPreloadsNothing)
{
    GetStorage()->SetRoot("");
    Preloader preloader(nullptr);
    preloader.Preload(CountProgress);
    EXPECT_EQ(gProgressCalls, 0);
    EXPECT_TRUE(preloader.GetCreatures().empty());
}
