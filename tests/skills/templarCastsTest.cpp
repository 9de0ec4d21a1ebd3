/*
 * Checks the Templar's supporting casts: Cure, Divine Shield, Heal and Revive. The fixture sets up
 * a Templar and an ally 3 apart on the same team; a test learns a skill from an inline level,
 * casts it on one of them and ticks the world until the effect can be read from the target.
 * Several tests then cast again or change the effect by hand, to see which values a second cast
 * keeps. Others change the target in mid-cast and follow what happens to mana and cooldown.
 */
#include "support/skillHarness.h"

#include "creatures/damage.h"
#include "skills/namedEffect.h"
#include "skills/templar/cure.h"
#include "skills/templar/divineShield.h"
#include "skills/templar/heal.h"
#include "skills/templar/revive.h"

#include <string>

namespace
{
class TemplarCasts : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mTemplar = AddCreature(Vector3(16, 0, -6), "Light");
        mAlly = AddCreature(Vector3(16, 0, -9), "Light");
    }

    // S must be the skill class that belongs to the name, since the static_cast is not checked at
    // run time. Returns null if learning failed.
    template <class S> Action* LearnCast(const char* name, const std::string& level)
    {
        auto* skill = static_cast<S*>(Learn(mTemplar, name, level, 1));
        // The prototypes count their cooldowns down once they are listed.
        mTemplar->RecalculateAttributes();
        return skill != nullptr ? skill->mAction : nullptr;
    }

    bool Cast(Action* action, Creature* target)
    {
        ActionTarget aim;
        // The target kind follows from the creature, so the same helper covers casts on oneself
        // and on an ally.
        aim.mKind = target == mTemplar ? TARGET_SELF : TARGET_FRIEND;
        aim.mCreature = target;
        return mTemplar->UseAction(action, aim, -1);
    }

    void Give(Creature* creature, const char* name)
    {
        auto* effect = new NamedEffect(name, creature, true);
        creature->AddEffect(effect);
        // The creature holds its own reference from here on.
        effect->Release();
    }

    int Count(Creature* creature, const char* name)
    {
        int count = 0;
        for (Effect* effect : creature->mEffects)
        {
            // A finished effect can stay in the list until a later tick removes it, so it is left
            // out of the count.
            count += String::TextEqualsNoCase(effect->GetName(), name) && !effect->mFinished ? 1 : 0;
        }
        return count;
    }

    Creature* mTemplar = nullptr;
    Creature* mAlly = nullptr;
};

// The count is the number of effects to cure on an ally; the immunity lasts 2 s.
std::string CureLevel(int count)
{
    return R"(<level castingTime="0" cooldown="5" range="10" numberOfEffectsToCure=")" + std::to_string(count) +
           R"(" immunityDuration="2"/>)";
}
} // namespace

TEST_F(TemplarCasts, CureEndsTheFirstCurableEffectsAndTurnsTheRestIntoImmunity)
{
    struct Case
    {
        const char* what;
        bool self;
        int count;
        int bleeds, poisons, dazes;
        bool immune;
    };
    // Each creature starts with a "Bleed", two "Poison" and a "Dazed".
    const Case cases[] = {
        {"two on an ally", false, 2, 0, 1, 1, false},
        // The immunity it leaves ends the second poison at once.
        {"five on an ally", false, 5, 0, 0, 0, true},
        {"three on oneself is one", true, 3, 0, 2, 1, false},
        {"none on oneself is still one", true, 0, 0, 2, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* templar = AddCreature(Vector3(6, 0, -20), "Light");
        Creature* ally = AddCreature(Vector3(6, 0, -22), "Light");
        Creature* target = c.self ? templar : ally;
        for (const char* name : {"Bleed", "Poison", "Poison", "Dazed"})
        {
            Give(target, name);
        }
        auto* skill = static_cast<Cure*>(Learn(templar, "Cure", CureLevel(c.count), 1));
        ActionTarget aim;
        aim.mKind = c.self ? TARGET_SELF : TARGET_FRIEND;
        aim.mCreature = target;
        ASSERT_TRUE(templar->UseAction(skill->mAction, aim, -1));
        Tick();
        EXPECT_EQ(Count(target, "Bleed"), c.bleeds);
        EXPECT_EQ(Count(target, "Poison"), c.poisons);
        EXPECT_EQ(Count(target, "Dazed"), c.dazes);
        // The effect named "Cure" is the immunity itself, present only when cures were left over.
        EXPECT_EQ(target->GetEffect("Cure", nullptr) != nullptr, c.immune);
        templar->mState = STATE_DEAD;
        ally->mState = STATE_DEAD;
        // Lets the action and any immunity run out before the next pair appears on the same spot.
        Tick(80);
    }
}

TEST_F(TemplarCasts, DuringTheImmunityANewPoisonEndsAtOnce)
{
    // The ally has nothing to cure, so all three cures are left over. They still give one immunity
    // of 2 s.
    Action* cure = LearnCast<Cure>("Cure", CureLevel(3));
    ASSERT_TRUE(Cast(cure, mAlly));
    Tick();
    ASSERT_NE(mAlly->GetEffect("Cure", nullptr), nullptr);
    Give(mAlly, "Poison");
    Tick();
    EXPECT_EQ(Count(mAlly, "Poison"), 0);
    // Two seconds later the immunity is over and a poison stays.
    Tick(62);
    EXPECT_EQ(mAlly->GetEffect("Cure", nullptr), nullptr);
    Give(mAlly, "Poison");
    Tick();
    EXPECT_EQ(Count(mAlly, "Poison"), 1);
}

namespace
{
const char* const kShieldLevel = R"(<level castingTime="0" cooldown="1" range="10" health="100" duration="5"/>)";

// Deals the damage directly, with no action behind it, so the result can be read without a tick.
void Hit(Creature* victim, Creature* attacker, float amount)
{
    Damage damage = MakeWeaponDamage(amount);
    damage.mKind = DAMAGE_DIRECT;
    victim->TakeDamage(damage, attacker, nullptr, nullptr);
}
} // namespace

// The pool starts at 100. The first hit of 30 is absorbed whole and leaves 70; the second of 100
// uses up those 70 and passes 30 on, so health falls from 500 to 470. The empty shield goes in the
// next tick and takes its modifier along.
TEST_F(TemplarCasts, TheShieldTakesWhatItsPoolHoldsAndLetsTheRestThrough)
{
    Creature* enemy = AddCreature(Vector3(20, 0, -9), "Dark");
    Action* shield = LearnCast<DivineShield>("DivineShield", kShieldLevel);
    ASSERT_TRUE(Cast(shield, mAlly));
    Tick();
    auto* effect = static_cast<DivineShieldEffect*>(mAlly->GetEffect("DivineShield", nullptr));
    ASSERT_NE(effect, nullptr);
    Hit(mAlly, enemy, 30.0f);
    EXPECT_FLOAT_EQ(mAlly->mHealth.current, 500.0f);
    EXPECT_FLOAT_EQ(effect->mModifier->mPool, 70.0f);
    Hit(mAlly, enemy, 100.0f);
    EXPECT_FLOAT_EQ(mAlly->mHealth.current, 470.0f);
    Tick();
    EXPECT_EQ(mAlly->GetEffect("DivineShield", nullptr), nullptr);
    EXPECT_EQ(mAlly->mActionModifiers.Size(), 0u);
}

TEST_F(TemplarCasts, ALargerShieldAndALaterEndAreKept)
{
    Action* shield = LearnCast<DivineShield>("DivineShield", kShieldLevel);
    ASSERT_TRUE(Cast(shield, mAlly));
    Tick();
    auto* effect = static_cast<DivineShieldEffect*>(mAlly->GetEffect("DivineShield", nullptr));
    ASSERT_NE(effect, nullptr);
    // Pool and duration are raised far above what the level gives, so a second cast that overwrote
    // either would show at once.
    effect->mModifier->mPool = 500.0f;
    effect->mDuration = 50.0f;
    shield->mRemainingCooldown = 0.0f;
    Tick(40);
    ASSERT_TRUE(Cast(shield, mAlly));
    Tick();
    // The second cast works on the effect already there instead of adding another.
    EXPECT_EQ(mAlly->GetEffect("DivineShield", nullptr), effect);
    EXPECT_FLOAT_EQ(effect->mModifier->mPool, 500.0f);
    EXPECT_FLOAT_EQ(effect->mDuration, 50.0f);
    // On oneself the shield is half as strong.
    Tick(40);
    ASSERT_TRUE(Cast(shield, mTemplar));
    Tick();
    auto* own = static_cast<DivineShieldEffect*>(mTemplar->GetEffect("DivineShield", nullptr));
    ASSERT_NE(own, nullptr);
    // Half of the level's 100.
    EXPECT_FLOAT_EQ(own->mModifier->mPool, 50.0f);
}

namespace
{
const char* const kHealLevel = R"(<level castingTime="0" cooldown="0" range="10" instantEffect="100")"
                               R"( overTimeDuration="2" overTimeEffect="10" percentSelfHeal="0.5"/>)";
} // namespace

// With percentSelfHeal at 0.5, the instant 100 becomes 50 and the rate of 10 becomes 5 per second.
// One tick of that rate adds less than 0.2, which the tolerance of 0.5 covers.
TEST_F(TemplarCasts, HealIsHalfOnOneselfAndTheStrongerRateLasts)
{
    Action* heal = LearnCast<Heal>("Heal", kHealLevel);
    mTemplar->mHealth.current = 100.0f;
    ASSERT_TRUE(Cast(heal, mTemplar));
    Tick();
    auto* effect = static_cast<HealEffect*>(mTemplar->GetEffect("Heal", nullptr));
    ASSERT_NE(effect, nullptr);
    // 50 at once (and a first trickle of the rate in the same tick).
    EXPECT_NEAR(mTemplar->mHealth.current, 150.0f, 0.5f);
    EXPECT_FLOAT_EQ(effect->mHealthPerSecond, 5.0f);
    // Stands in for a stronger heal already running. The new cast brings a rate of just 5 and must
    // not lower it, but still moves the end further out.
    effect->mHealthPerSecond = 40.0f;
    const float end = effect->mDuration;
    Tick(20);
    ASSERT_TRUE(Cast(heal, mTemplar));
    Tick();
    EXPECT_EQ(mTemplar->GetEffect("Heal", nullptr), effect);
    EXPECT_FLOAT_EQ(effect->mHealthPerSecond, 40.0f);
    EXPECT_GT(effect->mDuration, end);
}

// Asks the action directly, without casting. Team, the inanimate flag and the state can each rule
// a creature out.
TEST_F(TemplarCasts, HealAcceptsOnlyLivingAnimateAllies)
{
    Action* heal = LearnCast<Heal>("Heal", kHealLevel);
    Creature* enemy = AddCreature(Vector3(18, 0, -9), "Dark");
    Creature* totem = AddCreature(Vector3(18, 0, -6), "Light");
    totem->mInanimate = true;
    Creature* fallen = AddCreature(Vector3(14, 0, -6), "Light");
    fallen->mState = STATE_DEAD;
    struct Case
    {
        const char* what;
        Creature* creature;
        bool valid;
    };
    const Case cases[] = {
        {"an ally", mAlly, true},       {"oneself", mTemplar, true},
        {"an enemy", enemy, false},     {"an inanimate ally", totem, false},
        {"a dead ally", fallen, false},
    };
    for (const Case& c : cases)
    {
        ActionTarget aim;
        aim.mKind = TARGET_FRIEND;
        aim.mCreature = c.creature;
        EXPECT_EQ(heal->IsValidTarget(aim), c.valid) << c.what;
    }
    // A bare position is refused even where an ally is standing.
    ActionTarget ground;
    ground.mKind = TARGET_POSITION;
    ground.mPosition = mAlly->mPosition;
    EXPECT_FALSE(heal->IsValidTarget(ground));
}

TEST_F(TemplarCasts, ATargetDyingAsTheCastEndsIsHealedNotButShieldedWithoutRefund)
{
    Action* heal = LearnCast<Heal>(
        "Heal", R"(<level castingTime="0.1" cooldown="0" manaCost="40" range="10" instantEffect="100"/>)");
    auto* shieldSkill = static_cast<DivineShield*>(
        Learn(mTemplar, "DivineShield",
              R"(<level castingTime="0.1" cooldown="0" manaCost="40" range="10" health="100" duration="5"/>)", 1));
    struct Case
    {
        Action* action;
        bool resolves;
    };
    // The two casts differ when the target is dead at the end: the heal does nothing, while the
    // shield is still put on.
    for (const Case& c : {Case{heal, false}, Case{shieldSkill->mAction, true}})
    {
        SCOPED_TRACE(c.action->GetName());
        Creature* ally = AddCreature(Vector3(14, 0, -9), "Light");
        // Starting at 0 makes even the smallest healing visible. The ally still counts as living,
        // because its state has not changed yet.
        ally->mHealth.current = 0.0f;
        mTemplar->mMana.current = 200.0f;
        mTemplar->mActionLockTime = 0.0f;
        ASSERT_TRUE(Cast(c.action, ally));
        Tick(3);
        // It dies in the tick in which the casting time passes.
        ally->mState = STATE_DEAD;
        Tick();
        Tick();
        EXPECT_FALSE(mTemplar->HasPlayingAction(c.action->GetName()));
        EXPECT_FLOAT_EQ(ally->mHealth.current, 0.0f);
        EXPECT_EQ(ally->GetEffect("DivineShield", nullptr) != nullptr, c.resolves);
        // The cast was finished, so nothing of its cost comes back.
        EXPECT_FLOAT_EQ(mTemplar->mMana.current, 160.0f);
        Tick(10);
    }
}

namespace
{
const char* const kReviveLevel = R"(<level castingTime="1" cooldown="4" manaCost="40" range="5")"
                                 R"( percentHealthAfterRevive="0.5" percentManaAfterRevive="0.5")"
                                 R"( percentStaminaAfterRevive="0.5" invulnerabilityDuration="10"/>)";
} // namespace

// Half of full pools: 250 of 500 health and 100 each of mana and stamina. Reviving also clears the
// respawn countdown, so the ally is not raised a second time.
TEST_F(TemplarCasts, ReviveRaisesADeadAllyWithHalfItsPoolsAndInvulnerableUntilItActs)
{
    Action* revive = LearnCast<Revive>("Revive", kReviveLevel);
    mAlly->mState = STATE_DEAD;
    mAlly->mHealth.current = 0.0f;
    mAlly->mMana.current = 0.0f;
    mAlly->mStamina.current = 0.0f;
    mAlly->mRespawnTime = 8.0f;
    ActionTarget aim;
    aim.mKind = TARGET_FRIEND;
    aim.mCreature = mAlly;
    EXPECT_TRUE(revive->IsValidTarget(aim));
    // The Templar is alive, so there is nothing to revive.
    aim.mCreature = mTemplar;
    EXPECT_FALSE(revive->IsValidTarget(aim));
    ASSERT_TRUE(Cast(revive, mAlly));
    // Longer than the casting time of 1 s.
    Tick(40);
    EXPECT_TRUE(mAlly->IsAlive());
    EXPECT_FLOAT_EQ(mAlly->mHealth.current, 250.0f);
    EXPECT_FLOAT_EQ(mAlly->mMana.current, 100.0f);
    EXPECT_FLOAT_EQ(mAlly->mStamina.current, 100.0f);
    EXPECT_FLOAT_EQ(mAlly->mRespawnTime, 0.0f);
    EXPECT_FALSE(MessagesOf(PACKET_CREATURE_STATE).empty());
    ASSERT_NE(mAlly->GetEffect("Invulnerable", nullptr), nullptr);
    // This is a counter, and the effect must have raised it exactly once.
    EXPECT_EQ(mAlly->mInvulnerable, 1);
    // Its first action takes the invulnerability away long before 10 s.
    Tick(50);
    auto* skill = static_cast<Heal*>(Learn(mAlly, "Heal", kHealLevel, 1));
    ActionTarget self;
    self.mKind = TARGET_SELF;
    self.mCreature = mAlly;
    ASSERT_TRUE(mAlly->UseAction(skill->mAction, self, -1));
    Tick(2);
    EXPECT_EQ(mAlly->GetEffect("Invulnerable", nullptr), nullptr);
    ExpectCountersAtZero();
}

TEST_F(TemplarCasts, AReviveWhoseTargetRoseOrLeftIsInterruptedAndHoldsTheCountdown)
{
    struct Case
    {
        const char* what;
        bool leaves;
    };
    for (const Case& c : {Case{"respawned by its mode", false}, Case{"marked for removal", true}})
    {
        SCOPED_TRACE(c.what);
        Action* revive = LearnCast<Revive>("Revive", kReviveLevel);
        Creature* ally = AddCreature(Vector3(14, 0, -8), "Light");
        ally->mState = STATE_DEAD;
        ally->mRespawnTime = 8.0f;
        mTemplar->mMana.current = 200.0f;
        mTemplar->mActionLockTime = 0.0f;
        // The first case leaves a quarter of the cooldown running, which would block the second.
        revive->mRemainingCooldown = 0.0f;
        mMessages.clear();
        ASSERT_TRUE(Cast(revive, ally));
        Tick(5);
        // The mode's countdown stood still while the cast ran.
        EXPECT_FLOAT_EQ(ally->mRespawnTime, 8.0f + 5 * kTick);
        if (c.leaves)
        {
            ally->mRemovedTime = 1.0f;
        }
        else
        {
            ally->mState = STATE_ALIVE;
        }
        Tick();
        EXPECT_FALSE(mTemplar->HasPlayingAction("Revive"));
        EXPECT_EQ(MessagesOf(PACKET_ACTION_ENDED).size(), 1u);
        // Three quarters of the cost back, a quarter of the cooldown left.
        EXPECT_FLOAT_EQ(mTemplar->mMana.current, 190.0f);
        EXPECT_FLOAT_EQ(revive->mRemainingCooldown, 1.0f);
        // Puts the ally back to an ordinary dead creature, neither leaving nor alive, before the
        // next case.
        ally->mRemovedTime = -1.0f;
        ally->mState = STATE_DEAD;
        Tick(10);
    }
}
