/*
 * Puts timed effects on creatures and checks, tick by tick, the counters, bonuses, health and
 * messages they change, and that their end takes the change back. An effect is created, given its
 * fields, added to a creature and then released by the test, so that the creature alone keeps it
 * alive. Tick moves the time on in steps of 0.033 s, and its counts are chosen to land before or
 * after an expiry, so whoever changes a duration has to recount them. Tests usually close by
 * looking for leftovers, because an effect that takes back too little or too much shows it only
 * once it is gone.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/dazedEffect.h"
#include "skills/bleedEffect.h"
#include "skills/invulnerableEffect.h"
#include "skills/namedEffect.h"
#include "skills/secondaryPoisonEffect.h"
#include "skills/skillFactories.h"
#include "skills/skillRules.h"
#include "skills/slowedByEarthquakeEffect.h"
#include "skills/stunEffect.h"

#include <cmath>

namespace
{
// A cast that takes a while, so that it can be caught while casting.
class SlowCast : public Action
{
public:
    SlowCast() : Action("SlowCast")
    {
        mCastingTime = 2.0f;
        mTargetKind = TARGET_SELF;
    }
    Action* Clone() override
    {
        auto* clone = new SlowCast();
        CopyTo(*clone);
        return clone;
    }
    bool Start(Creature* executor, const ActionTarget& target) override { return StartBase(executor, target); }
    // Ignores the elapsed time and goes on until mEnded is set, which nothing in this class does.
    // A cast that disappears was therefore ended from outside and did not simply run out.
    bool Update(float) override { return !mEnded; }
};

class StatusEffects : public SkillHarness
{
protected:
    void SetUp() override
    {
        // The harness comes first, so that the victim is added to a finished one.
        SkillHarness::SetUp();
        mVictim = AddCreature(Vector3(10, 0, -10), "Dark");
    }

    // Adds the effect with a duration and hands the creature the only
    // reference.
    template <class T> T* Give(T* effect, float duration)
    {
        // The duration is set before AddEffect, so the effect starts with it. After Release the
        // returned pointer owns nothing: it may be used only while the creature still holds the
        // effect, and after an expiry tests look the effect up by name instead.
        effect->mDuration = duration;
        mVictim->AddEffect(effect);
        effect->Release();
        return effect;
    }

    // Adds up the five counters that a stun raises by one each: one stun gives 5, two side by side
    // would give 10.
    int StunCounters() const
    {
        return mVictim->mImmobilized + mVictim->mSilenced + mVictim->mExhausted + mVictim->mDisarmed +
               mVictim->mIncapacitated;
    }

    Creature* mVictim = nullptr;
};
} // namespace

// Renewing has to move the end of the stun that is there and not add another: the sum stays at 5,
// and one message goes out for the start and one for the end.
TEST_F(StatusEffects, AStunLengthenedByASecondGiverStaysOneStun)
{
    StunEffect* stun = Give(new StunEffect(mVictim, nullptr), 0.5f);
    EXPECT_EQ(StunCounters(), 5);
    EXPECT_EQ(MessagesOf(PACKET_ADD_EFFECT).size(), 1u);
    Tick(5);
    // The second giver finds the stun by name and lengthens it from now.
    EXPECT_EQ(RenewExistingEffect(mVictim, "Stun", nullptr, 1.0f), stun);
    EXPECT_EQ(StunCounters(), 5);
    // 0.165 s passed; the first stun would have ended at 0.5, the second ends
    // at 1.165.
    Tick(20);
    // 25 ticks make 0.825 s, past the first end but before the renewed one.
    EXPECT_EQ(mVictim->GetEffect("Stun", nullptr), stun);
    EXPECT_EQ(StunCounters(), 5);
    Tick(11);
    // 36 ticks make 1.188 s, just past 1.165 s.
    EXPECT_EQ(mVictim->GetEffect("Stun", nullptr), nullptr);
    EXPECT_EQ(MessagesOf(PACKET_REMOVE_EFFECT).size(), 1u);
    ExpectCountersAtZero();
}

// The cast is caught 0.033 s into its 2 s, and the stun must have ended it one tick later. It is
// looked up by name both times, so the first lookup proves that the second could have found it.
TEST_F(StatusEffects, AStunInterruptsWhatItsCreatureCasts)
{
    auto* cast = new SlowCast();
    cast->mExecutor = mVictim;
    mVictim->mOwnActions.Add(cast);
    ActionTarget self;
    self.mKind = TARGET_SELF;
    self.mCreature = mVictim;
    ASSERT_TRUE(mVictim->UseAction(cast, self, -1));
    Tick();
    ASSERT_TRUE(mVictim->HasPlayingAction("SlowCast"));
    Give(new StunEffect(mVictim, nullptr), 0.5f);
    Tick();
    EXPECT_FALSE(mVictim->HasPlayingAction("SlowCast"));
    // 21 ticks since the stun began make 0.693 s, which outlasts its 0.5 s.
    Tick(20);
    ExpectCountersAtZero();
}

// With 30 s on the stun, one tick cannot use up its time, so only the death can have removed it.
TEST_F(StatusEffects, AStunEndsWithItsCreaturesDeathInTheSameUpdate)
{
    Give(new StunEffect(mVictim, nullptr), 30.0f);
    EXPECT_EQ(mVictim->mIncapacitated, 1);
    mVictim->Die();
    Tick();
    EXPECT_EQ(mVictim->GetEffect("Stun", nullptr), nullptr);
    ExpectCountersAtZero();
}

// Removal by hand must not be followed by a second lowering when the effects are next updated. The
// two further ticks give such a repeat the time to happen; it would push the counters below zero.
TEST_F(StatusEffects, ADispelledStunLowersItsCountersOnce)
{
    StunEffect* stun = Give(new StunEffect(mVictim, nullptr), 30.0f);
    Tick();
    mVictim->RemoveEffect(stun);
    Tick(2);
    ExpectCountersAtZero();
}

// The damage doubles once the creature has moved far enough since the bleeding began: 30 * 0.033 =
// 0.99 standing, 1.98 moving. Standing still, the bleeding takes the health down to 0 but leaves
// the creature alive; moving, the same 0.5 health is lost with death. A step of 0.05 still counts
// as standing.
TEST_F(StatusEffects, BleedingHurtsTwiceAsMuchAndCanKillOnlyWhileMoving)
{
    struct Case
    {
        const char* what;
        float step;
        float health;
        float expectedHealth;
        bool dies;
    };
    const Case cases[] = {
        // 30 per second for one tick of 0.033 s.
        {"standing", 0.0f, 500.0f, 500.0f - 0.99f, false},
        {"moving", 0.5f, 500.0f, 500.0f - 1.98f, false},
        {"standing on its last health", 0.0f, 0.5f, 0.0f, false},
        {"moving on its last health", 0.5f, 0.5f, 0.0f, true},
        {"shuffling less than a tenth", 0.05f, 500.0f, 500.0f - 0.99f, false},
    };
    float x = 2.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets its own creature, 3 apart, so that no earlier bleeding or death weighs on
        // the next. Give is no help here, as it only serves mVictim.
        Creature* bleeder = AddCreature(Vector3(x, 0, -4), "Dark");
        x += 3.0f;
        bleeder->mHealth.current = c.health;
        auto* bleed = new BleedEffect(bleeder, nullptr);
        bleed->mDamagePerSecond = 30.0f;
        bleed->mDuration = 5.0f;
        bleeder->AddEffect(bleed);
        bleed->Release();
        EXPECT_EQ(bleeder->mBleeding, 1);
        // The step is made after the effect is added and before the tick, so it is the movement
        // which that tick judges.
        bleeder->SetPosition(bleeder->mPosition + Vector3(c.step, 0, 0));
        Tick();
        EXPECT_NEAR(bleeder->mHealth.current, c.expectedHealth, 1e-3f);
        EXPECT_EQ(bleeder->mState == STATE_DEAD, c.dies);
    }
    // 200 ticks make 6.6 s, longer than the 5 s of every bleeding.
    Tick(200);
    ExpectCountersAtZero();
}

// The modifier that listens for actions exists only when there is damage to deal per action. With
// 0 nothing is registered and a started action costs no health; with 12 it costs exactly 12.
TEST_F(StatusEffects, BleedingCutsAtEveryActionOnlyWithADamagePerAction)
{
    for (const float perAction : {0.0f, 12.0f})
    {
        SCOPED_TRACE(perAction);
        auto* bleed = new BleedEffect(mVictim, nullptr);
        bleed->mDamagePerAction = perAction;
        Give(bleed, 0.2f);
        Tick();
        EXPECT_EQ(bleed->mModifier != nullptr, perAction != 0.0f);
        EXPECT_EQ(mVictim->mActionModifiers.Size(), perAction != 0.0f ? 1u : 0u);
        // Read after the tick and directly before the notification, so that damage over time
        // cannot mix into the difference.
        const float before = mVictim->mHealth.current;
        mVictim->NotifyActionModifiers(MODIFIER_ACTION_STARTED, nullptr, nullptr);
        EXPECT_NEAR(before - mVictim->mHealth.current, perAction, 1e-3f);
        // 11 ticks make 0.363 s against 0.2 s, so the first bleeding is gone before the loop adds
        // the second.
        Tick(10);
        EXPECT_EQ(mVictim->GetEffect("Bleed", nullptr), nullptr);
        EXPECT_EQ(mVictim->mActionModifiers.Size(), 0u);
    }
    ExpectCountersAtZero();
}

TEST_F(StatusEffects, AWeakerShorterDazeKeepsTheStrongerSlowAndTheLaterEnd)
{
    auto* daze = new DazedEffect(mVictim, nullptr);
    daze->Extend(0.4f, 0.3f, 2.0f);
    // Extend has already set the duration; passing it back in keeps Give from overwriting it with
    // another.
    Give(daze, daze->mDuration);
    Tick();
    EXPECT_FLOAT_EQ(mVictim->mBonuses.movementSpeedPercent, -0.4f);
    struct Case
    {
        float movement, attack, duration;
        float expectedMovement, expectedAttack, expectedDuration;
    };
    for (const Case& c : {Case{0.1f, 0.1f, 1.0f, 0.4f, 0.3f, 2.0f}, Case{0.2f, 0.5f, 3.0f, 0.4f, 0.5f, 3.0f}})
    {
        daze->Extend(c.movement, c.attack, c.duration);
        EXPECT_FLOAT_EQ(daze->mMovementSlow, c.expectedMovement);
        EXPECT_FLOAT_EQ(daze->mAttackSlow, c.expectedAttack);
        EXPECT_FLOAT_EQ(daze->mDuration, c.expectedDuration);
        // No tick lies between Extend and these checks, so the creature's bonuses must follow at
        // once.
        EXPECT_FLOAT_EQ(mVictim->mBonuses.movementSpeedPercent, -c.expectedMovement);
        EXPECT_FLOAT_EQ(mVictim->mBonuses.attackSpeedPercent, -c.expectedAttack);
    }
    // With the tick above this makes 3.333 s, past the longest duration of 3.0 s.
    Tick(100);
    EXPECT_EQ(mVictim->GetEffect("Dazed", nullptr), nullptr);
    EXPECT_FLOAT_EQ(mVictim->mBonuses.movementSpeedPercent, 0.0f);
    ExpectCountersAtZero();
}

// The slow falls evenly from the centre value to the edge value and stays there beyond the radius:
// at 4 of 8 it is 0.2 + (0.6 - 0.2) * 0.5 = 0.4. An Earthquake effect on the walker replaces this
// by half the edge value, 0.1, at whatever distance. A radius of 0 gives the edge value, even at
// the centre.
TEST_F(StatusEffects, TheQuakeSlowsByDistanceAndByHalfItsEdgeSlowWithAnEarthquake)
{
    struct Case
    {
        const char* what;
        float distance;
        float radius;
        bool earthquake;
        float slow;
    };
    const Case cases[] = {
        {"at the centre", 0.0f, 8.0f, false, 0.6f},
        {"half way", 4.0f, 8.0f, false, 0.4f},
        {"at the edge", 8.0f, 8.0f, false, 0.2f},
        {"beyond the edge", 12.0f, 8.0f, false, 0.2f},
        {"at the centre with an earthquake", 0.0f, 8.0f, true, 0.1f},
        {"beyond the edge with an earthquake", 12.0f, 8.0f, true, 0.1f},
        {"a quake without a radius", 0.0f, 0.0f, false, 0.2f},
    };
    Creature* quake = AddCreature(Vector3(16, 0, -16), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* walker = AddCreature(Vector3(16 + c.distance, 0, -16), "Dark");
        if (c.earthquake)
        {
            // The marker only has to be present under this name, and it is added before the slow
            // is.
            auto* marker = new NamedEffect("Earthquake", walker, true);
            walker->AddEffect(marker);
            marker->Release();
        }
        auto* slowed = new SlowedByEarthquakeEffect(walker, nullptr);
        slowed->mQuake = quake;
        slowed->mRadius = c.radius;
        slowed->mCentreSlow = 0.6f;
        slowed->mEdgeSlow = 0.2f;
        slowed->mDuration = 1.0f;
        walker->AddEffect(slowed);
        slowed->Release();
        Tick();
        EXPECT_NEAR(walker->mBonuses.movementSpeedPercent, -c.slow, 1e-5f);
        Tick(40);
        EXPECT_EQ(walker->GetEffect("SlowedByEarthquake", nullptr), nullptr);
        EXPECT_FLOAT_EQ(walker->mBonuses.movementSpeedPercent, 0.0f);
    }
}

// An amount that was never set must leave no trace, neither a sensitivity nor a registered
// modifier. A set amount goes to all six sensitivities alike.
TEST_F(StatusEffects, SecondaryPoisonWeakensOnlyWithAnAmountItsGiverSet)
{
    // Rebuilt by name (as from a message) it has no amount.
    Effect* byName = CreateEffect("SecondaryPoison", mVictim);
    ASSERT_NE(byName, nullptr);
    byName->mDuration = 0.5f;
    mVictim->AddEffect(byName);
    byName->Release();
    Tick(3);
    EXPECT_FLOAT_EQ(mVictim->mBonuses.poisonSensitivity, 0.0f);
    EXPECT_EQ(mVictim->mBonusModifiers.Size(), 0u);
    // 23 ticks make 0.759 s, so the effect without an amount has run out and the next readings
    // belong to the second one alone.
    Tick(20);

    auto* poison = new SecondaryPoisonEffect(mVictim, nullptr);
    poison->mAmount = 0.25f;
    Give(poison, 0.5f);
    Tick();
    for (float sensitivity : {mVictim->mBonuses.poisonSensitivity, mVictim->mBonuses.coldSensitivity,
                              mVictim->mBonuses.fireSensitivity, mVictim->mBonuses.magicSensitivity,
                              mVictim->mBonuses.lightningSensitivity, mVictim->mBonuses.physicalSensitivity})
    {
        EXPECT_FLOAT_EQ(sensitivity, 0.25f);
    }
    Tick(20);
    EXPECT_FLOAT_EQ(mVictim->mBonuses.physicalSensitivity, 0.0f);
    EXPECT_EQ(mVictim->mBonusModifiers.Size(), 0u);
}

// The same blow is dealt during and after the effect. That it hurts the second time shows that the
// effect, and not the blow itself, kept the health at 500.
TEST_F(StatusEffects, NothingHurtsTheInvulnerableUntilTheEffectEnds)
{
    Give(new InvulnerableEffect(mVictim, nullptr), 0.2f);
    Damage blow;
    blow.mPhysical = Vector3(10, 10, 10);
    blow.mKind = DAMAGE_DIRECT;
    mVictim->TakeDamage(blow, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(mVictim->mHealth.current, 500.0f);
    // 10 ticks make 0.33 s, past the 0.2 s of the effect.
    Tick(10);
    ExpectCountersAtZero();
    mVictim->TakeDamage(blow, nullptr, nullptr, nullptr);
    EXPECT_LT(mVictim->mHealth.current, 500.0f);
}
