#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/attributeBonuses.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/shadowblade/hamstringEffect.h"
#include "skills/skillRules.h"

#include <cmath>
#include <string>

namespace
{
constexpr float kPi = 3.1415927f;

// Something the victim keeps playing: a spin, or a long cast.
class HeldAction : public Action
{
public:
    explicit HeldAction(const char* name) : Action(name)
    {
        mCastingTime = 5.0f;
        mTargetKind = TARGET_SELF;
    }
    Action* Clone() override
    {
        auto* clone = new HeldAction(mName);
        CopyTo(*clone);
        return clone;
    }
    bool Start(Creature* executor, const ActionTarget& target) override { return StartBase(executor, target); }
    bool Update(float) override { return !mEnded; }
};

class StunProof : public BonusModifier
{
public:
    StunProof() : BonusModifier("StunProof") {}
    void Apply(Creature*, AttributeBonuses* bonuses) override { bonuses->stunResistance += 1.0f; }
};

class ShadowbladeStrikes : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mBlade = AddCreature(Vector3(16, 0, -6), "Light");
        mWeapon = GiveWeapon(mBlade, WEAPON_MELEE);
        // Facing -z, towards the victim.
        mBlade->SetRotation(kPi);
        mBlade->RecalculateAttributes();
        mVictim = AddCreature(Vector3(16, 0, -7.5f), "Dark");
    }

    // The prototype of the skill just learned (a second copy of a skill
    // lists a second prototype of the same name).
    Action* LearnAction(const char* skill, const char* action, const std::string& level)
    {
        const unsigned before = mBlade->mSkillActions.Size();
        Learn(mBlade, skill, level, 1);
        mBlade->RecalculateAttributes();
        if (mBlade->mSkillActions.Size() != before + 1)
        {
            return nullptr;
        }
        Action* made = mBlade->mSkillActions[before];
        return String::TextEquals(made->GetName(), action) ? made : nullptr;
    }

    static ActionTarget Aim(Creature* victim)
    {
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = victim;
        aim.mPosition = victim->mPosition;
        aim.mRadius = victim->GetRadius();
        return aim;
    }

    bool Strike(Action* action, Creature* victim)
    {
        action->mRemainingCooldown = 0.0f;
        return mBlade->UseAction(action, Aim(victim), -1);
    }

    // Ticks until the blade plays nothing of that name any more.
    void FinishStrike(const char* name)
    {
        for (int i = 0; i < 120 && mBlade->HasPlayingAction(name); ++i)
        {
            Tick();
        }
        EXPECT_FALSE(mBlade->HasPlayingAction(name)) << name;
        // The blade is free to act again.
        mBlade->mActionLockTime = 0.0f;
        mBlade->mAttackLockTime = 0.0f;
    }

    // The health a fresh victim in front of the blade, turned by the angle
    // against the blade's facing, loses to one strike.
    float HealthLost(Action* action, float facingAngle)
    {
        mVictim->mHealth.current = mVictim->mHealth.maximum;
        mVictim->SetRotation(kPi + facingAngle);
        const float before = mVictim->mHealth.current;
        EXPECT_TRUE(Strike(action, mVictim));
        FinishStrike(action->GetName());
        return before - mVictim->mHealth.current;
    }

    Creature* mBlade = nullptr;
    Weapon* mWeapon = nullptr;
    Creature* mVictim = nullptr;
};

const char* kBackStab = R"(<level castingTime="0.2" cooldown="1" range="2" damageBonusAngle="90" damageBonus="60")"
                        R"( percentArmorPenetration="0.5"/>)";
const char* kDagger = R"(<level castingTime="0.1" cooldown="1" range="3" damage="30" damageTime="0.3")"
                      R"( percentDamageBonusFromBehind="1" fullDamageAngle="30"/>)";
const char* kHamstring = R"(<level castingTime="0.2" cooldown="1" range="2" damageBonus="6" hamstringDuration="3")"
                         R"( hamstringPercentSlow="0.4" hamstringDamageOnMove="30" stunDuration="1"/>)";
} // namespace

TEST_F(ShadowbladeStrikes, BackStabGainsItsBonusOnlyWithinItsAngleFromBehind)
{
    Action* backStab = LearnAction("BackStab", "Backstab", kBackStab);
    ASSERT_NE(backStab, nullptr);
    EXPECT_EQ(std::string(backStab->GetName()), "Backstab");
    // Face to face and at the full angle nothing is added: the plain blow.
    const float plain = HealthLost(backStab, kPi);
    EXPECT_NEAR(HealthLost(backStab, kPi / 2.0f), plain, 0.01f);
    const float behind = HealthLost(backStab, 0.0f) - plain;
    EXPECT_GT(behind, 30.0f);
    // Half the angle, half the bonus.
    EXPECT_NEAR(HealthLost(backStab, kPi / 4.0f) - plain, behind / 2.0f, 0.5f);
    ExpectCountersAtZero();
}

TEST_F(ShadowbladeStrikes, ABackStabOnASpinningVictimIsResistedAndRefundsPartOfItsCost)
{
    Action* backStab = LearnAction("BackStab", "Backstab",
                                   R"(<level castingTime="0.2" cooldown="4" range="2" staminaCost="40")"
                                   R"( damageBonusAngle="90" damageBonus="60"/>)");
    ASSERT_NE(backStab, nullptr);
    MakePlayer(mBlade);
    auto* spin = new HeldAction("Whirlwind");
    mVictim->mSkillActions.Add(spin);
    ActionTarget self;
    self.mKind = TARGET_SELF;
    ASSERT_TRUE(mVictim->UseAction(spin, self, -1));
    ASSERT_TRUE(mVictim->HasPlayingAction("Whirlwind"));
    mMessages.clear();
    const float health = mVictim->mHealth.current;
    const float stamina = mBlade->mStamina.current;
    ASSERT_TRUE(Strike(backStab, mVictim));
    FinishStrike("Backstab");
    Tick(2);
    EXPECT_EQ(mVictim->mHealth.current, health);
    EXPECT_FALSE(MessagesOf(PACKET_COMBAT_TEXT).empty());
    // Three quarters of the 40 come back, and the cooldown is cut.
    EXPECT_NEAR(mBlade->mStamina.current, stamina - 10.0f, 0.5f);
    EXPECT_LT(backStab->mRemainingCooldown, 2.0f);
}

TEST_F(ShadowbladeStrikes, AVictimThatStepsFarEnoughAwayDuringTheStrikeIsMissed)
{
    struct Case
    {
        const char* skill;
        const char* action;
        const char* level;
        float moved;
        bool hit;
    };
    const Case cases[] = {
        {"BackStab", "Backstab", kBackStab, 3.0f, true},        {"BackStab", "Backstab", kBackStab, 3.5f, false},
        {"Hamstring", "Hamstring", kHamstring, 3.5f, false},    {"DaggerStrike", "DaggerStrike", kDagger, 6.5f, true},
        {"DaggerStrike", "DaggerStrike", kDagger, 7.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.action) + " after " + std::to_string(c.moved));
        Creature* victim = AddCreature(Vector3(16, 0, -7.5f), "Dark");
        Action* action = LearnAction(c.skill, c.action, c.level);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(Strike(action, victim));
        Tick();
        // Sideways, so that it stays in sight and the strike goes on.
        victim->SetPosition(victim->mPosition + Vector3(c.moved, 0, 0));
        FinishStrike(c.action);
        EXPECT_EQ(victim->mHealth.current < victim->mHealth.maximum, c.hit);
        mWorld.RemoveObject(victim);
    }
}

TEST_F(ShadowbladeStrikes, DaggerStrikeIgnoresTheWeaponAndCorrectsADamageThatFallsToNothing)
{
    Action* dagger = LearnAction("DaggerStrike", "DaggerStrike", kDagger);
    ASSERT_NE(dagger, nullptr);
    // Its own range, not the weapon's reach.
    EXPECT_EQ(dagger->GetRange(), 3.0f);
    // Face to face almost nothing is added.
    const float armed = HealthLost(dagger, kPi);
    EXPECT_NEAR(armed, 30.0f, 0.2f);
    mBlade->mSlots[SLOT_WEAPON_RIGHT_0] = nullptr;
    dagger->mRemainingCooldown = 0.0f;
    EXPECT_TRUE(dagger->CanUse(mBlade));
    EXPECT_NEAR(HealthLost(dagger, kPi), armed, 0.01f);
    // From behind (and up to the full angle) the whole bonus doubles it.
    EXPECT_NEAR(HealthLost(dagger, 0.0f), 60.0f, 0.01f);
    EXPECT_NEAR(HealthLost(dagger, 0.5f), 60.0f, 0.01f);

    // A bonus of -2 would turn the damage negative: the plain damage lands.
    Action* minus = LearnAction("DaggerStrike", "DaggerStrike",
                                R"(<level castingTime="0.1" cooldown="1" range="3" damage="30" damageTime="0.3")"
                                R"( percentDamageBonusFromBehind="-2" fullDamageAngle="30"/>)");
    ASSERT_NE(minus, nullptr);
    EXPECT_NEAR(HealthLost(minus, 0.0f), 30.0f, 0.01f);
}

TEST_F(ShadowbladeStrikes, HamstringHurtsOnlyWhileTheVictimMovesAndKeepsALongerStun)
{
    Action* hamstring = LearnAction("Hamstring", "Hamstring", kHamstring);
    ASSERT_NE(hamstring, nullptr);
    const float speed = mVictim->GetMovementSpeed();
    // A longer stun already there stays.
    auto* stun = static_cast<Effect*>(nullptr);
    ASSERT_TRUE(Strike(hamstring, mVictim));
    FinishStrike("Hamstring");
    stun = mVictim->GetEffect("Stun", nullptr);
    ASSERT_NE(stun, nullptr);
    stun->mDuration = stun->mElapsed + 10.0f;
    auto* effect = static_cast<HamstringEffect*>(mVictim->GetEffect("Hamstring", nullptr));
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(mVictim->GetMovementSpeed(), speed);
    const float standing = mVictim->mHealth.current;
    Tick(10);
    EXPECT_EQ(mVictim->mHealth.current, standing);
    // One second of walking in steps of 0.2 per tick: about 30 damage.
    for (int i = 0; i < 30; ++i)
    {
        mVictim->SetPosition(mVictim->mPosition + Vector3(0.2f, 0, 0));
        Tick();
    }
    EXPECT_NEAR(standing - mVictim->mHealth.current, 30.0f, 3.0f);
    // A second strike refreshes the one hamstring and leaves the long stun.
    mBlade->SetPosition(mVictim->mPosition + Vector3(0, 0, 1.5f));
    ASSERT_TRUE(Strike(hamstring, mVictim));
    FinishStrike("Hamstring");
    EXPECT_EQ(mVictim->GetEffect("Hamstring", nullptr), effect);
    EXPECT_GT(stun->mDuration - stun->mElapsed, 5.0f);
    // When it runs out the speed comes back and no counter stays raised.
    stun->mDuration = stun->mElapsed;
    Tick(int(4.0f / kTick));
    EXPECT_EQ(mVictim->GetEffect("Hamstring", nullptr), nullptr);
    EXPECT_NEAR(mVictim->GetMovementSpeed(), speed, 0.001f);
    ExpectCountersAtZero();
}

TEST_F(ShadowbladeStrikes, AStunProofVictimIsStillHamstrung)
{
    Action* hamstring = LearnAction("Hamstring", "Hamstring", kHamstring);
    ASSERT_NE(hamstring, nullptr);
    auto* proof = new StunProof();
    mVictim->AddBonusModifier(proof);
    ASSERT_TRUE(Strike(hamstring, mVictim));
    FinishStrike("Hamstring");
    EXPECT_NE(mVictim->GetEffect("Hamstring", nullptr), nullptr);
    EXPECT_EQ(mVictim->GetEffect("Stun", nullptr), nullptr);
    mVictim->RemoveBonusModifier(proof);
    proof->Release();
}

TEST_F(ShadowbladeStrikes, WeaponStrikesNeedAMeleeWeaponAndEveryStrikeItsTargetAndCost)
{
    Action* backStab = LearnAction("BackStab", "Backstab", kBackStab);
    Action* hamstring = LearnAction("Hamstring", "Hamstring", kHamstring);
    Action* dagger = LearnAction("DaggerStrike", "DaggerStrike", kDagger);
    ASSERT_TRUE(backStab != nullptr && hamstring != nullptr && dagger != nullptr);
    for (Action* action : {backStab, hamstring, dagger})
    {
        SCOPED_TRACE(action->GetName());
        EXPECT_TRUE(action->CanUse(mBlade));
        // A dead enemy is no target, and one far off is out of reach (the
        // checks a player's request passes before the strike starts).
        Creature* dead = AddCreature(Vector3(16, 0, -7), "Dark");
        dead->SetState(STATE_DEAD);
        EXPECT_FALSE(action->IsValidTarget(Aim(dead)));
        EXPECT_TRUE(action->IsValidTarget(Aim(mVictim)));
        EXPECT_TRUE(action->IsInRange(Aim(mVictim)));
        Creature* far = AddCreature(Vector3(16, 0, -20), "Dark");
        EXPECT_FALSE(action->IsInRange(Aim(far)));
        mWorld.RemoveObject(far);
        mWorld.RemoveObject(dead);
    }
    // A bow in the first hand, and then no weapon at all.
    mWeapon->mType = WEAPON_RANGED;
    for (Action* action : {backStab, hamstring, dagger})
    {
        action->mRemainingCooldown = 0.0f;
    }
    EXPECT_FALSE(backStab->CanUse(mBlade));
    EXPECT_FALSE(hamstring->CanUse(mBlade));
    EXPECT_TRUE(dagger->CanUse(mBlade));
    mBlade->mSlots[SLOT_WEAPON_RIGHT_0] = nullptr;
    EXPECT_FALSE(backStab->CanUse(mBlade));
    EXPECT_FALSE(hamstring->CanUse(mBlade));
    EXPECT_TRUE(dagger->CanUse(mBlade));
    // Without the stamina it costs.
    Action* costly = LearnAction("DaggerStrike", "DaggerStrike",
                                 R"(<level castingTime="0.1" range="3" staminaCost="500" damage="30"/>)");
    ASSERT_NE(costly, nullptr);
    EXPECT_FALSE(Strike(costly, mVictim));
}
