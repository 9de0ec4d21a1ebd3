/*
 * Runs a two-part melee attack on one victim as a timed action. Update strikes with ShieldBlow
 * once the casting time has passed and with WeaponBlow mAttackDelay seconds later, and the action
 * ends after the second blow. Both blows write their amounts into the same mDamage, so each resets
 * it before delivering. SetLevel puts the level's numbers into the bound action, and Clone carries
 * them to the copy.
 */
#include "skills/seeker/brutalCombination.h"

#include "creatures/creature.h"
#include "skills/seeker/seekerRules.h"
#include "skills/skillRules.h"
#include "skills/stunEffect.h"

namespace
{
// The shield blow holds the victim just long enough for the weapon blow.
constexpr float kShieldStunSeconds = 0.25f;
} // namespace

BrutalCombinationAction::BrutalCombinationAction()
    : SeekerBlow("BrutalCombination"), mDamageBonus(0.0f), mShieldDamage(0.0f), mAttackDelay(0.0f)
{
    mInterruptibleAfterCasting = true;
    mEndsOnDeath = true;
}

Action* BrutalCombinationAction::Clone()
{
    auto* clone = new BrutalCombinationAction();
    CopyTo(*clone);
    clone->mDamageBonus = mDamageBonus;
    clone->mShieldDamage = mShieldDamage;
    clone->mAttackDelay = mAttackDelay;
    return clone;
}

bool BrutalCombinationAction::CanUse(Creature* creature)
{
    return creature != nullptr && CanUseBase(creature);
}

void BrutalCombinationAction::ShieldBlow(Creature* victim)
{
    // The shield hits with its own weight; the weapon plays no part.
    mDamage.mFire = mDamage.mCold = mDamage.mMagic = mDamage.mPoison = mDamage.mLightning = 0.0f;
    // The amount is split evenly over the three physical components: a shieldDamage of 30 gives
    // 10, 10 and 10.
    const float third = mShieldDamage / 3.0f;
    mDamage.mPhysical = Vector3(third, third, third);
    mDamage.mCritical = true;
    mHitFactor = SeekerBlowFactor(*this, victim);
    if (victim != nullptr)
    {
        DeliverAttack(this, victim);
    }
    // Ending here keeps Update from reaching the weapon blow, even when mAttackDelay is 0 and both
    // times pass in one update.
    if (mHitFactor == 0.0f || victim == nullptr || !victim->IsAlive())
    {
        End(END_DONE);
        return;
    }
    // A resisted stun leaves the action running, so the weapon blow still follows.
    if (victim->ResistsStun("BrutalCombination"))
    {
        return;
    }
    // A new stun is made only when the victim has none to renew.
    if (RenewExistingEffect(victim, "Stun", nullptr, kShieldStunSeconds) == nullptr)
    {
        auto* stun = new StunEffect(victim, this);
        stun->mDuration = kShieldStunSeconds;
        victim->AddEffect(stun);
        stun->Release();
    }
}

void BrutalCombinationAction::WeaponBlow(Creature* victim)
{
    // The shield blow's amounts are still in mDamage and must be replaced; the three physical
    // components set here add up to -1.
    mDamage.mFire = mDamage.mCold = mDamage.mMagic = mDamage.mPoison = mDamage.mLightning = 0.0f;
    const float unset = -1.0f / 3.0f;
    mDamage.mPhysical = Vector3(unset, unset, unset);
    LandWeaponBlow(victim, mDamageBonus);
    End(END_DONE);
}

bool BrutalCombinationAction::Update(float)
{
    Creature* executor = BeginBlowUpdate(*this);
    if (executor == nullptr)
    {
        return false;
    }
    Creature* victim = mTarget.GetCreature();
    if (!mEnded && HasPassed(mCastingTime))
    {
        ShieldBlow(victim);
    }
    if (!mEnded && HasPassed(mCastingTime + mAttackDelay))
    {
        WeaponBlow(victim);
    }
    else if (mEnded && mElapsed < mCastingTime + mAttackDelay)
    {
        // Cut short before the weapon blow: the swing is not finished.
        executor->StopAnimationScript("BrutalCombination");
    }
    return !mEnded;
}

std::span<const LevelKey<BrutalCombination::Level>> BrutalCombination::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"shieldDamage", &Level::shieldDamage},
        {"attackDelay", &Level::attackDelay},
    };
    return kKeys;
}

void BrutalCombination::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<BrutalCombinationAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageBonus = values.damageBonus;
        action->mShieldDamage = values.shieldDamage;
        action->mAttackDelay = values.attackDelay;
    }
}
