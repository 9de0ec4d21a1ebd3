#include "interface/interfaceSounds.h"

#include "world/globalState.h"

#include <gtest/gtest.h>

TEST(InterfaceSounds, WithoutSoundEverythingIsSilentAndTheRecordStillLoadsAndUnloads)
{
    ASSERT_EQ(gGlobalState.audioManager, nullptr);
    InterfaceSounds::PlayGenericClick();
    EXPECT_TRUE(gInterfaceSounds.mLoaded);
    EXPECT_EQ(gInterfaceSounds.mGenericClick, nullptr);
    // Music that cannot play is not marked playing, so a later start with
    // sound is not skipped.
    InterfaceSounds::StartMenuMusic();
    EXPECT_FALSE(gInterfaceSounds.mMenuMusicPlaying);
    InterfaceSounds::ApplyMusicVolume();
    InterfaceSounds::Unload();
    EXPECT_FALSE(gInterfaceSounds.mLoaded);
    EXPECT_EQ(gInterfaceSounds.mMenuMusic, nullptr);
}
