#pragma once

#include "interface/interfaceSounds.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

// The interface's samples load once, from the audio manager there is at
// their first use (none, for many tests), and are then kept: a later test
// with a manager of its own would find them loaded and silent. After each
// test they are given back, and the manager pointer the test found is put
// back; a sample outlives its manager, so the samples go first.
class InterfaceSoundsKeeper : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override { mAudio = gGlobalState.audioManager; }

    void OnTestEnd(const testing::TestInfo&) override
    {
        InterfaceSounds::Unload();
        gGlobalState.audioManager = mAudio;
    }

private:
    AudioManager3* mAudio = nullptr;
};
