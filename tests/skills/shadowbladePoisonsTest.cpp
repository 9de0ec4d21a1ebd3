/*
 * Tests the three poisons by striking a victim that has 1000 health and following its health,
 * stamina, bonuses and counters over time. Strike plays an action until it is over, which leaves
 * the poison as an effect on the victim, and ticking then runs that effect. Health is read after
 * the strike, so the weapon's own damage stays out of the poison's sums. Most tests end by letting
 * the effects run out and checking that all counters are back at zero.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/effect.h"

#include <cmath>
#include <string>

namespace
{
constexpr float kPi = 3.1415927f;

// An action of the victim's with a stamina cost and a long cast, so that a
// spasm can cut it short.
class CostlyCast : public Action
{
public:
    explicit CostlyCast(float staminaCost) : Action("CostlyCast")
    {
        mCastingTime = 10.0f;
        mStaminaCost = staminaCost;
        mTargetKind = TARGET_SELF;
    }
    // The cost goes in through the constructor and CopyTo carries over the rest of the action's
    // state, so the copy that plays costs the same as the learned one.
    Action* Clone() override
    {
        auto* clone = new CostlyCast(mStaminaCost);
        CopyTo(*clone);
        return clone;
    }
    bool Start(Creature* executor, const ActionTarget& target) override { return StartBase(executor, target); }
    // Elapsed time is ignored, so the cast plays until something ends it. When it stops in a test,
    // it was interrupted and did not run its course.
    bool Update(float) override { return !mEnded; }
};

// The victim stands 1.5 from the blade, inside the range of 2 that the levels give. The helpers
// act on whatever mVictim points to at the time, which lets a test swap in a fresh victim.
class ShadowbladePoisons : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mBlade = AddCreature(Vector3(16, 0, -6), "Light");
        GiveWeapon(mBlade, WEAPON_MELEE);
        mBlade->SetRotation(kPi);
        mBlade->RecalculateAttributes();
        mVictim = AddCreature(Vector3(16, 0, -7.5f), "Dark", 1000.0f);
    }

    // Null unless the call added exactly one action, otherwise that newest one, even when the same
    // skill was learned before at another level.
    Action* LearnAction(const char* skill, const std::string& level)
    {
        const unsigned before = mBlade->mSkillActions.Size();
        Learn(mBlade, skill, level, 1);
        mBlade->RecalculateAttributes();
        return mBlade->mSkillActions.Size() == before + 1 ? mBlade->mSkillActions[before] : nullptr;
    }

    // One strike, ticked until the blow has landed.
    void Strike(Action* action)
    {
        // All three waits are cleared so that strikes can follow each other at once, as the test
        // of two poisons side by side needs.
        action->mRemainingCooldown = 0.0f;
        mBlade->mActionLockTime = 0.0f;
        mBlade->mAttackLockTime = 0.0f;
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = mVictim;
        aim.mPosition = mVictim->mPosition;
        ASSERT_TRUE(mBlade->UseAction(action, aim, -1));
        // Stops on the tick the action is over, so little of the poison's time has passed when the
        // caller reads the health. The limit of 60 ticks keeps an action that never ends from
        // hanging the test, and the assert after it reports that.
        for (int i = 0; i < 60 && mBlade->HasPlayingAction(action->GetName()); ++i)
        {
            Tick();
        }
        ASSERT_FALSE(mBlade->HasPlayingAction(action->GetName()));
    }

    int Count(const char* name)
    {
        int count = 0;
        for (Effect* effect : mVictim->mEffects)
        {
            // An effect that has finished may still be in the list, so it's left out of the count.
            count += String::TextEquals(effect->GetName(), name) && !effect->mFinished ? 1 : 0;
        }
        return count;
    }

    CostlyCast* GiveCast(float staminaCost)
    {
        auto* cast = new CostlyCast(staminaCost);
        mVictim->mSkillActions.Add(cast);
        return cast;
    }

    // Clears the waits of the victim and hands back whether the action started. With a nerve
    // poison present the damage is already dealt when this returns, without a tick.
    bool Cast(CostlyCast* cast)
    {
        cast->mRemainingCooldown = 0.0f;
        mVictim->mActionLockTime = 0.0f;
        ActionTarget self;
        self.mKind = TARGET_SELF;
        return mVictim->UseAction(cast, self, -1);
    }

    Creature* mBlade = nullptr;
    Creature* mVictim = nullptr;
};

std::string PoisonedLevel(const char* duration)
{
    return std::string(R"(<level castingTime="0.1" cooldown="1" range="2" damageBonus="0" percentDamage="0.3")") +
           " duration=\"" + duration + "\" percentSensitivityBoost=\"0.5\"/>";
}
} // namespace

// Follows one poison from strike to expiry, then two at once. The share of 0.3 is taken of 1000
// health, so 300 over 2 seconds or 150 a second, and the tolerance of 12 is less than a tenth of a
// second of it.
TEST_F(ShadowbladePoisons, APoisonedStrikeTakesItsShareOverItsDurationAndTwoRunSideBySide)
{
    Action* strike = LearnAction("PoisonedStrike", PoisonedLevel("2"));
    ASSERT_NE(strike, nullptr);
    Strike(strike);
    const float afterBlow = mVictim->mHealth.current;
    EXPECT_EQ(mVictim->mPoisoned, 1);
    // A bonus of -1 takes away the whole regeneration, so no healing blurs the loss measured
    // below.
    EXPECT_EQ(mVictim->mBonuses.healthRegenerationPercent, -1.0f);
    EXPECT_EQ(mVictim->mBonuses.physicalSensitivity, 0.5f);
    // The boost raises the sensitivity to physical damage and leaves that to poison alone.
    EXPECT_EQ(mVictim->mBonuses.poisonSensitivity, 0.0f);
    Tick(int(2.5f / kTick));
    // 30 % of 1000 over the 2 seconds (a tick of it may have come with the
    // blow).
    EXPECT_NEAR(afterBlow - mVictim->mHealth.current, 300.0f, 12.0f);
    EXPECT_EQ(Count("Poison"), 0);
    EXPECT_EQ(mVictim->mBonuses.physicalSensitivity, 0.0f);

    // Each strike brings a poison of its own.
    Strike(strike);
    Strike(strike);
    EXPECT_EQ(Count("Poison"), 2);
    // The counter rises once per poison, so the victim stays poisoned until the last one has
    // ended.
    EXPECT_EQ(mVictim->mPoisoned, 2);
    Tick(int(2.5f / kTick));
    EXPECT_EQ(Count("Poison"), 0);
    ExpectCountersAtZero();
}

TEST_F(ShadowbladePoisons, PoisonNeverKillsAndAPoisonWithoutDurationDealsNothing)
{
    Action* strike = LearnAction("PoisonedStrike", PoisonedLevel("2"));
    ASSERT_NE(strike, nullptr);
    Strike(strike);
    // At 150 a second, 5 health would be gone within a few hundredths of a second, long before the
    // poison's 2 seconds are over.
    mVictim->mHealth.current = 5.0f;
    Tick(int(2.5f / kTick));
    EXPECT_TRUE(mVictim->IsAlive());

    // A duration of 0 leaves no endless rate to deal.
    Action* instant = LearnAction("PoisonedStrike", PoisonedLevel("0"));
    ASSERT_NE(instant, nullptr);
    mVictim->mHealth.current = 800.0f;
    Strike(instant);
    const float afterBlow = mVictim->mHealth.current;
    Tick(5);
    EXPECT_TRUE(std::isfinite(mVictim->mHealth.current));
    EXPECT_EQ(mVictim->mHealth.current, afterBlow);
    ExpectCountersAtZero();
}

// Each case poisons a fresh victim, casts once and compares the loss of health with the stamina
// spent: a cost of 20 at 0.5 hurts for 10. With either factor at 0 nothing is dealt, but the slow
// applies in all three cases.
TEST_F(ShadowbladePoisons, NervePoisonHurtsForStaminaSpentAndSlows)
{
    struct Case
    {
        const char* what;
        float percentDamage;
        float staminaCost;
        float expectedDamage;
    };
    const Case cases[] = {
        {"cost 20 at 0.5", 0.5f, 20.0f, 10.0f},
        {"no cost", 0.5f, 0.0f, 0.0f},
        {"no stamina damage", 0.0f, 20.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Replaces the fixture's victim, so the strike, the cast and the counts below all go to
        // this one. It's removed at the end of the round to make room for the next at the same
        // place.
        mVictim = AddCreature(Vector3(16, 0, -7.5f), "Dark", 1000.0f);
        const float speed = mVictim->GetMovementSpeed();
        Action* nerve =
            LearnAction("NervePoison", R"(<level castingTime="0.1" cooldown="1" range="2" percentSlow="0.3")"
                                       R"( percentAttackSpeedSlow="0.2" duration="3" percentDamage=")" +
                                           std::to_string(c.percentDamage) + "\"/>");
        ASSERT_NE(nerve, nullptr);
        Strike(nerve);
        EXPECT_EQ(mVictim->mPoisoned, 1);
        EXPECT_NEAR(mVictim->GetMovementSpeed(), speed * 0.7f, 0.01f);
        // Only a poison with stamina damage listens to the victim's actions.
        EXPECT_EQ(mVictim->mActionModifiers.Size(), c.percentDamage != 0.0f ? 1u : 0u);
        CostlyCast* cast = GiveCast(c.staminaCost);
        const float before = mVictim->mHealth.current;
        ASSERT_TRUE(Cast(cast));
        EXPECT_NEAR(before - mVictim->mHealth.current, c.expectedDamage, 0.01f);
        Tick(int(3.5f / kTick));
        EXPECT_EQ(Count("NervePoison"), 0);
        EXPECT_EQ(mVictim->mActionModifiers.Size(), 0u);
        EXPECT_NEAR(mVictim->GetMovementSpeed(), speed, 0.01f);
        ExpectCountersAtZero();
        mWorld.RemoveObject(mVictim);
    }
}

// Walks through three spasms a second apart. The stamina starts at 200 and loses 90 each time:
// 110, 20, then 0. The nerve poison goes in after the first spasm, so the second is the first one
// that hurts.
TEST_F(ShadowbladePoisons, ParalyzingPoisonSpasmsInterruptDrainAndHurtMoreWithNervePoison)
{
    Action* nerve = LearnAction("NervePoison", R"(<level castingTime="0.1" cooldown="1" range="2" percentDamage="2")"
                                               R"( duration="10"/>)");
    Action* paralyze = LearnAction("ParalyzingPoison", R"(<level castingTime="0.1" cooldown="1" range="2")"
                                                       R"( paralyzeInterval="1" numberOfParalyzations="3")"
                                                       R"( staminaDrainPerInterval="90"/>)");
    ASSERT_TRUE(nerve != nullptr && paralyze != nullptr);
    Strike(paralyze);
    EXPECT_EQ(Count("ParalyzingPoison"), 1);
    // The cast costs nothing, so the stamina read below has changed through the spasms alone.
    CostlyCast* cast = GiveCast(0.0f);
    ASSERT_TRUE(Cast(cast));
    // The first spasm, about a second after the strike, cuts the cast short.
    Tick(int(1.2f / kTick));
    EXPECT_FALSE(mVictim->HasPlayingAction("CostlyCast"));
    EXPECT_NEAR(mVictim->mStamina.current, 110.0f, 0.01f);
    // With a nerve poison in it a spasm also hurts: 2 x 90 x 0.5.
    Strike(nerve);
    const float before = mVictim->mHealth.current;
    Tick(int(1.0f / kTick));
    EXPECT_NEAR(before - mVictim->mHealth.current, 90.0f, 1.0f);
    // Stamina stops at 0, and the third spasm ends the poison.
    EXPECT_EQ(mVictim->mStamina.current, 20.0f);
    Tick(int(1.0f / kTick));
    // The third spasm finds 20 and asks for 90, so it takes what is left instead of going below
    // zero.
    EXPECT_EQ(mVictim->mStamina.current, 0.0f);
    EXPECT_EQ(Count("ParalyzingPoison"), 0);
    // The nerve poison was given 10 seconds and has to be gone before the counters are read.
    Tick(int(10.0f / kTick));
    ExpectCountersAtZero();
}

TEST_F(ShadowbladePoisons, OnlyThePoisonedStrikeNeedsAMeleeWeapon)
{
    Action* strike = LearnAction("PoisonedStrike", PoisonedLevel("2"));
    Action* nerve = LearnAction("NervePoison", R"(<level castingTime="0.1" range="2"/>)");
    Action* paralyze = LearnAction("ParalyzingPoison", R"(<level castingTime="0.1" range="2"/>)");
    ASSERT_TRUE(strike != nullptr && nerve != nullptr && paralyze != nullptr);
    mBlade->mSlots[SLOT_WEAPON_RIGHT_0] = nullptr;
    EXPECT_FALSE(strike->CanUse(mBlade));
    EXPECT_TRUE(nerve->CanUse(mBlade));
    EXPECT_TRUE(paralyze->CanUse(mBlade));
    // Without the stamina it costs nothing starts.
    Action* costly = LearnAction("NervePoison", R"(<level castingTime="0.1" range="2" staminaCost="500"/>)");
    ASSERT_NE(costly, nullptr);
    // The weapon is still missing, but the nerve poison doesn't need one, so the refusal comes
    // from a cost of 500 against 200 stamina.
    EXPECT_FALSE(costly->CanUse(mBlade));
}

// With a count of 0 the first spasm still happens and drains its 10, then the poison ends. Had it
// run on at one spasm every half second, the two further seconds would have brought the stamina
// from 190 down to 150.
TEST_F(ShadowbladePoisons, AParalyzingPoisonWithNoSpasmsEndsAtItsFirstInsteadOfRunningOn)
{
    Action* paralyze = LearnAction("ParalyzingPoison", R"(<level castingTime="0.1" cooldown="1" range="2")"
                                                       R"( paralyzeInterval="0.5" numberOfParalyzations="0")"
                                                       R"( staminaDrainPerInterval="10"/>)");
    ASSERT_NE(paralyze, nullptr);
    Strike(paralyze);
    EXPECT_EQ(Count("ParalyzingPoison"), 1);
    Tick(int(0.8f / kTick));
    EXPECT_EQ(Count("ParalyzingPoison"), 0);
    EXPECT_NEAR(mVictim->mStamina.current, 190.0f, 0.01f);
    Tick(int(2.0f / kTick));
    EXPECT_NEAR(mVictim->mStamina.current, 190.0f, 0.01f);
    ExpectCountersAtZero();
}
