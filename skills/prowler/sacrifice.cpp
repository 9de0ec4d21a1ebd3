/*
 * Turns the pet into a delayed blow, staged by elapsed time as cast, launch and hit. Start refuses
 * a cast without a pet or too close to the target. Update launches after the casting time, noting
 * the pet's health and the target's position before it ends the pet-calling action, and calls Hit
 * once the flight time is over too. Hit scales its harm by the noted health, since the pet itself
 * may be gone by then.
 */
#include "skills/prowler/sacrifice.h"

#include "creatures/creature.h"
#include "creatures/dazedEffect.h"
#include "skills/bleedEffect.h"
#include "skills/effectGiving.h"
#include "skills/prowler/callCompanion.h"
#include "skills/prowler/prowlerRules.h"

#include <algorithm>
#include <cassert>

namespace
{
// A target this far from where it stood at the launch has dodged the pet.
constexpr float kMissDistance = 35.0f;
} // namespace

SacrificeAction::SacrificeAction()
    : Attack("Sacrifice"), mDamageAmount(0.0f), mKnockdownDuration(0.0f), mFlightTime(0.0f),
      mDamageBonusPerPetHealth(0.0f), mBleedDamageBonusPerPetHealth(0.0f), mBleedDamagePerSecond(0.0f),
      mBleedDuration(0.0f), mDazedEffect(0.0f), mDazedDuration(0.0f), mLaunched(false), mPetHealthAtLaunch(0.0f)
{
    mTargetKind = TARGET_ENEMY;
}

// Copies the level's numbers but not mLaunched or the values noted at the launch, so a clone
// begins unlaunched.
Action* SacrificeAction::Clone()
{
    auto* clone = new SacrificeAction();
    CopyTo(*clone);
    clone->mDamageAmount = mDamageAmount;
    clone->mKnockdownDuration = mKnockdownDuration;
    clone->mFlightTime = mFlightTime;
    clone->mDamageBonusPerPetHealth = mDamageBonusPerPetHealth;
    clone->mBleedDamageBonusPerPetHealth = mBleedDamageBonusPerPetHealth;
    clone->mBleedDamagePerSecond = mBleedDamagePerSecond;
    clone->mBleedDuration = mBleedDuration;
    clone->mDazedEffect = mDazedEffect;
    clone->mDazedDuration = mDazedDuration;
    return clone;
}

// Shriek needs its pet until it returns, while the launch here ends the call that holds the pet,
// so the two must not overlap.
bool SacrificeAction::CanUse(Creature* creature)
{
    if (creature == nullptr || creature->HasPlayingAction("Shriek"))
    {
        return false;
    }
    return Action::CanUse(creature);
}

bool SacrificeAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    // The pet check comes first, so a refused cast never reaches StartBase.
    if (!PassesCompanionCheck(this, executor, target, true) || !StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName("Sacrifice", 1.0f);
    return true;
}

void SacrificeAction::Hit(Creature* executor, Creature* target)
{
    mDamage = Damage();
    // The total is split evenly over the three physical parts. With damage 90, a bonus of 0.2 and
    // a pet at 300 health it is 90 + 60 = 150, so 50 each.
    const float third = mDamageAmount * (1.0f / 3.0f) + mDamageBonusPerPetHealth * mPetHealthAtLaunch * (1.0f / 3.0f);
    mDamage.mPhysical = Vector3(third, third, third);
    mDamage.mCritical = true;
    // Compares two positions, not the path between them: a target that ran out and came back is
    // still hit.
    const Vector3 moved = target->mPosition - mLaunchTargetPosition;
    mHitFactor = Vec3Length(&moved) < kMissDistance ? 1.0f : 0.0f;
    DeliverAttack(this, target);
    // A miss is delivered too, with factor 0, but brings none of the effects below. The life test
    // must follow the delivery, as the blow may have killed the target.
    if (mHitFactor == 0.0f || !target->IsAlive())
    {
        return;
    }
    if (mKnockdownDuration > 0.0f && !target->ResistsStun("Sacrifice"))
    {
        KnockDown(target, this, mKnockdownDuration);
    }
    if (mBleedDuration > 0.0f)
    {
        // With 5 a second, a bonus of 0.01 and a pet at 300 health, the bleed does 3 + 5 = 8 a
        // second.
        const float perSecond = mBleedDamageBonusPerPetHealth * mPetHealthAtLaunch + mBleedDamagePerSecond;
        AddOrExtendEffect<BleedEffect>(target, "Bleed", nullptr, this,
                                       [&](BleedEffect& bleed) { bleed.Refresh(perSecond, 0.0f, mBleedDuration); });
    }
    if (mDazedDuration > 0.0f)
    {
        // Strength and length come straight from the level; the pet's health plays no part in the
        // daze.
        AddOrExtendEffect<DazedEffect>(target, "Dazed", nullptr, this,
                                       [this](DazedEffect& daze)
                                       { daze.Extend(mDazedEffect, mDazedEffect, mDazedDuration); });
    }
}

bool SacrificeAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    // The target is watched during the cast alone; this check no longer stops a pet already in
    // flight.
    if (mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    if (!mEnded && !mLaunched && mElapsed > mCastingTime)
    {
        executor->PlayAnimationScriptByName("SacrificeProjectile", 1.0f);
        mLaunched = true;
        mLaunchTargetPosition = mTarget.GetPosition();
        if (CallCompanionAction* call = GetPlayingCallCompanion(executor))
        {
            // Without a pet the noted health stays 0, and blow and bleed fall back to their base
            // numbers. The health has to be read before the call ends below.
            if (Creature* pet = call->mPet.Get())
            {
                mPetHealthAtLaunch = pet->mHealth.current;
            }
            // Ending the call sends the pet off.
            call->End(END_DONE);
        }
    }
    // With a casting time of 0.5 and a flight of 1.0, the hit comes in the first update past 1.5.
    // This is a separate test, so one long update can launch and hit.
    if (!mEnded && mLaunched && mCastingTime + mFlightTime < mElapsed)
    {
        // If the target no longer exists, the action ends without a blow.
        if (Creature* target = mTarget.GetCreature())
        {
            Hit(executor, target);
        }
        End(END_DONE);
    }
    return !mEnded;
}

std::span<const LevelKey<Sacrifice::Level>> Sacrifice::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damage", &Level::damage},
        {"knockdownDuration", &Level::knockdownDuration},
        {"flightTime", &Level::flightTime},
        {"damageBonusPerPetHealth", &Level::damageBonusPerPetHealth},
        {"bleedDamageBonusPerPetHealth", &Level::bleedDamageBonusPerPetHealth},
        {"bleedDamagePerSecond", &Level::bleedDamagePerSecond},
        {"bleedDuration", &Level::bleedDuration},
        {"dazedEffect", &Level::dazedEffect},
        {"dazedDuration", &Level::dazedDuration},
    };
    return kKeys;
}

void Sacrifice::SetLevel(int level)
{
    Skill::SetLevel(level);
    // Writes to the bound action; clones made earlier keep the numbers they copied.
    if (auto* action = BindAction<SacrificeAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageAmount = values.damage;
        action->mKnockdownDuration = values.knockdownDuration;
        action->mFlightTime = values.flightTime;
        action->mDamageBonusPerPetHealth = values.damageBonusPerPetHealth;
        action->mBleedDamageBonusPerPetHealth = values.bleedDamageBonusPerPetHealth;
        action->mBleedDamagePerSecond = values.bleedDamagePerSecond;
        action->mBleedDuration = values.bleedDuration;
        action->mDazedEffect = values.dazedEffect;
        action->mDazedDuration = values.dazedDuration;
    }
}
