/*
 * Runs the Seeker's charge in a live test world and checks when it is refused, what it does to the
 * target and to creatures it passes, and how it ends. The fixture teaches the skill with keys
 * picked by the test, starts it at an enemy, ticks until no action is playing and compares health
 * lost. Tests that start a charge finish by checking that its flags, bonuses and counters are
 * gone. After a hit that check has to wait until the knock-down has worn off.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/defaultController.h"
#include "creatures/effect.h"
#include "skills/seeker/bullrush.h"

#include <cmath>
#include <string>

namespace
{
class SeekerBullrush : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mSeeker = AddCreature(Vector3(16, 0, -4), "Light");
        GiveWeapon(mSeeker, WEAPON_MELEE);
        // The tests place their enemies at lower z, so the Seeker is turned half round to face
        // them.
        mSeeker->SetRotation(3.1415927f);
        mSeeker->RecalculateAttributes();
    }

    // The fixed attributes give the damage and speed limits the tests compare against; the
    // build-up distance and duration come in through keys. The result may be null, so callers
    // assert on it first.
    Action* LearnRush(const std::string& keys)
    {
        Learn(mSeeker, "Bullrush",
              "<level castingTime=\"0\" cooldown=\"4\" staminaCost=\"20\" range=\"20\" brushDamage=\"9\" "
              "minDamage=\"12\" maxDamage=\"60\" minKnockback=\"1\" maxKnockback=\"3\" minKnockdown=\"0.5\" "
              "maxKnockdown=\"2\" minMovementSpeedBonus=\"0.2\" maxMovementSpeedBonus=\"1\" " +
                  keys + "/>",
              1);
        mSeeker->RecalculateAttributes();
        return mSeeker->GetAction("Bullrush");
    }

    bool Rush(Action* action, Creature* target)
    {
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = target;
        return mSeeker->UseAction(action, aim, -1);
    }

    void PlayOut()
    {
        // The limit of 200 ticks keeps a charge that never ends from hanging the test.
        for (int i = 0; i < 200 && mSeeker->mPlayingActions.Size() > 0; ++i)
        {
            Tick();
        }
    }

    // Measured from the maximum, so it holds for a creature that started at full health and has
    // not been healed.
    float Lost(Creature* creature) { return creature->mHealth.maximum - creature->mHealth.current; }

    // The charge left nothing behind on the Seeker.
    void ExpectChargeCleared()
    {
        EXPECT_FALSE(mSeeker->mNoCreatureCollision);
        // The list of modifiers and the total worked out from it are checked separately, since one
        // could be cleared without the other.
        EXPECT_EQ(mSeeker->mBonusModifiers.Size(), 0u);
        EXPECT_FLOAT_EQ(mSeeker->mBonuses.movementSpeedPercent, 0.0f);
        ExpectCountersAtZero();
    }

    // The helpers act on this member, so a test that assigns a new creature to it redirects
    // LearnRush, Rush and ExpectChargeCleared too.
    Creature* mSeeker = nullptr;
};
} // namespace

TEST_F(SeekerBullrush, ATargetTooCloseIsRefusedInRedAndCostsNothing)
{
    Action* rush = LearnRush(R"(minRange="4" maxMovementSpeedRange="8" duration="2")");
    ASSERT_NE(rush, nullptr);
    // From z -4 to z -7 is a distance of 3, inside the minimum range of 4.
    Creature* enemy = AddCreature(Vector3(16, 0, -7), "Dark");
    MakePlayer(mSeeker);
    mMessages.clear();
    EXPECT_FALSE(Rush(rush, enemy));
    EXPECT_FLOAT_EQ(mSeeker->mStamina.current, mSeeker->mStamina.maximum);
    EXPECT_EQ(mSeeker->mPlayingActions.Size(), 0u);
    bool told = false;
    for (const Message& message : MessagesOf(PACKET_SYSTEM_MESSAGE))
    {
        // The text starts at byte 5, and the four bytes before it must be 00 00 FF FF, the red of
        // the test's name.
        const std::string text(message.bytes.begin() + 5, message.bytes.end());
        told = told || (text.find("%game.ui.targetTooClose%") != std::string::npos && message.bytes[1] == 0x00 &&
                        message.bytes[2] == 0x00 && message.bytes[3] == 0xFF && message.bytes[4] == 0xFF);
    }
    EXPECT_TRUE(told);
}

TEST_F(SeekerBullrush, AHitInTheFirstChargingUpdateUsesTheStartValues)
{
    struct Case
    {
        const char* keys;
        float damage;
    };
    // A build-up over no distance is complete at once instead of 0 / 0.
    const Case cases[] = {{R"(maxMovementSpeedRange="8" duration="2")", 12.0f},
                          {R"(maxMovementSpeedRange="0" duration="2")", 60.0f}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.keys);
        // Each case gets a new Seeker 6 further along x, at 22 and then 28, away from the
        // creatures of the case before.
        mSeeker = AddCreature(Vector3(mSeeker->mPosition.x + 6.0f, 0, -4), "Light");
        GiveWeapon(mSeeker, WEAPON_MELEE);
        mSeeker->SetRotation(3.1415927f);
        Action* rush = LearnRush(test.keys);
        ASSERT_NE(rush, nullptr);
        // At 1.5 apart the charge connects before it has built up. Over a distance of 8 that
        // leaves the minimum damage of 12; over a distance of 0 it already deals the maximum of
        // 60.
        Creature* enemy = AddCreature(mSeeker->mPosition + Vector3(0, 0, -1.5f), "Dark");
        ASSERT_TRUE(Rush(rush, enemy));
        PlayOut();
        EXPECT_NEAR(Lost(enemy), test.damage, 0.01f);
        EXPECT_TRUE(std::isfinite(enemy->mHealth.current));
        EXPECT_NE(enemy->GetEffect("Knockdown", nullptr), nullptr);
        // The knock-down wears off, and with it the enemy's counters.
        Tick(90);
        ExpectChargeCleared();
    }
}

TEST_F(SeekerBullrush, ALongRunHitsWithTheFullValuesAndBrushesEachBystanderOnce)
{
    Action* rush = LearnRush(R"(maxMovementSpeedRange="3" duration="4")");
    ASSERT_NE(rush, nullptr);
    Creature* enemy = AddCreature(mSeeker->mPosition + Vector3(0, 0, -12), "Dark");
    // Both neighbours stand 0.8 to the side, close enough to be brushed as the charge sets off.
    Creature* bystander = AddCreature(mSeeker->mPosition + Vector3(0.8f, 0, 0), "Dark");
    Creature* friendly = AddCreature(mSeeker->mPosition + Vector3(-0.8f, 0, 0), "Light");
    // A controller walks the Seeker where the charge sends it.
    mSeeker->mController = new DefaultController(mSeeker);
    ASSERT_TRUE(Rush(rush, enemy));
    Tick();
    EXPECT_TRUE(mSeeker->mNoCreatureCollision);
    EXPECT_EQ(mSeeker->mSilenced, 1);
    EXPECT_EQ(mSeeker->mDisarmed, 1);
    EXPECT_EQ(mSeeker->mExhausted, 1);
    PlayOut();
    // The run of about 12 is well past the build-up distance of 3, hence the full 60. A bystander
    // brushed twice would have lost 18 instead of 9.
    EXPECT_NEAR(Lost(enemy), 60.0f, 0.01f);
    EXPECT_NEAR(Lost(bystander), 9.0f, 0.01f);
    EXPECT_FLOAT_EQ(Lost(friendly), 0.0f);
    // The ally started at x = 16 - 0.8 = 15.2; it is pushed aside but not hurt.
    EXPECT_NE(friendly->mPosition.x, 15.2f);
    Tick(90);
    ExpectChargeCleared();
}

TEST_F(SeekerBullrush, AChargeThatRunsOutLeavesTheSeekerBusyForAMoment)
{
    Action* rush = LearnRush(R"(maxMovementSpeedRange="8" duration="0.2")");
    ASSERT_NE(rush, nullptr);
    // 18 is within the range of 20, so the charge starts, but it runs out after 0.2 without
    // reaching the enemy.
    Creature* enemy = AddCreature(mSeeker->mPosition + Vector3(0, 0, -18), "Dark");
    ASSERT_TRUE(Rush(rush, enemy));
    // Stops as soon as the action is gone, so that the lock times are read before they have run
    // down.
    for (int i = 0; i < 20 && mSeeker->mPlayingActions.Size() > 0; ++i)
    {
        mWorld.Update(kTick);
    }
    EXPECT_EQ(mSeeker->mPlayingActions.Size(), 0u);
    EXPECT_FLOAT_EQ(Lost(enemy), 0.0f);
    EXPECT_GT(mSeeker->mActionLockTime, 0.4f);
    EXPECT_GT(mSeeker->mAttackLockTime, 0.4f);
    EXPECT_GT(rush->mRemainingCooldown, 3.0f);
    ExpectChargeCleared();
}

TEST_F(SeekerBullrush, AChargeEndedWhileCastingChangesNothing)
{
    Action* rush = LearnRush(R"(castingTime="0.5" maxMovementSpeedRange="8" duration="2")");
    ASSERT_NE(rush, nullptr);
    Creature* enemy = AddCreature(mSeeker->mPosition + Vector3(0, 0, -12), "Dark");
    ASSERT_TRUE(Rush(rush, enemy));
    Tick(3);
    mSeeker->Die();
    Tick(2);
    EXPECT_EQ(mSeeker->mPlayingActions.Size(), 0u);
    EXPECT_FLOAT_EQ(Lost(enemy), 0.0f);
    ExpectChargeCleared();
}

TEST_F(SeekerBullrush, ARunWithNoBuildUpDistanceGoesAtFullSpeedAtOnce)
{
    Action* rush = LearnRush(R"(maxMovementSpeedRange="0" duration="2")");
    ASSERT_NE(rush, nullptr);
    Creature* enemy = AddCreature(mSeeker->mPosition + Vector3(0, 0, -12), "Dark");
    ASSERT_TRUE(Rush(rush, enemy));
    // Standing still, the run is 0 of 0: the bonus is the full one, not a
    // number made of nothing.
    Tick(3);
    // A build-up counted as not yet begun would show the minimum bonus of 0.2 here.
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.movementSpeedPercent, 1.0f);
    PlayOut();
    ExpectChargeCleared();
}
