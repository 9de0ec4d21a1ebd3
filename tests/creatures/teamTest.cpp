/*
 * Checks the reference counts that tie teams and creatures together: a team holds one reference on
 * a member however often it is added, and a creature holds one on the team it is set to. Both are
 * made with new, which hands the test one reference, and Release gives it back.
 */
#include "creatures/team.h"

#include "creatures/creature.h"
#include "world/liveCounts.h"

#include <gtest/gtest.h>

TEST(Team, MembersAreCountedOnceAndReleasedWithTheTeam)
{
    const int before = gLiveCreatures.load();
    auto* team = new Team("Dark Team");
    auto* creature = new Creature(nullptr);
    team->AddMember(creature);
    team->AddMember(creature);
    EXPECT_EQ(team->GetMembers().Size(), 1u);
    EXPECT_EQ(creature->GetNumReferences(), 2u);

    team->RemoveMember(creature);
    // The second removal finds no member and must not release again: the count would drop from 1
    // to 0 and destroy the creature that is used below.
    team->RemoveMember(creature);
    EXPECT_TRUE(team->GetMembers().IsEmpty());
    EXPECT_EQ(creature->GetNumReferences(), 1u);

    // The team's reference is the last one left: destroying the team
    // destroys the creature.
    team->AddMember(creature);
    creature->Release();
    EXPECT_EQ(gLiveCreatures.load(), before + 1);
    team->Release();
    EXPECT_EQ(gLiveCreatures.load(), before);
}

TEST(Team, CreatureSwitchesTeamsAndLeavesOnRemoval)
{
    auto* light = new Team("Light Team");
    auto* dark = new Team("Dark Team");
    auto* creature = new Creature(nullptr);

    creature->SetTeam(light);
    EXPECT_EQ(creature->mTeam, light);
    EXPECT_EQ(light->GetNumReferences(), 2u);
    EXPECT_TRUE(light->GetMembers().Contains(creature));

    creature->SetTeam(dark);
    EXPECT_EQ(light->GetNumReferences(), 1u);
    EXPECT_TRUE(light->GetMembers().IsEmpty());
    EXPECT_TRUE(dark->GetMembers().Contains(creature));

    creature->OnRemovedFromWorld();
    EXPECT_EQ(creature->mTeam, nullptr);
    EXPECT_TRUE(dark->GetMembers().IsEmpty());
    EXPECT_EQ(dark->GetNumReferences(), 1u);

    creature->Release();
    light->Release();
    dark->Release();
}
