/*
 * Checks that the Prowler's stances and its regeneration skill change a creature only while they
 * last, and that skills and swings are refused when they cannot be paid for. A test learns a skill
 * from an inline level, starts it through UseAction, steps past the casting time with Tick, about
 * 30 to the second, and reads costs, ranges, bonuses and script names. A running action is ended
 * by hand or by a condition it watches for, and one more Tick lets the creature drop it. Locks and
 * cooldowns can outlive an action, so tests that start several in a row clear them first.
 */
#include "support/skillHarness.h"

#include "creatures/actionModifier.h"
#include "creatures/attack.h"
#include "skills/prowler/prowl.h"
#include "skills/prowler/prowlActionModifier.h"
#include "skills/prowler/reinvigorate.h"
#include "skills/prowler/reinvigorateEffect.h"
#include "skills/prowler/scout.h"

namespace
{
// Casting takes 0.1 s, so the Tick(5) that follows the start of the stance, about 0.17 s, is
// enough to bring it into force. The two costs per shot are also the limits below which the stance
// ends or a swing is refused.
constexpr const char* kProwlLevel = R"(<level castingTime="0.1" cooldown="10" attackRange="25" attackSpeedBonus="0.2" )"
                                    R"(manaCostPerShot="50" staminaCostPerShot="40" damageBonus="12" )"
                                    R"(movementSpeedPenalty="0.3"/>)";

class ProwlerStances : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mProwler = AddCreature(Vector3(10, 0, -10), "Light");
        // The plain swing every loaded creature owns.
        auto* attack = new Attack("Attack");
        attack->mExecutor = mProwler;
        mProwler->mOwnActions.Add(attack);
        // This is the same object the creature owns, so the tests can read through it what Prowl
        // writes into the costs of the swing.
        mAttack = attack;
    }

    // Takes the last entry of mSkillActions, so it has to follow Learn directly. The result is the
    // learned action, which holds the remaining cooldown; the running one is fetched by name with
    // GetPlayingAction.
    template <class T> T* LearnAction(const char* name, const char* level)
    {
        Learn(mProwler, name, level, 1);
        return dynamic_cast<T*>(mProwler->mSkillActions[mProwler->mSkillActions.Size() - 1]);
    }

    bool UseOnSelf(Action* action)
    {
        ActionTarget self;
        self.mKind = TARGET_SELF;
        self.mCreature = mProwler;
        return mProwler->UseAction(action, self, -1);
    }

    Creature* mProwler = nullptr;
    Attack* mAttack = nullptr;
};
} // namespace

TEST_F(ProwlerStances, ProwlingChangesTheShotAndGivesEverythingBack)
{
    Weapon* bow = GiveWeapon(mProwler, WEAPON_RANGED, 15.0f, "arrow");
    auto* prowl = LearnAction<ProwlAction>("Prowl", kProwlLevel);
    ASSERT_NE(prowl, nullptr);
    ASSERT_TRUE(UseOnSelf(prowl));
    // The scripts change as soon as the action is accepted, before any tick; the costs and bonuses
    // are checked after the casting time.
    EXPECT_STREQ(mProwler->mMoveScriptName.GetText(), "MoveProwl");
    EXPECT_STREQ(mProwler->mIdleScriptName.GetText(), "IdleProwl");
    Tick(5);
    EXPECT_FLOAT_EQ(mAttack->mManaCost, 50.0f);
    EXPECT_FLOAT_EQ(mAttack->mStaminaCost, 40.0f);
    EXPECT_FLOAT_EQ(bow->mRange, 25.0f);
    EXPECT_FLOAT_EQ(mProwler->mBonuses.movementSpeedPercent, -0.3f);
    EXPECT_FLOAT_EQ(mProwler->mBonuses.attackSpeedPercent, 0.2f);
    EXPECT_TRUE(mProwler->HasEffect("Prowl"));
    EXPECT_TRUE(prowl->IsActiveOn(mProwler));
    // The stance cannot be started on top of itself, which would otherwise risk saving the changed
    // costs and range as the ones to give back.
    EXPECT_FALSE(prowl->CanUse(mProwler));

    // The weapons change hands while prowling: the bow gets its own range
    // back, the new first weapon keeps its own.
    Weapon* sword = GiveWeapon(mProwler, WEAPON_MELEE, 1.5f);
    // End only marks the finish as far as this test relies on it: the tick after it is what lets
    // the action leave the playing list before the checks.
    mProwler->GetPlayingAction("Prowl", -1)->End(END_DONE);
    Tick();
    EXPECT_FALSE(mProwler->HasPlayingAction("Prowl"));
    EXPECT_FLOAT_EQ(bow->mRange, 15.0f);
    EXPECT_FLOAT_EQ(sword->mRange, 1.5f);
    EXPECT_FLOAT_EQ(mAttack->mManaCost, 0.0f);
    EXPECT_FLOAT_EQ(mAttack->mStaminaCost, 0.0f);
    EXPECT_FLOAT_EQ(mProwler->mBonuses.movementSpeedPercent, 0.0f);
    // A sum of zero could also come from modifiers that cancel out, so the lists themselves have
    // to be empty.
    EXPECT_EQ(mProwler->mBonusModifiers.Size(), 0u);
    EXPECT_EQ(mProwler->mActionModifiers.Size(), 0u);
    EXPECT_FALSE(mProwler->HasEffect("Prowl"));
    EXPECT_STREQ(mProwler->mMoveScriptName.GetText(), "Move");
    EXPECT_STREQ(mProwler->mIdleScriptName.GetText(), "Idle");
    // Its cooldown starts once it has ended.
    EXPECT_GT(prowl->mRemainingCooldown, 9.0f);
}

TEST_F(ProwlerStances, EndingProwlGivesTheSwingItsOwnCostsBack)
{
    // A swing that cost something before the stance costs the same after it.
    mAttack->mManaCost = 5.0f;
    // Costs other than zero tell giving back from merely clearing. While the stance lasts its cost
    // replaces the old one, so the swing costs 50 and not 55, and afterwards it costs 5 again.
    mAttack->mStaminaCost = 3.0f;
    auto* prowl = LearnAction<ProwlAction>("Prowl", kProwlLevel);
    ASSERT_TRUE(UseOnSelf(prowl));
    Tick(5);
    EXPECT_FLOAT_EQ(mAttack->mManaCost, 50.0f);
    mProwler->GetPlayingAction("Prowl", -1)->End(END_DONE);
    Tick();
    EXPECT_FLOAT_EQ(mAttack->mManaCost, 5.0f);
    EXPECT_FLOAT_EQ(mAttack->mStaminaCost, 3.0f);
}

TEST_F(ProwlerStances, ProwlEndsWhenStaminaRunsShort)
{
    auto* prowl = LearnAction<ProwlAction>("Prowl", kProwlLevel);
    ASSERT_TRUE(UseOnSelf(prowl));
    Tick(5);
    ASSERT_TRUE(mProwler->HasPlayingAction("Prowl"));
    // One below the 40 that a shot costs. The mana is left alone, so the short stamina by itself
    // ends the stance on the next tick.
    mProwler->mStamina.current = 39.0f;
    Tick();
    EXPECT_FALSE(mProwler->HasPlayingAction("Prowl"));
    EXPECT_FLOAT_EQ(mAttack->mStaminaCost, 0.0f);
    ExpectCountersAtZero();
}

// The start of the shot decides whether it earns the bonus, and the first outgoing damage uses it
// up. Both limits are inclusive: with 50 mana and 40 stamina left the hit does 30 + 12 = 42, with
// 49 mana it stays at 30.
TEST_F(ProwlerStances, OnlyAShotThatLeavesAnotherOneAffordableHitsHarder)
{
    auto* prowl = LearnAction<ProwlAction>("Prowl", kProwlLevel);
    ASSERT_TRUE(UseOnSelf(prowl));
    Tick(5);
    struct Case
    {
        const char* what;
        float manaLeft;
        float staminaLeft;
        float bonus;
    };
    // The pools after the shot paid for itself.
    const Case cases[] = {
        {"exactly one more shot left", 50.0f, 40.0f, 12.0f},
        {"the last affordable shot", 49.0f, 40.0f, 0.0f},
        {"mana for more but too little stamina", 200.0f, 39.0f, 0.0f},
    };
    // No tick runs inside this loop, because with 39 stamina the next one would end the stance and
    // take its modifier away.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mProwler->mMana.current = c.manaLeft;
        mProwler->mStamina.current = c.staminaLeft;
        Action* shot = mAttack->Clone();
        // This has to come after the pools are set and before the damage, since the pools are
        // judged at this point.
        mProwler->NotifyActionModifiers(MODIFIER_ACTION_STARTED, shot, nullptr);
        Damage damage = MakeWeaponDamage(30.0f);
        mProwler->NotifyActionModifiers(MODIFIER_DAMAGE_OUT, shot, &damage);
        // The weapon damage is spread over three physical parts, so only their sum can be
        // compared.
        EXPECT_FLOAT_EQ(damage.mPhysical.x + damage.mPhysical.y + damage.mPhysical.z, 30.0f + c.bonus);
        // The bonus goes with one hit only.
        Damage second = MakeWeaponDamage(30.0f);
        mProwler->NotifyActionModifiers(MODIFIER_DAMAGE_OUT, shot, &second);
        EXPECT_FLOAT_EQ(second.mPhysical.x + second.mPhysical.y + second.mPhysical.z, 30.0f);
        shot->End(END_DONE);
        shot->Release();
    }
}

TEST_F(ProwlerStances, ScoutEndsProwlAndEndsOnDamageOrAnyOtherAction)
{
    auto* prowl = LearnAction<ProwlAction>("Prowl", kProwlLevel);
    auto* scout = LearnAction<ScoutAction>(
        "Scout", R"(<level castingTime="0" manaCost="0" cooldown="5" movementSpeedBonus="0.4"/>)");
    ASSERT_NE(scout, nullptr);
    ASSERT_TRUE(UseOnSelf(prowl));
    Tick(5);
    ASSERT_TRUE(mProwler->HasPlayingAction("Prowl"));
    // The lock left by starting Prowl would otherwise be able to refuse Scout, and the test is
    // about Scout ending the stance.
    mProwler->mActionLockTime = 0.0f;
    ASSERT_TRUE(UseOnSelf(scout));
    Tick(2);
    EXPECT_FALSE(mProwler->HasPlayingAction("Prowl"));
    EXPECT_TRUE(mProwler->HasEffect("Scout"));
    // Exactly 0.4 also shows that Prowl's penalty is gone: with both in force the sum would be
    // 0.1.
    EXPECT_FLOAT_EQ(mProwler->mBonuses.movementSpeedPercent, 0.4f);
    EXPECT_STREQ(mProwler->mMoveScriptName.GetText(), "ScoutMove");

    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; what they need
        // comes in as arguments.
        void (*end)(Creature* prowler, Action* prowl);
    };
    const Case cases[] = {
        {"damage",
         [](Creature* prowler, Action*)
         {
             Damage damage = MakeWeaponDamage(1.0f);
             prowler->TakeDamage(damage, nullptr, nullptr, nullptr);
         }},
        {"another action",
         [](Creature* prowler, Action* prowl)
         {
             ActionTarget self;
             self.mKind = TARGET_SELF;
             self.mCreature = prowler;
             // Prowl went on its 10 s cooldown when Scout ended it, so it has to be made ready
             // before it can serve as the other action.
             prowl->mRemainingCooldown = 0.0f;
             prowler->mActionLockTime = 0.0f;
             EXPECT_TRUE(prowler->UseAction(prowl, self, -1));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scout->mRemainingCooldown = 0.0f;
        mProwler->mActionLockTime = 0.0f;
        // The first case uses the Scout that is already running from above; the second has to
        // start it again, because the damage ended it.
        if (!mProwler->HasPlayingAction("Scout"))
        {
            ASSERT_TRUE(UseOnSelf(scout));
            Tick(2);
        }
        ASSERT_TRUE(mProwler->HasEffect("Scout"));
        c.end(mProwler, prowl);
        Tick();
        EXPECT_FALSE(mProwler->HasPlayingAction("Scout"));
        EXPECT_FALSE(mProwler->HasEffect("Scout"));
        // The script is not compared with "Move", because in the second case Prowl has just set
        // its own.
        EXPECT_STRNE(mProwler->mMoveScriptName.GetText(), "ScoutMove");
        // The second case leaves Prowl running, and its modifiers have to go before the count can
        // be zero.
        mProwler->EndPlayingActions();
        Tick();
        EXPECT_EQ(mProwler->mBonusModifiers.Size(), 0u);
    }
    ExpectCountersAtZero();
}

TEST_F(ProwlerStances, ReinvigorateGivesHalfOnOneselfAndNeverWeakens)
{
    Creature* friendly = AddCreature(Vector3(11, 0, -10), "Light");
    auto* cast = LearnAction<ReinvigorateAction>(
        "Reinvigorate", R"(<level castingTime="0.1" range="0.5" duration="5" healthRegenerationBonus="0.6" )"
                        R"(staminaRegenerationBonus="0.4"/>)");
    ASSERT_NE(cast, nullptr);
    // The skill file's reach is raised to the floor.
    EXPECT_FLOAT_EQ(cast->mRange, 2.0f);

    // Casts on the given creature and waits out the 0.1 s of casting. The cooldown and both locks
    // are cleared first, so the second cast can follow the first without a wait.
    auto castOn = [&](Creature* target)
    {
        ActionTarget aim;
        aim.mKind = target == mProwler ? TARGET_SELF : TARGET_FRIEND;
        aim.mCreature = target;
        cast->mRemainingCooldown = 0.0f;
        mProwler->mActionLockTime = 0.0f;
        mProwler->mAttackLockTime = 0.0f;
        EXPECT_TRUE(mProwler->UseAction(cast, aim, -1));
        Tick(5);
    };
    castOn(mProwler);
    castOn(friendly);
    // On the caster both bonuses are halved, 0.6 to 0.3 and 0.4 to 0.2; the friend gets them in
    // full.
    EXPECT_FLOAT_EQ(mProwler->mBonuses.healthRegenerationPercent, 0.3f);
    EXPECT_FLOAT_EQ(mProwler->mBonuses.staminaRegenerationPercent, 0.2f);
    EXPECT_FLOAT_EQ(friendly->mBonuses.healthRegenerationPercent, 0.6f);
    EXPECT_FLOAT_EQ(friendly->mBonuses.staminaRegenerationPercent, 0.4f);

    // A weaker, shorter cast on the friend keeps the stronger bonuses and
    // the later end.
    auto* effect = static_cast<ReinvigorateEffect*>(friendly->GetEffect("Reinvigorate", nullptr));
    ASSERT_NE(effect, nullptr);
    const float end = effect->mDuration;
    // Calls the effect directly, so the values arrive as given, without the action or its halving
    // in between.
    effect->Refresh(0.1f, 0.1f, 1.0f);
    EXPECT_FLOAT_EQ(friendly->mBonuses.healthRegenerationPercent, 0.6f);
    EXPECT_FLOAT_EQ(effect->mDuration, end);

    // About 6.6 s, more than the 5 s the effect lasts on either creature.
    Tick(200);
    EXPECT_FALSE(friendly->HasEffect("Reinvigorate"));
    EXPECT_FLOAT_EQ(friendly->mBonuses.healthRegenerationPercent, 0.0f);
    EXPECT_EQ(friendly->mBonusModifiers.Size(), 0u);
    EXPECT_EQ(mProwler->mBonusModifiers.Size(), 0u);
}

TEST_F(ProwlerStances, AReinvigorateTargetThatDiesWhileCastIsInterrupted)
{
    Creature* friendly = AddCreature(Vector3(11, 0, -10), "Light");
    auto* cast = LearnAction<ReinvigorateAction>(
        "Reinvigorate", R"(<level castingTime="0.5" manaCost="40" duration="5" healthRegenerationBonus="0.6"/>)");
    ActionTarget aim;
    aim.mKind = TARGET_FRIEND;
    aim.mCreature = friendly;
    ASSERT_TRUE(mProwler->UseAction(cast, aim, -1));
    // Three ticks before the death and three after it make about 0.2 s of the 0.5 s cast, so the
    // action cannot have ended by finishing.
    Tick(3);
    friendly->Die();
    Tick(3);
    EXPECT_FALSE(mProwler->HasPlayingAction("Reinvigorate"));
    EXPECT_FALSE(friendly->HasEffect("Reinvigorate"));
    // Part of the cost comes back.
    EXPECT_GT(mProwler->mMana.current, 160.0f);
}

TEST_F(ProwlerStances, EverySkillIsRefusedWithoutItsCostOrWhileSilenced)
{
    const char* const names[] = {"CallCompanion", "Sacrifice",       "Shriek", "AimedShot", "Entangle",
                                 "Multishot",     "SuppressiveFire", "Prowl",  "Scout",     "Reinvigorate"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        // A new Prowler for each name keeps locks, cooldowns and learned skills of one skill away
        // from the next. It starts with 500 health and 20 mana.
        Creature* prowler = AddCreature(Vector3(20, 0, -20), "Light", 500.0f, 20.0f);
        Skill* skill = Learn(prowler, name, R"(<level castingTime="0.1" manaCost="30" range="30"/>)", 1);
        ASSERT_NE(skill, nullptr);
        Action* action = prowler->mSkillActions[prowler->mSkillActions.Size() - 1];
        EXPECT_FALSE(action->CanUse(prowler)) << "20 mana for a cost of 30";
        ActionTarget self;
        self.mKind = TARGET_SELF;
        self.mCreature = prowler;
        EXPECT_FALSE(prowler->UseAction(action, self, -1));
        EXPECT_EQ(prowler->mPlayingActions.Size(), 0u);
        prowler->mMana.current = 200.0f;
        // mSilenced is a counter and not a flag, so it is raised and lowered by one instead of
        // being set.
        ++prowler->mSilenced;
        EXPECT_FALSE(action->CanUse(prowler)) << "silenced";
        --prowler->mSilenced;
        // With mana and voice back the same action is allowed, which shows that the two refusals
        // above came from those causes alone.
        EXPECT_TRUE(action->CanUse(prowler));
    }
}

TEST_F(ProwlerStances, WhileProwlingASwingThatCannotPayIsRefused)
{
    auto* prowl = LearnAction<ProwlAction>("Prowl", kProwlLevel);
    ASSERT_TRUE(UseOnSelf(prowl));
    Tick(5);
    EXPECT_TRUE(mAttack->CanUse(mProwler));
    // One short of the 50 mana a shot costs in the stance. The swing is free outside it, so this
    // refusal comes from the cost that Prowl has put on it.
    mProwler->mMana.current = 49.0f;
    EXPECT_FALSE(mAttack->CanUse(mProwler));
}
