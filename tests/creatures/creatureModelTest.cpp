/*
 * Checks the rules a creature follows without any file being loaded: starting values, server or
 * client side, movement, reach, teams and sight. The tests set fields directly and then ask the
 * query methods, so the attribute totals, which start at 0, are filled in by hand where a test
 * needs them. Two creatures and two teams come from a shared helper that also undoes the links
 * between them. Sight is more than a query, since it can change the fade of the creature looked
 * at.
 */
#include "creatures/creature.h"

#include "creatures/team.h"
#include "world/globalState.h"
#include "world/liveCounts.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Creatures without a world are plain shared objects: the last release
// destroys them.
struct Pair
{
    Creature* viewer = new Creature(nullptr);
    Creature* other = new Creature(nullptr);
    Team* light = new Team("Light");
    Team* dark = new Team("Dark");
    // The creatures leave their teams and are released before the teams are, so neither creature
    // is left pointing at a released team.
    ~Pair()
    {
        viewer->SetTeam(nullptr);
        other->SetTeam(nullptr);
        viewer->Release();
        other->Release();
        light->Release();
        dark->Release();
        // A test may have made the viewer the player's creature; the global must not keep pointing
        // at it once it is gone.
        gGlobalState.playerCharacter = nullptr;
    }
};
} // namespace

TEST(CreatureRecord, StartsWithTheDocumentedDefaults)
{
    // Compared as a difference, so creatures alive from elsewhere do not disturb the test.
    const int live = gLiveCreatures;
    World world(World::kServer);
    Creature* creature = new Creature(&world);
    EXPECT_EQ(gLiveCreatures, live + 1);
    EXPECT_EQ(creature->mWorldId.GetType(), WorldId::CREATURE);
    EXPECT_TRUE(creature->mCastsShadow);

    // Needs one value per attribute, in enum order. If the enum grows, the new entries are
    // expected to be 0 until a value is added here; if it shrinks below this list, the array no
    // longer compiles.
    const float base[ATTRIBUTE_COUNT] = {1.8f, 0.35f, 0, 0, 1.0f, 6.28f, 3.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < ATTRIBUTE_COUNT; ++i)
    {
        EXPECT_EQ(creature->mBaseAttributes[i], base[i]) << i;
        // The totals are separate from the base values and stay 0 in a new creature.
        EXPECT_EQ(creature->mAttributes[i], 0.0f) << i;
    }
    // Multipliers start at 1 and percentages at 0, so neither changes anything until a bonus is
    // applied.
    EXPECT_EQ(creature->mBonuses.healthCostMultiplier, 1.0f);
    EXPECT_EQ(creature->mBonuses.manaCostMultiplier, 1.0f);
    EXPECT_EQ(creature->mBonuses.staminaCostMultiplier, 1.0f);
    EXPECT_EQ(creature->mBonuses.healthPercent, 0.0f);
    EXPECT_EQ(creature->mHealth.maximum, 0.0f);
    EXPECT_EQ(creature->mInvisibilityRange, 2.0f);
    // A quarter of pi, that is 45 degrees.
    EXPECT_FLOAT_EQ(creature->mFrontArc, 0.7853982f);
    // A value of -1 means that the clock is not running. CanSee takes a creature with a removed
    // time of 3 as gone, and SetPosition leaves an inactivity time of -1 alone.
    EXPECT_EQ(creature->mRemovedTime, -1.0f);
    EXPECT_EQ(creature->mRemovalCountdown, -1.0f);
    EXPECT_EQ(creature->mInactivityTime, -1.0f);
    EXPECT_EQ(creature->mCharacterId, -1);
    EXPECT_EQ(creature->mFade, 1.0f);
    EXPECT_EQ(creature->mBaseAnimationState, 2);
    EXPECT_STREQ(creature->mDeadScriptName.GetText(), "Dead");
    EXPECT_STREQ(creature->mIdleScriptName.GetText(), "Idle");
    EXPECT_STREQ(creature->mMoveScriptName.GetText(), "Move");
    EXPECT_TRUE(creature->mTargetable);
    EXPECT_FALSE(creature->mNoCreatureCollision);
    const int* counters[] = {&creature->mImmobilized,   &creature->mInvisible, &creature->mBlinded,
                             &creature->mSilenced,      &creature->mExhausted, &creature->mDisarmed,
                             &creature->mInvulnerable,  &creature->mPoisoned,  &creature->mBleeding,
                             &creature->mIncapacitated, &creature->mTurnLocked};
    for (const int* counter : counters)
        EXPECT_EQ(*counter, 0);
    for (Item* slot : creature->mSlots)
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(creature->mSpareSlot, nullptr);
    EXPECT_EQ(creature->mOrderTarget.mKind, 0);
    EXPECT_TRUE(creature->mOwnActions.IsEmpty());
    EXPECT_TRUE(creature->mWaypoints.IsEmpty());
    // Facing +z with the identity transform.
    EXPECT_EQ(creature->GetDirection(), Vector3(0, 0, 1));
    EXPECT_TRUE(creature->IsAlive());
    creature->Release();
    EXPECT_EQ(gLiveCreatures, live);
}

// The side depends on the world's mode. An editor world counts as the client side, and so does a
// creature without a world, even while a server world exists, as the last row shows.
TEST(CreatureRecord, SidesFollowTheWorldMode)
{
    struct Case
    {
        int mode;
        bool hasWorld;
        bool server;
    } cases[] = {
        {World::kServer, true, true},
        {World::kClient, true, false},
        {World::kEditor, true, false},
        {World::kServer, false, false},
    };
    for (const Case& c : cases)
    {
        World world(c.mode);
        Creature* creature = new Creature(c.hasWorld ? &world : nullptr);
        EXPECT_EQ(creature->IsRunningOnServer(), c.server) << c.mode << c.hasWorld;
        EXPECT_EQ(creature->IsRunningOnClient(), !c.server) << c.mode << c.hasWorld;
        creature->Release();
    }
}

TEST(CreatureRecord, FacingPositionAndSmallQueries)
{
    Pair pair;
    Creature& c = *pair.viewer;
    // A yaw of 90 degrees turns the facing from +z to +x. The tolerance covers the rounding of
    // sine and cosine.
    c.mPosition3D.mOrientationPart.SetYawPitchRoll(1.5707964f, 0.0f, 0.0f);
    const Vector3 facing = c.GetDirection();
    EXPECT_NEAR(facing.x, 1.0f, 1e-6f);
    EXPECT_NEAR(facing.z, 0.0f, 1e-6f);

    // The inactivity clock restarts on a real move only, and only when armed.
    c.SetPosition(Vector3(1, 2, 3));
    // The creature did move here, but an unarmed clock stays at -1.
    EXPECT_EQ(c.mInactivityTime, -1.0f);
    EXPECT_EQ(c.mPosition3D.GetPosition(), Vector3(1, 2, 3));
    c.mInactivityTime = 5.0f;
    c.SetPosition(Vector3(1, 2, 3));
    // Setting the position it already has is no move, so the clock keeps its 5 seconds.
    EXPECT_EQ(c.mInactivityTime, 5.0f);
    c.SetPosition(Vector3(1, 2, 4));
    EXPECT_EQ(c.mInactivityTime, 0.0f);

    // Effective defence never drops below 1.
    c.mDefenceRating = 30.0f;
    c.mDefenceFatigue = 12.5f;
    // Rating less fatigue: 30 - 12.5 = 17.5. With a fatigue of 1000 the result would be -970, and
    // the lower bound of 1 applies.
    EXPECT_FLOAT_EQ(c.GetEffectiveDefence(), 17.5f);
    c.mDefenceFatigue = 1000.0f;
    EXPECT_EQ(c.GetEffectiveDefence(), 1.0f);
    c.mBaseAttributes[ATTRIBUTE_DEFENCE_RATING] = 12.0f;
    // Read from the base attributes, not from the rating of 30 set above.
    EXPECT_EQ(c.GetBaseDefenceRating(), 12.0f);

    // Reach in three dimensions with the radius totals plus the extra.
    Creature& o = *pair.other;
    c.mAttributes[ATTRIBUTE_RADIUS] = 0.5f;
    o.mAttributes[ATTRIBUTE_RADIUS] = 0.5f;
    c.mPosition = Vector3(0, 0, 0);
    o.mPosition = Vector3(0, 2, 0);
    // The creatures stand 2 apart in height, and the reach is 0.5 + 0.5 + 1.0 = 2. A distance
    // equal to the reach is outside; an extra of 1.01 gives 2.01 and is enough.
    EXPECT_FALSE(c.IsWithinRange(&o, 1.0f));
    EXPECT_TRUE(c.IsWithinRange(&o, 1.01f));

    Vector3 split(0.5f, 1.0f, 2.0f);
    // Each component gives up 3 / 3 = 1 but stops at 0. The 0.5 that x cannot give is not taken
    // from z instead, so the sum falls from 3.5 to 1, not to 0.5.
    split.SubtractEvenly(3.0f);
    EXPECT_EQ(split.x, 0.0f);
    EXPECT_EQ(split.y, 0.0f);
    EXPECT_FLOAT_EQ(split.z, 1.0f);
}

TEST(CreatureRecord, AlliesAndEnemies)
{
    Pair pair;
    Creature* a = pair.viewer;
    Creature* b = pair.other;
    struct Case
    {
        Team* teamA;
        Team* teamB;
        bool ally;
        bool enemy;
    } cases[] = {
        {pair.light, pair.light, true, false}, {pair.light, pair.dark, false, true},
        {nullptr, pair.dark, false, true},   // without a team: the enemy of those who have one
        {pair.light, nullptr, false, false}, // ... but those have no enemy in it
        {nullptr, nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        // IsEnemy is not symmetric: a creature without a team is the enemy of one with a team, but
        // not the other way round. The order of caller and argument therefore matters.
        a->SetTeam(c.teamA);
        b->SetTeam(c.teamB);
        EXPECT_EQ(a->IsAlly(b), c.ally);
        EXPECT_EQ(a->IsEnemy(b), c.enemy);
    }
    EXPECT_FALSE(a->IsAlly(nullptr));
}

TEST(CreatureRecord, CanSeeFollowsBlindnessTeamsAndInvisibility)
{
    Pair pair;
    Creature* viewer = pair.viewer;
    Creature* other = pair.other;
    // The radii must not widen the range at which an invisible enemy is seen. With 1.0 of radii
    // and a range of 2, a distance of 1.9 is seen and 2.0 is not; if the radii counted, 2.0 would
    // be seen too.
    viewer->mAttributes[ATTRIBUTE_RADIUS] = 0.5f;
    other->mAttributes[ATTRIBUTE_RADIUS] = 0.5f;
    struct Case
    {
        const char* what;
        bool sameTeam;
        int blinded;
        int invisible;
        float distance;
        CreatureState viewerState;
        bool removed;
        bool sees;
    } cases[] = {
        {"plain", false, 0, 0, 50.0f, STATE_ALIVE, false, true},
        {"blinded, even own team", true, 1, 0, 1.0f, STATE_ALIVE, false, false},
        {"invisible ally", true, 0, 1, 50.0f, STATE_ALIVE, false, true},
        {"invisible enemy within range", false, 0, 1, 1.9f, STATE_ALIVE, false, true},
        {"invisible enemy at the range", false, 0, 1, 2.0f, STATE_ALIVE, false, false},
        {"invisible enemy, dead viewer", false, 0, 1, 0.5f, STATE_DEAD, false, false},
        {"removed", true, 0, 0, 1.0f, STATE_ALIVE, true, false},
    };
    for (const Case& c : cases)
    {
        // The same two creatures serve each row, so every field that a row varies is set again
        // here and nothing carries over.
        viewer->SetTeam(pair.light);
        other->SetTeam(c.sameTeam ? pair.light : pair.dark);
        viewer->mBlinded = c.blinded;
        other->mInvisible = c.invisible;
        other->mPosition = Vector3(c.distance, 0, 0);
        viewer->SetState(c.viewerState);
        other->mRemovedTime = c.removed ? 3.0f : -1.0f;
        EXPECT_EQ(viewer->CanSee(other), c.sees) << c.what;
    }
    // A blinded creature still sees itself.
    viewer->mBlinded = 1;
    EXPECT_TRUE(viewer->CanSee(viewer));

    testing::internal::CaptureStderr();
    // Null is answered with false and a message on stderr.
    EXPECT_FALSE(viewer->CanSee(nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CanSee called with NULL value"), std::string::npos);
}

// Looking has a side effect: when the viewer is the player's creature, CanSee writes the fade of
// an invisible enemy. For any other viewer the fade stays as it was, as the first half of the test
// shows.
TEST(CreatureRecord, TheClientsOwnCreatureFadesInvisibleEnemiesByDistance)
{
    Pair pair;
    Creature* viewer = pair.viewer;
    Creature* other = pair.other;
    viewer->SetTeam(pair.light);
    other->SetTeam(pair.dark);
    other->mInvisible = 1;
    other->mPosition = Vector3(0.5f, 0, 0);
    EXPECT_TRUE(viewer->CanSee(other));
    EXPECT_EQ(other->mFade, 1.0f);
    gGlobalState.playerCharacter = viewer;
    EXPECT_TRUE(viewer->CanSee(other));
    // (2 - 0.5) / 2 = 0.75. The fade reaches 0 at a distance of 2, just where the enemy stops
    // being seen.
    EXPECT_FLOAT_EQ(other->mFade, (2.0f - 0.5f) / 2.0f);
}
