/*
 * Checks two skills that put lasting effects on creatures: a fury that grows with the Seeker's own
 * weapon hits, and a taunt that ties an enemy to its taunter. Skills are taught from short level
 * strings and used through the normal action path, and ticks then let the effects begin, run and
 * end. Hits that feed the fury are not fought out but reported straight to the Seeker's modifiers,
 * so a test controls their name, kind and number exactly. The taunt tests watch both creatures,
 * because its two effects must start and end together.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/attack.h"
#include "creatures/attributeBonuses.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "skills/seeker/berserkerFury.h"

#include <string>

namespace
{
class SeekerStance : public SkillHarness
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

    // Takes the creature as an argument because the enemy and a second taunter learn skills too.
    // Costs and cooldown are left out of the shared attributes, so a test that needs them passes
    // them in keys.
    Action* LearnOn(Creature* creature, const char* name, const std::string& keys)
    {
        Learn(creature, name, "<level castingTime=\"0\" executionTime=\"0\" range=\"8\" " + keys + "/>", 1);
        creature->RecalculateAttributes();
        return creature->GetAction(name);
    }

    bool UseOn(Creature* user, Action* action, Creature* target, int kind = TARGET_ENEMY)
    {
        ActionTarget aim;
        aim.mKind = kind;
        aim.mCreature = target;
        return user->UseAction(action, aim, -1);
    }

    // A blow of the Seeker's with that name and kind, as the damage rules
    // report it to its modifiers.
    void ReportHit(const char* name, int kind)
    {
        // This blow never went through UseAction, so its executor is set by hand, and cleared
        // again before the reference from new is released. No time passes in here, so several
        // reports in a row cannot outlast the fury.
        auto* blow = new Attack(name);
        blow->mExecutor = mSeeker;
        Damage damage;
        damage.mKind = kind;
        mSeeker->NotifyActionModifiers(MODIFIER_DAMAGE_DEALT, blow, &damage);
        blow->mExecutor = nullptr;
        blow->Release();
    }

    // Looks the effect up afresh on every call and gives null once it has ended, so tests assert
    // on it before reading its fields.
    BerserkerFuryEffect* Fury()
    {
        return static_cast<BerserkerFuryEffect*>(mSeeker->GetEffect("BerserkerFury", nullptr));
    }

    Creature* mSeeker = nullptr;
    Creature* mEnemy = nullptr;
};

// Each bonus has a start value, a step per hit and, for some, a cap. The damage cap of 0 means no
// cap, which lets tests count hits by the damage bonus.
constexpr const char* kFury =
    R"(attackSpeedBonus="0.1" attackSpeedBonusIncreasePerAttack="0.05" )"
    R"(maxAttackSpeedBonus="0.2" damageBonus="2" damageBonusIncreasePerAttack="1" )"
    R"(maxDamageBonus="0" damageSensitivity="0.1" damageSensitivityIncreasePerAttack="0.1" )"
    R"(maxDamageSensitivity="0.25" movementSpeedBonus="0.05" )"
    R"(movementSpeedBonusIncreasePerAttack="0.01" duration="2" durationIncreasePerAttack="0.5")";
} // namespace

TEST_F(SeekerStance, FuryGrowsByItsStepsUpToNonZeroCaps)
{
    Action* fury = LearnOn(mSeeker, "BerserkerFury", kFury);
    ASSERT_NE(fury, nullptr);
    ASSERT_TRUE(UseOn(mSeeker, fury, mSeeker, TARGET_SELF));
    Tick();
    ASSERT_NE(Fury(), nullptr);
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.attackSpeedPercent, 0.1f);
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.damagePhysicalFixed, 2.0f);
    // Four hits would take attack speed to 0.1 + 4 * 0.05 = 0.3 and sensitivity to 0.1 + 4 * 0.1 =
    // 0.5, both beyond their caps. Damage reaches 2 + 4 * 1 = 6 and movement speed 0.05 + 4 * 0.01
    // = 0.09.
    for (int hit = 0; hit < 4; ++hit)
    {
        ReportHit("Attack", DAMAGE_WEAPON);
    }
    // Attack speed and sensitivity stop at their caps, damage has none.
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.attackSpeedPercent, 0.2f);
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.physicalSensitivity, 0.25f);
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.damagePhysicalFixed, 6.0f);
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.movementSpeedPercent, 0.09f);
}

TEST_F(SeekerStance, OnlyWeaponHitsOfTheSeekersBlowsFeedTheFury)
{
    Action* fury = LearnOn(mSeeker, "BerserkerFury", kFury);
    ASSERT_TRUE(UseOn(mSeeker, fury, mSeeker, TARGET_SELF));
    Tick();
    struct Case
    {
        const char* name;
        int kind;
        bool feeds;
    };
    // A hit must match in both name and kind. The lower-case "attack" shows that the name is
    // compared with case, and the last two rows that a listed name is not enough without weapon
    // damage.
    const Case cases[] = {
        {"Attack", DAMAGE_WEAPON, true},        {"ArmorBreaker", DAMAGE_WEAPON, true},
        {"KneecapBuster", DAMAGE_WEAPON, true}, {"BrutalCombination", DAMAGE_WEAPON, true},
        {"Bullrush", DAMAGE_WEAPON, true},      {"attack", DAMAGE_WEAPON, false},
        {"Bash", DAMAGE_WEAPON, false},         {"Attack", DAMAGE_DIRECT, false},
        {"ArmorBreaker", DAMAGE_PURE, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.name) + " kind " + std::to_string(test.kind));
        // The damage bonus is the one to watch: it has no cap, so it still rises by 1 at the fifth
        // feeding hit, when attack speed has long stopped.
        const float before = mSeeker->mBonuses.damagePhysicalFixed;
        ReportHit(test.name, test.kind);
        EXPECT_FLOAT_EQ(mSeeker->mBonuses.damagePhysicalFixed, before + (test.feeds ? 1.0f : 0.0f));
    }
}

TEST_F(SeekerStance, AHitGivesBackTimeButNeverMoreThanTheFullDuration)
{
    Action* fury = LearnOn(mSeeker, "BerserkerFury", kFury);
    ASSERT_TRUE(UseOn(mSeeker, fury, mSeeker, TARGET_SELF));
    Tick(31);
    ASSERT_NE(Fury(), nullptr);
    // The numbers below need an elapsed time between 0.5 and 1.5: the first hit must take off its
    // whole 0.5, and three hits, 1.5 together, must reach zero and be held there.
    const float elapsed = Fury()->mElapsed;
    ReportHit("Attack", DAMAGE_WEAPON);
    EXPECT_NEAR(Fury()->mElapsed, elapsed - 0.5f, 1e-4f);
    ReportHit("Attack", DAMAGE_WEAPON);
    ReportHit("Attack", DAMAGE_WEAPON);
    EXPECT_FLOAT_EQ(Fury()->mElapsed, 0.0f);
    EXPECT_FLOAT_EQ(Fury()->mDuration, 2.0f);
}

TEST_F(SeekerStance, FuryPlaysAsLongAsItsEffectAndCannotBeUsedAgainMeanwhile)
{
    Action* fury = LearnOn(mSeeker, "BerserkerFury", R"(duration="0.5" cooldown="3" attackSpeedBonus="0.1")");
    ASSERT_NE(fury, nullptr);
    ASSERT_TRUE(UseOn(mSeeker, fury, mSeeker, TARGET_SELF));
    Tick(3);
    // Refused while the action is still playing; the cooldown only comes into it afterwards.
    EXPECT_FALSE(fury->CanUse(mSeeker));
    EXPECT_EQ(mSeeker->mPlayingActions.Size(), 1u);
    Tick(20);
    EXPECT_EQ(Fury(), nullptr);
    EXPECT_EQ(mSeeker->mPlayingActions.Size(), 0u);
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.attackSpeedPercent, 0.0f);
    EXPECT_TRUE(mSeeker->mActionModifiers.Size() == 0);
    // The cooldown starts when the fury ends.
    EXPECT_GT(fury->mRemainingCooldown, 2.0f);
}

TEST_F(SeekerStance, ASeekerThatDiesLosesItsFuryAndEveryModifier)
{
    Action* fury = LearnOn(mSeeker, "BerserkerFury", kFury);
    ASSERT_TRUE(UseOn(mSeeker, fury, mSeeker, TARGET_SELF));
    Tick(2);
    ASSERT_NE(Fury(), nullptr);
    // The fury has most of its duration of 2 left, so its end below is due to the death and not to
    // time.
    mSeeker->Die();
    Tick(2);
    EXPECT_EQ(Fury(), nullptr);
    EXPECT_EQ(mSeeker->mActionModifiers.Size(), 0u);
    EXPECT_EQ(mSeeker->mPlayingActions.Size(), 0u);
    ExpectCountersAtZero();
}

TEST_F(SeekerStance, TauntBindsTheEnemyAndEndsWithTheTauntersNextAction)
{
    Action* taunt = LearnOn(mSeeker, "Taunt",
                            R"(percentMovementSpeedPenalty="0.2" targetPercentMovementSpeedBonus="0.1" )"
                            R"(shieldBlockChanceBonus="0.3" shieldDamageAbsorbBonus="5" duration="5")");
    // The enemy gets a skill that costs mana, to be refused while it is taunted.
    Action* costly = LearnOn(mEnemy, "BerserkerFury", R"(manaCost="10" duration="1")");
    ASSERT_TRUE(taunt != nullptr && costly != nullptr);
    ASSERT_TRUE(UseOn(mSeeker, taunt, mEnemy));
    Tick(2);
    ASSERT_NE(mSeeker->GetEffect("Taunt", nullptr), nullptr);
    ASSERT_NE(mEnemy->GetEffect("Taunted", nullptr), nullptr);
    EXPECT_EQ(mSeeker->mDisarmed, 1);
    EXPECT_EQ(mEnemy->mSilenced, 1);
    EXPECT_EQ(mEnemy->mExhausted, 1);
    // The penalty is written as a positive key and applied as a negative bonus.
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.movementSpeedPercent, -0.2f);
    EXPECT_FLOAT_EQ(mSeeker->mBonuses.blockChanceFixed, 0.3f);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, 0.1f);
    EXPECT_EQ(mEnemy->mTarget.Get(), mSeeker);
    // Nothing with a cost while taunted.
    EXPECT_FALSE(UseOn(mEnemy, costly, mEnemy, TARGET_SELF));

    // Any action of the taunter breaks the taunt, on both sides.
    Action* fury = LearnOn(mSeeker, "BerserkerFury", R"(duration="0.2")");
    // The fury lasts just 0.2, so the later ticks see it end as well before the counters are
    // checked.
    ASSERT_TRUE(UseOn(mSeeker, fury, mSeeker, TARGET_SELF));
    Tick(2);
    EXPECT_EQ(mSeeker->GetEffect("Taunt", nullptr), nullptr);
    EXPECT_EQ(mEnemy->GetEffect("Taunted", nullptr), nullptr);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, 0.0f);
    Tick(20);
    ExpectCountersAtZero();
}

TEST_F(SeekerStance, ATauntReplacesTheLastOneAndATauntedTaunterStopsTaunting)
{
    const char* keys = R"(duration="5" targetPercentMovementSpeedBonus="0.1")";
    Action* first = LearnOn(mSeeker, "Taunt", keys);
    Creature* second = AddCreature(Vector3(17, 0, -6), "Light");
    Action* other = LearnOn(second, "Taunt", keys);
    Action* back = LearnOn(mEnemy, "Taunt", keys);
    ASSERT_TRUE(UseOn(mSeeker, first, mEnemy));
    Tick();
    ASSERT_TRUE(UseOn(second, other, mEnemy));
    Tick(2);
    // Counted by hand because GetEffect returns a single effect and would not reveal a second one
    // of the same name.
    int taunted = 0;
    for (Effect* effect : mEnemy->mEffects)
    {
        taunted += String::TextEqualsNoCase(effect->GetName(), "Taunted") ? 1 : 0;
    }
    EXPECT_EQ(taunted, 1);
    EXPECT_EQ(mEnemy->mTarget.Get(), second);
    // Had the two taunts stacked, the speed bonus would be 0.2 and the silence count 2.
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, 0.1f);
    EXPECT_EQ(mEnemy->mSilenced, 1);

    // Silenced, the enemy can still use a taunt without a cost: taunted in
    // turn, the first Seeker stops taunting.
    ASSERT_TRUE(UseOn(mEnemy, back, mSeeker));
    Tick(2);
    EXPECT_EQ(mSeeker->GetEffect("Taunt", nullptr), nullptr);
    EXPECT_NE(mSeeker->GetEffect("Taunted", nullptr), nullptr);
}

TEST_F(SeekerStance, TheTaunterDyingFreesTheEnemy)
{
    Action* taunt = LearnOn(mSeeker, "Taunt", R"(duration="5" targetPercentMovementSpeedBonus="0.1")");
    ASSERT_TRUE(UseOn(mSeeker, taunt, mEnemy));
    Tick();
    ASSERT_NE(mEnemy->GetEffect("Taunted", nullptr), nullptr);
    // With a duration of 5 the taunt would outlast these few ticks, so it is the death that must
    // end it on both sides.
    mSeeker->Die();
    Tick(2);
    EXPECT_EQ(mEnemy->GetEffect("Taunted", nullptr), nullptr);
    EXPECT_EQ(mSeeker->GetEffect("Taunt", nullptr), nullptr);
    ExpectCountersAtZero();
}
