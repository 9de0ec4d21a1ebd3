/*
 * Slows a creature's movement and attacks through a bonus modifier that the effect makes at its
 * first server update and owns until Detach. Extend raises the stored strengths and, once the
 * modifier exists, hands them on to it. Detach runs when Update finds the effect finished, and
 * again from the destructor.
 */
#include "skills/prowler/suppressedEffect.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"

#include <algorithm>

SuppressedEffectBonusModifier::SuppressedEffectBonusModifier(float movementSlow, float attackSlow)
    : BonusModifier("SuppressedEffectBonusModifier"), mMovementSlow(movementSlow), mAttackSlow(attackSlow)
{
}

void SuppressedEffectBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    // Slows are positive numbers taken off the percent bonuses: a slow of 30 lowers each value by
    // 30.
    bonuses->movementSpeedPercent -= mMovementSlow;
    bonuses->attackSpeedPercent -= mAttackSlow;
}

SuppressedEffect::SuppressedEffect(Creature* creature, Action* source)
    : Effect("Suppressed", creature, source), mMovementSlow(0.0f), mAttackSlow(0.0f), mModifier(nullptr)
{
    mEndsOnDeath = true;
    if (creature != nullptr && IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("SuppressedEffect", 1.0f);
    }
}

SuppressedEffect::~SuppressedEffect()
{
    Detach();
}

void SuppressedEffect::Detach()
{
    // Null means nothing was attached or it is already gone, so a second call does nothing.
    if (mModifier == nullptr)
    {
        return;
    }
    if (Creature* creature = mCreature.Get())
    {
        if (creature->HasBonusModifier(mModifier))
        {
            creature->RemoveBonusModifier(mModifier);
        }
        creature->StopAnimationScript("SuppressedEffect");
    }
    mModifier->Release();
    mModifier = nullptr;
}

bool SuppressedEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (mFinished)
    {
        Detach();
        return false;
    }
    if (mModifier == nullptr)
    {
        mModifier = new SuppressedEffectBonusModifier(mMovementSlow, mAttackSlow);
        creature->AddBonusModifier(mModifier);
    }
    return true;
}

void SuppressedEffect::Extend(float movementSlow, float attackSlow, float duration)
{
    mDuration = std::max(mDuration, duration);
    mMovementSlow = std::max(mMovementSlow, movementSlow);
    mAttackSlow = std::max(mAttackSlow, attackSlow);
    // Apply reads the modifier's own fields, so new strengths count only once they are copied
    // there and the attributes recalculated.
    if (mModifier != nullptr)
    {
        mModifier->mMovementSlow = mMovementSlow;
        mModifier->mAttackSlow = mAttackSlow;
        if (Creature* creature = mCreature.Get())
        {
            creature->RecalculateAttributes();
        }
    }
    // An effect marked finished but not yet updated carries on with the modifier it has.
    mFinished = false;
}
