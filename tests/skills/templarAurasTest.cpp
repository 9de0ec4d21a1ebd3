/*
 * Raises auras on a Templar with an ally and an enemy close by, and checks whom they reach, how
 * damage makes the bonuses grow and how they fade. LearnAura turns level text into an action,
 * Raise starts it, Tick lets it pulse, and Strike deals damage in the Templar's name. Bonuses are
 * handed out from the first tick, damage counts only after the casting time, pulses come every
 * half second, and an effect that is no longer renewed lasts one more second. The tick counts
 * depend on these times and on the 0.2 s and 5 s in the level texts.
 */
#include "support/skillHarness.h"

#include "creatures/damage.h"
#include "skills/templar/angelicArmor.h"
#include "skills/templar/heroism.h"
#include "skills/templar/inspiredResurgance.h"

#include <string>

namespace
{
// Every point of damage adds 0.1 armor to the base of 10, so 200 damage reaches the ceiling of 30.
const char* const kArmorLevel = R"(<level castingTime="0.2" cooldown="10" range="8" armorBonus="10")"
                                R"( maxArmorBonus="30" percentDamageGivenAsArmorBonus="0.1" duration="5")"
                                R"( percentOfActiveEffectForSelf="1"/>)";
// The two speeds have their own rates and ceilings: 200 damage fills the attack speed, but 75 is
// enough for the movement speed.
const char* const kHeroismLevel = R"(<level castingTime="0.2" cooldown="10" range="8" attackSpeedBonus="0.1")"
                                  R"( maxAttackSpeedBonus="0.3" movementSpeedBonus="0.05" maxMovementSpeedBonus="0.2")"
                                  R"( percentDamageGivenAsAttackSpeedBonus="0.001")"
                                  R"( percentDamageGivenAsMovementSpeedBonus="0.002" duration="5")"
                                  R"( percentOfActiveEffectForSelf="1"/>)";

class TemplarAuras : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        // The ally stands 3 away and the enemy 2, both well inside the range of 8, so the enemy is
        // left out for its side and not for its distance.
        mTemplar = AddCreature(Vector3(16, 0, -16), "Light");
        mAlly = AddCreature(Vector3(16, 0, -19), "Light");
        mEnemy = AddCreature(Vector3(18, 0, -16), "Dark");
    }

    // Returns null both when the skill cannot be learned and when the Templar has no action of
    // that name.
    Action* LearnAura(const char* name, const std::string& level)
    {
        Skill* skill = Learn(mTemplar, name, level, 1);
        mTemplar->RecalculateAttributes();
        if (skill == nullptr)
        {
            return nullptr;
        }
        for (Action* action : mTemplar->mSkillActions)
        {
            if (String::TextEquals(action->GetName(), name))
            {
                return action;
            }
        }
        return nullptr;
    }

    // False means that the Templar was refused the aura, which is how the tests see that it may
    // not start.
    bool Raise(Action* aura)
    {
        ActionTarget self;
        self.mKind = TARGET_SELF;
        self.mCreature = mTemplar;
        return mTemplar->UseAction(aura, self, -1);
    }

    // The Templar deals damage (to the enemy).
    void Strike(float amount)
    {
        Damage damage = MakeWeaponDamage(amount);
        damage.mKind = DAMAGE_DIRECT;
        mEnemy->TakeDamage(damage, mTemplar, nullptr, nullptr);
    }

    // Reads only the bonus part of the armor, so a creature without the aura shows 0.
    float Armor(Creature* creature) { return creature->mBonuses.armorFixed; }

    Creature* mTemplar = nullptr;
    Creature* mAlly = nullptr;
    Creature* mEnemy = nullptr;
};
} // namespace

// Growth is applied as soon as the damage is dealt, without waiting for a pulse: 10 + 50 * 0.1 =
// 15.
TEST_F(TemplarAuras, ArmorStartsAtItsBaseGrowsWithDamageAndStopsAtItsCeiling)
{
    Action* aura = LearnAura("AngelicArmor", kArmorLevel);
    ASSERT_NE(aura, nullptr);
    ASSERT_TRUE(Raise(aura));
    Tick();
    EXPECT_FLOAT_EQ(Armor(mAlly), 10.0f);
    EXPECT_FLOAT_EQ(Armor(mTemplar), 10.0f);
    EXPECT_FLOAT_EQ(Armor(mEnemy), 0.0f);
    // Damage feeds the aura only once its casting is over.
    Strike(50.0f);
    EXPECT_FLOAT_EQ(Armor(mAlly), 10.0f);
    // 7 ticks make 0.231 s, just past the casting time of 0.2 s.
    Tick(6);
    Strike(50.0f);
    EXPECT_FLOAT_EQ(Armor(mAlly), 15.0f);
    // The next pulse does not lower it back to the base.
    Tick(16);
    EXPECT_FLOAT_EQ(Armor(mAlly), 15.0f);
    // Would add 40 and give 55, which the ceiling cuts to 30.
    Strike(400.0f);
    EXPECT_FLOAT_EQ(Armor(mAlly), 30.0f);
    EXPECT_FLOAT_EQ(Armor(mTemplar), 30.0f);
}

// The totem and the fallen one stand less than 3 from the Templar and are on its side, so only
// their state can exclude them. The far one, 14 away, fails on distance alone.
TEST_F(TemplarAuras, OnlyLivingAnimateAlliesInTheRadiusAreReached)
{
    Creature* totem = AddCreature(Vector3(14, 0, -16), "Light");
    totem->mInanimate = true;
    Creature* fallen = AddCreature(Vector3(14, 0, -14), "Light");
    fallen->mState = STATE_DEAD;
    Creature* far = AddCreature(Vector3(16, 0, -30), "Light");
    Action* aura = LearnAura("AngelicArmor", kArmorLevel);
    ASSERT_TRUE(Raise(aura));
    Tick(2);
    for (Creature* left : {mEnemy, totem, fallen, far})
    {
        EXPECT_EQ(left->GetEffect("AngelicArmor", nullptr), nullptr);
        EXPECT_FLOAT_EQ(Armor(left), 0.0f);
    }
    EXPECT_NE(mAlly->GetEffect("AngelicArmor", nullptr), nullptr);
}

// The last pulse that reaches the ally renews its effect for a second, so the effect should end at
// about 1.5 s.
TEST_F(TemplarAuras, AnAllyThatLeavesKeepsItsEffectForASecond)
{
    Action* aura = LearnAura("AngelicArmor", kArmorLevel);
    ASSERT_TRUE(Raise(aura));
    // Pulses at 0 and 0.5 s; the ally walks off after the second.
    Tick(16);
    mAlly->SetPosition(Vector3(16, 0, -30));
    // 41 ticks make 1.353 s, when the effect is still there; the 10 after them lead to 1.683 s,
    // when it has to be gone.
    Tick(25);
    EXPECT_NE(mAlly->GetEffect("AngelicArmor", nullptr), nullptr);
    Tick(10);
    EXPECT_EQ(mAlly->GetEffect("AngelicArmor", nullptr), nullptr);
    EXPECT_FLOAT_EQ(Armor(mAlly), 0.0f);
    EXPECT_EQ(mAlly->mBonusModifiers.Size(), 0u);
}

// Starting another aura ends the one that plays, and each keeps its own cooldown, which begins at
// its end and not at its start.
TEST_F(TemplarAuras, OneAuraAtATime)
{
    Action* armor = LearnAura("AngelicArmor", kArmorLevel);
    Action* heroism = LearnAura("Heroism", kHeroismLevel);
    ASSERT_TRUE(Raise(armor));
    Tick(25);
    // No cooldown while it plays.
    EXPECT_FLOAT_EQ(armor->mRemainingCooldown, 0.0f);
    ASSERT_TRUE(Raise(heroism));
    EXPECT_TRUE(mTemplar->HasPlayingAction("Heroism"));
    Tick();
    EXPECT_FALSE(mTemplar->HasPlayingAction("AngelicArmor"));
    // The same aura again is refused while it plays.
    mTemplar->mActionLockTime = 0.0f;
    heroism->mRemainingCooldown = 0.0f;
    EXPECT_FALSE(heroism->CanUse(mTemplar));
    EXPECT_FALSE(Raise(heroism));
    // The ended aura's armor runs out within a second.
    Tick(31);
    EXPECT_EQ(mAlly->GetEffect("AngelicArmor", nullptr), nullptr);
    EXPECT_FLOAT_EQ(Armor(mAlly), 0.0f);
    EXPECT_FLOAT_EQ(mAlly->mBonuses.attackSpeedPercent, 0.1f);
    EXPECT_FLOAT_EQ(mAlly->mBonuses.movementSpeedPercent, 0.05f);
    // The ended aura's cooldown started when it ended.
    EXPECT_GT(armor->mRemainingCooldown, 0.0f);
}

TEST_F(TemplarAuras, HeroismRaisesBothSpeedsFromDamage)
{
    Action* aura = LearnAura("Heroism", kHeroismLevel);
    ASSERT_TRUE(Raise(aura));
    Tick(8);
    Strike(100.0f);
    EXPECT_FLOAT_EQ(mAlly->mBonuses.attackSpeedPercent, 0.2f);
    EXPECT_FLOAT_EQ(mAlly->mBonuses.movementSpeedPercent, 0.2f);
    Strike(100.0f);
    EXPECT_FLOAT_EQ(mAlly->mBonuses.attackSpeedPercent, 0.3f);
    EXPECT_FLOAT_EQ(mAlly->mBonuses.movementSpeedPercent, 0.2f);
}

// The share scales only what damage adds. At 0 the Templar keeps the base of 10, while the ally
// still grows to 15.
TEST_F(TemplarAuras, TheTemplarsOwnShareCanBeNothing)
{
    Action* aura = LearnAura(
        "AngelicArmor", R"(<level castingTime="0" cooldown="10" range="8" armorBonus="10" maxArmorBonus="30")"
                        R"( percentDamageGivenAsArmorBonus="0.1" duration="5" percentOfActiveEffectForSelf="0"/>)");
    ASSERT_TRUE(Raise(aura));
    Tick(2);
    Strike(50.0f);
    EXPECT_FLOAT_EQ(Armor(mTemplar), 10.0f);
    EXPECT_FLOAT_EQ(Armor(mAlly), 15.0f);
}

// Each regeneration value speeds up its own pool, as the skill's text says.
TEST_F(TemplarAuras, ResurganceRaisesEachRegenerationAndPoursPoolsFromDamage)
{
    Action* aura = LearnAura(
        "InspiredResurgance",
        R"(<level castingTime="0" cooldown="10" range="8" manaRegenerationBonus="0.2" staminaRegenerationBonus="0.3")"
        R"( percentDamageGivenAsMana="0.1" percentDamageGivenAsStamina="0.2" duration="5")"
        R"( percentOfActiveEffectForSelf="0.5"/>)");
    ASSERT_TRUE(Raise(aura));
    Tick(2);
    EXPECT_FLOAT_EQ(mAlly->mBonuses.staminaRegenerationPercent, 0.3f);
    EXPECT_FLOAT_EQ(mAlly->mBonuses.manaRegenerationPercent, 0.2f);
    // The pools are emptied so that there is room for what the strike pours in, and they are read
    // before another tick could regenerate anything.
    mAlly->mMana.current = 0.0f;
    mAlly->mStamina.current = 0.0f;
    mTemplar->mMana.current = 0.0f;
    mTemplar->mStamina.current = 0.0f;
    Strike(100.0f);
    EXPECT_FLOAT_EQ(mAlly->mMana.current, 10.0f);
    EXPECT_FLOAT_EQ(mAlly->mStamina.current, 20.0f);
    // The share of 0.5 gives the Templar half of what the ally gets: 5 of 10 mana and 10 of 20
    // stamina.
    EXPECT_FLOAT_EQ(mTemplar->mMana.current, 5.0f);
    EXPECT_FLOAT_EQ(mTemplar->mStamina.current, 10.0f);
    // Would pour in 1000 mana, so the ally's pool must stop at its maximum.
    Strike(10000.0f);
    EXPECT_FLOAT_EQ(mAlly->mMana.current, mAlly->mMana.maximum);
}

TEST_F(TemplarAuras, AnAuraEndsAfterItsDurationAndCreditsTheOthersItReached)
{
    AddCreature(Vector3(14, 0, -17), "Light");
    AddCreature(Vector3(18, 0, -17), "Light");
    MakePlayer(mTemplar);
    Action* aura = LearnAura("AngelicArmor", kArmorLevel);
    ASSERT_TRUE(Raise(aura));
    Tick(20);
    // The Templar counts among the four, next to its three allies; the enemy does not. The cast is
    // unchecked and relies on the name belonging to an aura.
    EXPECT_EQ(static_cast<AuraAction*>(mTemplar->GetPlayingAction("AngelicArmor", -1))->mAffected.size(), 4u);
    mMessages.clear();
    // 0.2 s of casting and 5 s more.
    Tick(130);
    EXPECT_TRUE(mTemplar->HasPlayingAction("AngelicArmor"));
    Tick(10);
    EXPECT_FALSE(mTemplar->HasPlayingAction("AngelicArmor"));
    EXPECT_EQ(MessagesOf(PACKET_ACTION_ENDED).size(), 1u);
    EXPECT_EQ(mTemplar->mActionModifiers.Size(), 0u);
    // 1.32 s more, enough for the effects of the last pulse to run out on everybody.
    Tick(40);
    for (Creature* creature : mCreatures)
    {
        EXPECT_EQ(creature->mBonusModifiers.Size(), 0u);
        EXPECT_EQ(creature->GetEffect("AngelicArmor", nullptr), nullptr);
    }
}

// The aura remembers whom it reached, so a strike between two pulses meets an ally that is no
// longer in the world. It must still raise the Templar's armor, and so must the strike after later
// pulses: 10 + 5 + 5 = 20.
TEST_F(TemplarAuras, AnAllyThatLeavesTheWorldMidAuraIsNotReachedAgain)
{
    Action* aura = LearnAura("AngelicArmor", kArmorLevel);
    ASSERT_TRUE(Raise(aura));
    // 0.264 s is after the casting and before the pulse at 0.5 s, so the ally is still on the
    // aura's list.
    Tick(8);
    // The ally leaves the world between two pulses, and only the aura still
    // knows it when the Templar strikes.
    mWorld.RemoveObject(mAlly);
    for (auto it = mCreatures.begin(); it != mCreatures.end(); ++it)
    {
        if (it->Get() == mAlly)
        {
            // Drops the harness's own hold on the ally. The loop has to stop here, because erasing
            // makes the iterator invalid.
            mCreatures.erase(it);
            break;
        }
    }
    // The ally may be destroyed by now, so the pointer must not be used again.
    mAlly = nullptr;
    Strike(50.0f);
    Tick(20);
    Strike(50.0f);
    EXPECT_FLOAT_EQ(Armor(mTemplar), 20.0f);
    Tick(200);
    EXPECT_FALSE(mTemplar->HasPlayingAction("AngelicArmor"));
}
