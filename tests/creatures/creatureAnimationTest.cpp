/*
 * Drives one loaded creature on a server world through its base animation scripts, idle, move and
 * a renamed move, and checks that a script is replaced only when the requested one differs. The
 * steps share one creature, so each check depends on the state the previous call left.
 */
#include "creatures/animationScript.h"
#include "creatures/team.h"
#include "support/creatureFileFixture.h"
#include "world/world.h"

#include <gtest/gtest.h>

TEST_F(CreatureFile, BaseScriptsRestartOnlyWhenTheyChange)
{
    World world(World::kServer);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
    AnimationScript* idle = creature->mBaseScript;
    ASSERT_NE(idle, nullptr);
    // Moves the script off time zero, so that a restart would show as a reset clock.
    idle->Update(0.5f);
    creature->PlayIdleAnimation();
    EXPECT_EQ(idle->GetTime(), 0.5f) << "a second idle call keeps the running script";

    creature->PlayMoveAnimation();
    EXPECT_TRUE(idle->IsStopped());
    EXPECT_STREQ(creature->mBaseScript->GetFileName(), "data/creatures/fixture/walk.xml");
    EXPECT_EQ(creature->mBaseAnimationState, 1);
    // A new move name replays at once; the same name changes nothing.
    creature->SetMoveAnimationScript("Dead");
    EXPECT_STREQ(creature->mBaseScript->GetFileName(), "data/creatures/fixture/dead.xml");
    AnimationScript* dead = creature->mBaseScript;
    creature->SetMoveAnimationScript("Dead");
    EXPECT_EQ(creature->mBaseScript, dead);
    EXPECT_FALSE(dead->IsStopped());

    // The dead script's action is blocking while the mixer plays it.
    EXPECT_FALSE(creature->IsBlockingAnimationPlaying());
    // Events fire in Update and not when a script is started, so blocking begins only here.
    dead->Update(0.01f);
    EXPECT_TRUE(creature->IsBlockingAnimationPlaying());
    EXPECT_FLOAT_EQ(creature->PlayActionByName("swing", 0.1f, 0.1f, 2.0f), 0.25f);
    EXPECT_EQ(creature->PlayActionByName("nothing", 0.1f, 0.1f, 1.0f), -1.0f);
    EXPECT_EQ(creature->GetAnimationScript("Nowhere", false), nullptr);
    EXPECT_EQ(creature->PlayAnimationScriptByName("Nowhere", 1.0f), 0.0f);
    creature->SetTeam(nullptr);
    Drop(creature);
}
