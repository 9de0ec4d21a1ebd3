#pragma once

#include "platform/storage/storage.h"
#include "support/skillHarness.h"
#include "support/testPaths.h"

#include <string>

// The skill harness reading the shipped game's files (skills, creatures,
// effects) through the storage root, which it puts back afterwards.
class ShippedSkillHarness : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    }
    void TearDown() override
    {
        SkillHarness::TearDown();
        GetStorage()->SetRoot(mRoot.c_str());
    }

    std::string mRoot;
};
