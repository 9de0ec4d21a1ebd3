/*
 * Tests three close-range strikes by the health they take and by the effects and bonuses they
 * leave on the victim. The fixture arms one creature and sets an enemy 1.5 away; a test teaches an
 * action with just the level keys it needs, uses it, and lets it play out before looking at the
 * victim. The timing rests on 30 ticks to the second, so tick counts are chosen against the
 * durations in the level text. Waiting for the locks of the previous use is part of using an
 * action, which lets a test strike several times in a row.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/attributeBonuses.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/stunEffect.h"

#include <string>

namespace
{
// Every stun is shrugged off.
class StunProof : public BonusModifier
{
public:
    StunProof() : BonusModifier("StunProof") {}
    void Apply(Creature*, AttributeBonuses* bonuses) override { bonuses->stunResistance += 1.0f; }
};

class SeekerStrikes : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mSeeker = AddCreature(Vector3(16, 0, -6), "Light");
        GiveWeapon(mSeeker, WEAPON_MELEE);
        mSeeker->SetRotation(3.1415927f);
        mSeeker->RecalculateAttributes();
        mEnemy = AddCreature(Vector3(16, 0, -7.5f), "Dark");
    }

    // The keys are pasted into a level that already has a cast and an execution of 0.1 seconds
    // each, no cooldown and a range of 3. They must therefore be whole attributes, and an empty
    // string leaves just the shared ones.
    Action* LearnAction(const char* name, const std::string& keys)
    {
        Learn(mSeeker, name,
              "<level castingTime=\"0.1\" executionTime=\"0.1\" cooldown=\"0\" range=\"3\" " + keys + "/>", 1);
        mSeeker->RecalculateAttributes();
        return mSeeker->GetAction(name);
    }

    // Waits out the lock of the previous use first.
    bool Use(Action* action, Creature* target)
    {
        // The wait ends after 30 ticks even if a lock is still up; the action is then tried all
        // the same and the caller sees the outcome in the result.
        for (int i = 0; i < 30 && (mSeeker->mActionLockTime > 0.0f || mSeeker->mAttackLockTime > 0.0f); ++i)
        {
            Tick();
        }
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = target;
        return mSeeker->UseAction(action, aim, -1);
    }

    // Counts every effect of that name, because stacked effects share one and a lookup by name
    // gives back a single effect. Letter case does not matter.
    int CountEffects(Creature* creature, const char* name)
    {
        int count = 0;
        for (Effect* effect : creature->mEffects)
        {
            count += String::TextEqualsNoCase(effect->GetName(), name) ? 1 : 0;
        }
        return count;
    }

    // Ticks until the Seeker plays nothing any more (at most two seconds).
    void PlayOut()
    {
        // The limit keeps an action that never ends from hanging the test. Reaching it is not
        // reported here, so the checks that follow have to notice.
        for (int i = 0; i < 60 && mSeeker->mPlayingActions.Size() > 0; ++i)
        {
            Tick();
        }
    }

    Creature* mSeeker = nullptr;
    Creature* mEnemy = nullptr;
};
} // namespace

TEST_F(SeekerStrikes, TwoArmorBreakersStackAndEachWearsOffOnItsOwn)
{
    Action* breaker = LearnAction("ArmorBreaker", R"(damageBonus="9" armorReductionDuration="1" )"
                                                  R"(armorReductionPercent="0.2")");
    ASSERT_NE(breaker, nullptr);
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(breaker, mEnemy));
    PlayOut();
    EXPECT_LT(mEnemy->mHealth.current, before);
    EXPECT_EQ(CountEffects(mEnemy, "ArmorBreak"), 1);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.armorPercent, -0.2f);

    // Ten ticks are a third of a second, so the second reduction starts while the first still
    // runs. After the next 20 ticks the first is past its one second and the second has had about
    // two thirds of it; another 20 take that one past its end as well.
    Tick(10);
    ASSERT_TRUE(Use(breaker, mEnemy));
    PlayOut();
    EXPECT_EQ(CountEffects(mEnemy, "ArmorBreak"), 2);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.armorPercent, -0.4f);

    // The first strike's reduction ends a second after it, the second's
    // later.
    Tick(20);
    EXPECT_EQ(CountEffects(mEnemy, "ArmorBreak"), 1);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.armorPercent, -0.2f);
    Tick(20);
    EXPECT_EQ(CountEffects(mEnemy, "ArmorBreak"), 0);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.armorPercent, 0.0f);
    ExpectCountersAtZero();
}

TEST_F(SeekerStrikes, KneecapBusterSlowsUntilItsTimeIsUp)
{
    Action* buster = LearnAction("KneecapBuster", R"(damageBonus="3" slowDuration="0.5" slowPercent="0.3")");
    ASSERT_NE(buster, nullptr);
    ASSERT_TRUE(Use(buster, mEnemy));
    PlayOut();
    ASSERT_EQ(CountEffects(mEnemy, "KneecapBuster"), 1);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, -0.3f);
    // The slow lasts half a second, which is 15 ticks, so 20 are enough to outlive it.
    Tick(20);
    EXPECT_EQ(CountEffects(mEnemy, "KneecapBuster"), 0);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, 0.0f);
}

TEST_F(SeekerStrikes, WithNoOwnKeysTheStrikesHitWithThePlainWeaponAndChangeNothingElse)
{
    for (const char* name : {"ArmorBreaker", "KneecapBuster"})
    {
        SCOPED_TRACE(name);
        Action* action = LearnAction(name, "");
        ASSERT_NE(action, nullptr);
        // Both strikes hit the same enemy, so its health is read again for each of them.
        const float before = mEnemy->mHealth.current;
        ASSERT_TRUE(Use(action, mEnemy));
        PlayOut();
        EXPECT_LT(mEnemy->mHealth.current, before);
        // The effect is still put on, with nothing to take away. The name is compared as a
        // std::string because comparing two character pointers would compare addresses, not text.
        EXPECT_EQ(CountEffects(mEnemy, name == std::string("ArmorBreaker") ? "ArmorBreak" : "KneecapBuster"), 1);
        EXPECT_FLOAT_EQ(mEnemy->mBonuses.armorPercent, 0.0f);
        EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, 0.0f);
    }
}

TEST_F(SeekerStrikes, ATargetThatGotAwayIsMissedAndKeepsNoEffect)
{
    struct Case
    {
        const char* name;
        const char* keys;
        const char* effect;
    };
    const Case cases[] = {
        {"ArmorBreaker", R"(armorReductionDuration="5" armorReductionPercent="0.2")", "ArmorBreak"},
        {"KneecapBuster", R"(slowDuration="5" slowPercent="0.2")", "KneecapBuster"},
        {"BrutalCombination", R"(shieldDamage="30" damageBonus="30" attackDelay="0.3")", "Stun"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Action* action = LearnAction(test.name, test.keys);
        ASSERT_NE(action, nullptr);
        // A fresh enemy for each case starts with full health and no effects, so nothing from an
        // earlier case can blur the checks.
        Creature* enemy = AddCreature(Vector3(20, 0, -7.5f), "Dark");
        enemy->SetPosition(Vector3(16, 0, -7.5f));
        ASSERT_TRUE(Use(action, enemy));
        // 3.5 from where it stood when the strike began: out of the blow.
        enemy->SetPosition(Vector3(16, 0, -11.0f));
        PlayOut();
        EXPECT_FLOAT_EQ(enemy->mHealth.current, enemy->mHealth.maximum);
        EXPECT_EQ(CountEffects(enemy, test.effect), 0);
        // Out of the way, so that the next case does not have this one standing beside its target.
        enemy->SetPosition(Vector3(28, 0, -28));
    }
}

TEST_F(SeekerStrikes, OnlyBrutalCombinationGoesWithoutAMeleeWeapon)
{
    Action* breaker = LearnAction("ArmorBreaker", "");
    Action* buster = LearnAction("KneecapBuster", "");
    Action* brutal = LearnAction("BrutalCombination", "");
    ASSERT_TRUE(breaker != nullptr && buster != nullptr && brutal != nullptr);
    struct Case
    {
        const char* hand;
        int type;
        bool melee;
    };
    const Case cases[] = {
        {"a sword", WEAPON_MELEE, true},
        {"a shield", WEAPON_SHIELD, true},
        {"a bow", WEAPON_RANGED, false},
        {"nothing", -1, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.hand);
        // The slot is emptied first because the last row gives no weapon, and the bow of the row
        // before would otherwise stay in the hand.
        mSeeker->mSlots[SLOT_WEAPON_RIGHT_0] = nullptr;
        if (test.type >= 0)
        {
            GiveWeapon(mSeeker, test.type);
        }
        EXPECT_EQ(breaker->CanUse(mSeeker), test.melee);
        EXPECT_EQ(buster->CanUse(mSeeker), test.melee);
        EXPECT_TRUE(brutal->CanUse(mSeeker));
    }
}

TEST_F(SeekerStrikes, BrutalCombinationStunsWithTheShieldThenStrikesWithTheWeapon)
{
    Action* brutal = LearnAction("BrutalCombination", R"(shieldDamage="30" damageBonus="30" attackDelay="0.3")");
    ASSERT_NE(brutal, nullptr);
    const float full = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(brutal, mEnemy));
    // Four ticks are about 0.13 seconds: past the cast of 0.1, so the shield has struck, but short
    // of the attack delay of 0.3, so the weapon has not. The health read next thus separates the
    // two blows.
    Tick(4);
    const float afterShield = mEnemy->mHealth.current;
    EXPECT_LT(afterShield, full);
    EXPECT_NE(mEnemy->GetEffect("Stun", nullptr), nullptr);
    PlayOut();
    EXPECT_LT(mEnemy->mHealth.current, afterShield);
    Tick(10);
    EXPECT_EQ(mEnemy->GetEffect("Stun", nullptr), nullptr);
    ExpectCountersAtZero();
}

TEST_F(SeekerStrikes, AStunProofVictimStillTakesTheWeaponBlowAndALongerStunIsKept)
{
    Action* brutal = LearnAction("BrutalCombination", R"(shieldDamage="30" damageBonus="30" attackDelay="0.3")");
    ASSERT_NE(brutal, nullptr);
    auto* proof = new StunProof();
    mEnemy->AddBonusModifier(proof);
    ASSERT_TRUE(Use(brutal, mEnemy));
    Tick(4);
    const float afterShield = mEnemy->mHealth.current;
    EXPECT_EQ(mEnemy->GetEffect("Stun", nullptr), nullptr);
    PlayOut();
    EXPECT_LT(mEnemy->mHealth.current, afterShield);
    mEnemy->RemoveBonusModifier(proof);
    // The test gives up its own reference last, once the victim has let go of the modifier and the
    // pointer is no longer needed.
    proof->Release();

    Creature* stunned = AddCreature(Vector3(17, 0, -7.5f), "Dark");
    auto* stun = new StunEffect(stunned, nullptr);
    // Three seconds outlast the wait for the locks, at most one second, together with the strike
    // itself, so the stun cannot simply have run out before it is looked up.
    stun->mDuration = 3.0f;
    stunned->AddEffect(stun);
    stun->Release();
    ASSERT_TRUE(Use(brutal, stunned));
    PlayOut();
    Effect* kept = stunned->GetEffect("Stun", nullptr);
    ASSERT_NE(kept, nullptr);
    // A shorter stun put in its place would show here as a smaller duration.
    EXPECT_GE(kept->mDuration, 3.0f);
}

TEST_F(SeekerStrikes, OneLongUpdateDeliversBothBlows)
{
    Action* brutal = LearnAction("BrutalCombination", R"(shieldDamage="30" damageBonus="6" attackDelay="0.3")");
    ASSERT_NE(brutal, nullptr);
    ASSERT_TRUE(Use(brutal, mEnemy));
    PlayOut();
    const float inTicks = mEnemy->mHealth.maximum - mEnemy->mHealth.current;

    Creature* other = AddCreature(Vector3(17, 0, -7.5f), "Dark");
    ASSERT_TRUE(Use(brutal, other));
    // One update of 0.6 seconds spans the cast of 0.1 and the attack delay of 0.3 at once. Both
    // blows must come out of it, with the same total as when the action was played tick by tick.
    mWorld.Update(0.6f);
    EXPECT_FLOAT_EQ(other->mHealth.maximum - other->mHealth.current, inTicks);
    EXPECT_EQ(mSeeker->mPlayingActions.Size(), 0u);
}
