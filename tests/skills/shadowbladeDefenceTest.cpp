/*
 * Tests the two defensive skills, the counter stance and the veil, by learning them from small XML
 * levels and letting blows land on a blade that stands two units from its attacker. Counter tests
 * raise the stance first, set targets where a counter strike is wanted, then deliver a blow and
 * compare health, position and facing. Veil tests cast onto a point, tick until the effect has
 * reached the attacker, and read its speed or the hit factor of its blows. Skills act over ticks,
 * so most checks on an ended stance or effect come after some ticking.
 */
#include "support/skillHarness.h"

#include "creatures/actionModifier.h"
#include "creatures/attack.h"
#include "creatures/effect.h"
#include "util/math/vector3.h"

#include <cmath>
#include <string>

namespace
{
constexpr float kPi = 3.1415927f;

// A blow of a chosen reach that lands at once through the usual delivery.
class TestBlow : public Attack
{
public:
    // The reach decides how a blow is treated: the tests use 2 for melee and 6 or 10 for ranged.
    explicit TestBlow(float reach) : Attack("Attack") { mRange = reach; }
    // The reach as it is, whatever the executor holds.
    float GetRange() override { return mRange; }
};

// Puts the blade and its attacker on opposite sides, 2 apart along z, and gives the blade the
// melee weapon that the counter needs. The helpers work on these two creatures, so a test that
// moves them must do so before it calls Blow.
class ShadowbladeDefence : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mBlade = AddCreature(Vector3(16, 0, -16), "Light");
        GiveWeapon(mBlade, WEAPON_MELEE);
        mBlade->SetRotation(kPi);
        mBlade->RecalculateAttributes();
        mAttacker = AddCreature(Vector3(16, 0, -18), "Dark");
    }

    // Returns the action that this call added, found at the old end of the list. That is how a
    // skill learned twice at different levels yields two separate actions. Unless exactly one
    // action was added the result is null, which the callers assert on, since the ASSERT macros
    // can't be used in a function that returns a value.
    Action* LearnAction(const char* skill, const std::string& level)
    {
        const unsigned before = mBlade->mSkillActions.Size();
        Learn(mBlade, skill, level, 1);
        mBlade->RecalculateAttributes();
        return mBlade->mSkillActions.Size() == before + 1 ? mBlade->mSkillActions[before] : nullptr;
    }

    // Clears the cooldown and the action lock so that an earlier use can't refuse this one, then
    // ticks past the 0.1 second cast so the stance is up when the caller delivers a blow.
    void Raise(Action* counter)
    {
        counter->mRemainingCooldown = 0.0f;
        mBlade->mActionLockTime = 0.0f;
        ActionTarget self;
        self.mKind = TARGET_SELF;
        self.mCreature = mBlade;
        ASSERT_TRUE(mBlade->UseAction(counter, self, -1));
        Tick(5);
    }

    // A blow of 30 from the attacker; the health the blade lost.
    float Blow(float reach)
    {
        // The smart pointer holds its own reference and Release drops the creating one, so the
        // blow is freed at the end of the scope.
        SmartPointer<TestBlow> blow(new TestBlow(reach));
        blow->Release();
        // The blow is never started as an action, so its executor, damage and hit factor are
        // filled in by hand before delivery.
        blow->mExecutor = mAttacker;
        blow->mDamage.ClearAmounts();
        blow->mDamage.mPhysical = Vector3(10, 10, 10);
        blow->mHitFactor = 1.0f;
        const float before = mBlade->mHealth.current;
        DeliverAttack(blow.Get(), mBlade);
        return before - mBlade->mHealth.current;
    }

    Creature* mBlade = nullptr;
    Creature* mAttacker = nullptr;
};

// Builds a level whose fixed values the tests rely on: 45 damage for the counter strike and 3
// seconds of stance. The reduction and the angle are text, so they reach the skill through the
// same parsing as shipped levels.
std::string CounterLevel(const char* reduction, const char* moveAngle)
{
    return std::string(R"(<level castingTime="0.1" cooldown="4" damage="45" duration="3")") +
           " percentDamageReduction=\"" + reduction + "\" moveAngle=\"" + moveAngle + "\"/>";
}
} // namespace

// Runs the full counter once per reduction. Of a blow of 30, a reduction of 0.5 leaves 15 and a
// reduction of 1 leaves nothing. Without the limit at 1, a reduction of 1.5 would give 30 x (1 -
// 1.5) = -15 and heal the blade.
TEST_F(ShadowbladeDefence, ACounterTakesTheShareLeftAndStepsBehindTheAttacker)
{
    struct Case
    {
        const char* reduction;
        float taken;
    };
    // Reductions above 1 count as 1.
    const Case cases[] = {{"0.5", 15.0f}, {"1", 0.0f}, {"1.5", 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reduction);
        // The previous round left the blade behind the attacker and the attacker hurt, so places
        // and health are set back before each measurement.
        mBlade->SetPosition(Vector3(16, 0, -16));
        mBlade->mHealth.current = mBlade->mHealth.maximum;
        mAttacker->mHealth.current = mAttacker->mHealth.maximum;
        Action* counter = LearnAction("CounterBlow", CounterLevel(c.reduction, "0"));
        ASSERT_NE(counter, nullptr);
        Raise(counter);
        ASSERT_EQ(mBlade->mActionModifiers.Size(), 1u);
        // The strike back needs the blade to be aiming at the creature that hits it. The
        // attacker's own target is set so that its loss can be seen, and must be set again every
        // round because the counter clears it.
        mBlade->SetTarget(mAttacker, true);
        mAttacker->SetTarget(mBlade, true);
        EXPECT_NEAR(Blow(2.0f), c.taken, 0.01f);
        // With no angle to turn, straight behind at contact distance, facing
        // the attacker, which took the counter and lost its target.
        EXPECT_NEAR(mBlade->mPosition.x, 16.0f, 0.01f);
        // The attacker stands at z = -18 and the blade came from -16, so behind it at a contact
        // distance of 1 is -19. From there the attacker lies towards +z, hence the direction of 1.
        EXPECT_NEAR(mBlade->mPosition.z, -19.0f, 0.01f);
        EXPECT_NEAR(mBlade->GetDirection().z, 1.0f, 0.01f);
        EXPECT_NEAR(mAttacker->mHealth.maximum - mAttacker->mHealth.current, 45.0f, 0.01f);
        EXPECT_EQ(mAttacker->mTarget.Get(), nullptr);
        EXPECT_EQ(mBlade->mTarget.Get(), mAttacker);
        // One counter per stance.
        Tick(2);
        EXPECT_FALSE(mBlade->HasPlayingAction("CounterBlow"));
        EXPECT_EQ(mBlade->mActionModifiers.Size(), 0u);
        mAttacker->SetPosition(Vector3(16, 0, -18));
    }
}

// A client's copy of the stance plays on until it is ended, then stops: a
// world that goes away with the Shadowblade in it ends her actions and
// expects them to stop.
TEST_F(ShadowbladeDefence, AClientsCopyOfTheStanceStopsOnceEnded)
{
    Action* counter = LearnAction("CounterBlow", CounterLevel("0.5", "0"));
    ASSERT_NE(counter, nullptr);
    Raise(counter);
    Action* playing = mBlade->GetPlayingAction("CounterBlow", -1);
    ASSERT_NE(playing, nullptr);
    // The same clone as the client's world holds it.
    mWorld.mMode = World::kClient;
    EXPECT_TRUE(playing->Update(0.1f));
    playing->End(END_REMOVED);
    // A step of no time can't use up the duration, so a false result here comes from the end
    // alone.
    EXPECT_FALSE(playing->Update(0.0f)) << "the client's stance outlives its end";
    mWorld.mMode = World::kServer;
}

// Covers the two cases in which no strike back follows. A ranged blow leaves the stance up for the
// next one, while a melee blow from a creature the blade isn't aiming at uses it up for the
// reduction alone.
TEST_F(ShadowbladeDefence, ACounterIgnoresRangedBlowsAndOnlyReducesWhenItFacesAnother)
{
    Action* counter = LearnAction("CounterBlow", CounterLevel("0.5", "90"));
    ASSERT_NE(counter, nullptr);
    Raise(counter);
    // A ranged blow lands in full and the stance stays.
    EXPECT_NEAR(Blow(6.0f), 30.0f, 0.01f);
    Tick();
    EXPECT_TRUE(mBlade->HasPlayingAction("CounterBlow"));
    // Aimed at someone else: the share is reduced, nothing more, and the
    // stance is spent.
    Creature* other = AddCreature(Vector3(10, 0, -10), "Dark");
    mBlade->SetTarget(other, true);
    const Vector3 stood = mBlade->mPosition;
    EXPECT_NEAR(Blow(2.0f), 15.0f, 0.01f);
    EXPECT_EQ(mBlade->mPosition.x, stood.x);
    EXPECT_EQ(mBlade->mPosition.z, stood.z);
    // Full health shows that the 45 damage of the counter was not dealt.
    EXPECT_EQ(mAttacker->mHealth.current, mAttacker->mHealth.maximum);
    Tick(2);
    EXPECT_FALSE(mBlade->HasPlayingAction("CounterBlow"));
}

TEST_F(ShadowbladeDefence, WithNoWalkablePlaceBehindTheBladeStaysButStillTurnsAndStrikes)
{
    // The attacker at the edge of the ground: every point behind it is off.
    mAttacker->SetPosition(Vector3(16, 0, -31.9f));
    mBlade->SetPosition(Vector3(16, 0, -30.0f));
    Action* counter = LearnAction("CounterBlow", CounterLevel("0.5", "20"));
    ASSERT_NE(counter, nullptr);
    Raise(counter);
    mBlade->SetTarget(mAttacker, true);
    Blow(2.0f);
    EXPECT_NEAR(mBlade->mPosition.z, -30.0f, 0.01f);
    // Having stayed at z = -30, the blade has the attacker on its lower z side, so facing it means
    // -1, the opposite of a counter that did step behind.
    EXPECT_NEAR(mBlade->GetDirection().z, -1.0f, 0.01f);
    EXPECT_NEAR(mAttacker->mHealth.maximum - mAttacker->mHealth.current, 45.0f, 0.01f);
}

TEST_F(ShadowbladeDefence, ACounterStanceNeedsAMeleeWeaponAndIsNotRaisedTwice)
{
    Action* counter = LearnAction("CounterBlow", CounterLevel("0.5", "0"));
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->CanUse(mBlade));
    Raise(counter);
    // With the cooldown cleared, the refusal can only come from the stance that is already up. The
    // same reset further down leaves the missing weapon as the reason.
    counter->mRemainingCooldown = 0.0f;
    EXPECT_FALSE(counter->CanUse(mBlade));
    // Unanswered, it ends by its duration and its modifier goes with it.
    Tick(int(3.5f / kTick));
    EXPECT_FALSE(mBlade->HasPlayingAction("CounterBlow"));
    EXPECT_EQ(mBlade->mActionModifiers.Size(), 0u);
    counter->mRemainingCooldown = 0.0f;
    mBlade->mSlots[SLOT_WEAPON_RIGHT_0] = nullptr;
    EXPECT_FALSE(counter->CanUse(mBlade));
}

// Casts a weak and a strong veil on the same point and follows the attacker in and out of them.
// The ally and the static creature stand 1 from the centre, well inside the radius of 4, so it's
// their side and their being static that spare them, not distance.
TEST_F(ShadowbladeDefence, TheVeilSlowsEnemiesInsideLingersAndKeepsTheStrongestOfTwo)
{
    auto veilLevel = [](const char* slow, const char* miss)
    {
        return std::string(R"(<level castingTime="0.1" cooldown="1" range="20" veilRadius="4" veilDuration="2")") +
               " veilLingerDuration=\"1\" veilSlowPercentage=\"" + slow + "\" veilMissChance=\"" + miss + "\"/>";
    };
    Action* weak = LearnAction("VeilOfDarkness", veilLevel("0.2", "0.3"));
    Action* strong = LearnAction("VeilOfDarkness", veilLevel("0.5", "0.6"));
    ASSERT_TRUE(weak != nullptr && strong != nullptr);
    Creature* ally = AddCreature(Vector3(16, 0, -21), "Light");
    Creature* statue = AddCreature(Vector3(17, 0, -20), "Dark");
    statue->mStatic = true;
    const float speed = mAttacker->GetMovementSpeed();
    ActionTarget point;
    point.mKind = TARGET_AREA;
    point.mPosition = Vector3(16, 0, -20);
    ASSERT_TRUE(mBlade->UseAction(weak, point, -1));
    // The first cast locks the blade's actions, so the lock is lifted to lay the second veil while
    // the first still stands.
    mBlade->mActionLockTime = 0.0f;
    ASSERT_TRUE(mBlade->UseAction(strong, point, -1));
    Tick(15);
    Effect* effect = mAttacker->GetEffect("VeilOfDarkness", nullptr);
    ASSERT_NE(effect, nullptr);
    int veils = 0;
    for (Effect* e : mAttacker->mEffects)
    {
        veils += String::TextEquals(e->GetName(), "VeilOfDarkness") ? 1 : 0;
    }
    EXPECT_EQ(veils, 1);
    // The strongest slow alone counts, giving half speed. Both together would leave 0.3 of it if
    // added, or 0.8 x 0.5 = 0.4 if multiplied.
    EXPECT_NEAR(mAttacker->GetMovementSpeed(), speed * 0.5f, 0.01f);
    EXPECT_EQ(ally->GetEffect("VeilOfDarkness", nullptr), nullptr);
    EXPECT_EQ(statue->GetEffect("VeilOfDarkness", nullptr), nullptr);
    // Out of the darkness it lingers for about a second, then the speed
    // comes back.
    mAttacker->SetPosition(Vector3(5, 0, -5));
    // Half a second is inside the linger of 1 second and the further second below is past it, so
    // the two checks bracket the moment the effect ends.
    Tick(int(0.5f / kTick));
    EXPECT_NE(mAttacker->GetEffect("VeilOfDarkness", nullptr), nullptr);
    Tick(int(1.0f / kTick));
    EXPECT_EQ(mAttacker->GetEffect("VeilOfDarkness", nullptr), nullptr);
    EXPECT_NEAR(mAttacker->GetMovementSpeed(), speed, 0.01f);
    EXPECT_EQ(mAttacker->mActionModifiers.Size(), 0u);
    // Time for both veils on the ground to run out as well, so the counters are read with nothing
    // left in play.
    Tick(int(2.0f / kTick));
    ExpectCountersAtZero();
}

// Sends blows through the attacker's modifiers without delivering them, so the test reads the miss
// decision itself: a hit factor put to 0. No tick runs inside the loop, so the veil can't expire
// between samples.
TEST_F(ShadowbladeDefence, InTheDarknessMeleeBlowsMissAboutAsOftenAsItsChance)
{
    Action* veil = LearnAction("VeilOfDarkness", R"(<level castingTime="0.1" cooldown="1" range="20" veilRadius="4")"
                                                 R"( veilDuration="5" veilLingerDuration="1" veilMissChance="0.5"/>)");
    ASSERT_NE(veil, nullptr);
    ActionTarget point;
    point.mKind = TARGET_AREA;
    point.mPosition = mAttacker->mPosition;
    ASSERT_TRUE(mBlade->UseAction(veil, point, -1));
    Tick(15);
    ASSERT_NE(mAttacker->GetEffect("VeilOfDarkness", nullptr), nullptr);
    int misses = 0;
    for (int i = 0; i < 200; ++i)
    {
        SmartPointer<TestBlow> blow(new TestBlow(2.0f));
        blow->Release();
        blow->mExecutor = mAttacker;
        blow->mHitFactor = 1.0f;
        mAttacker->NotifyActionModifiers(MODIFIER_ATTACK_HIT, blow.Get(), nullptr);
        misses += blow->mHitFactor == 0.0f ? 1 : 0;
        // Ranged blows never miss in the dark.
        SmartPointer<TestBlow> shot(new TestBlow(10.0f));
        shot->Release();
        shot->mExecutor = mAttacker;
        shot->mHitFactor = 1.0f;
        mAttacker->NotifyActionModifiers(MODIFIER_ATTACK_HIT, shot.Get(), nullptr);
        EXPECT_EQ(shot->mHitFactor, 1.0f);
    }
    // At a chance of 0.5, 200 blows give about 100 misses with a standard deviation near 7. The
    // limits lie more than four deviations out, so chance alone very seldom fails the test.
    EXPECT_GT(misses, 70);
    EXPECT_LT(misses, 130);
}
