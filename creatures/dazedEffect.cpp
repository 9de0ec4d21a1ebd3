/*
 * Keeps a slow on a creature through a bonus modifier whose life is tied to the effect's. The
 * slows start at 0 and come from Extend, so it belongs before the first server Update, which
 * creates and attaches the modifier. A later Extend changes that modifier in place, and the
 * finishing Update or the destructor takes it off through Detach.
 */
#include "creatures/dazedEffect.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"

#include <algorithm>

DazedEffectBonusModifier::DazedEffectBonusModifier(float movementSlow, float attackSlow)
    : BonusModifier("DazedEffectBonusModifier"), mMovementSlow(movementSlow), mAttackSlow(attackSlow)
{
}

void DazedEffectBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->movementSpeedPercent -= mMovementSlow;
    bonuses->attackSpeedPercent -= mAttackSlow;
}

DazedEffect::DazedEffect(Creature* creature, Action* source)
    : Effect("Dazed", creature, source), mMovementSlow(0.0f), mAttackSlow(0.0f), mModifier(nullptr)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("DazedEffect", 1.0f);
    }
}

DazedEffect::~DazedEffect()
{
    // A daze dropped without its last update still gives the speed back.
    Detach();
}

void DazedEffect::Detach()
{
    // A null modifier means never attached or already detached, which lets the destructor follow a
    // finishing Update without releasing twice.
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
    }
    // The effect's own reference is given up even when the creature is gone or no longer carries
    // the modifier.
    mModifier->Release();
    mModifier = nullptr;
}

bool DazedEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    // Clients only report whether the effect is over and never attach a modifier.
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (mFinished)
    {
        if (mModifier != nullptr)
        {
            Detach();
            creature->StopAnimationScript("DazedEffect");
        }
        return false;
    }
    if (mModifier == nullptr)
    {
        mModifier = new DazedEffectBonusModifier(mMovementSlow, mAttackSlow);
        creature->AddBonusModifier(mModifier);
    }
    return true;
}

void DazedEffect::Extend(float movementSlow, float attackSlow, float duration)
{
    // The duration starts at -1, so the first real one wins. Each value is compared separately:
    // slows of 0.3 and 0.1 extended by 0.2 and 0.5 become 0.3 and 0.5.
    mDuration = std::max(mDuration, duration);
    mMovementSlow = std::max(mMovementSlow, movementSlow);
    mAttackSlow = std::max(mAttackSlow, attackSlow);
    if (mModifier != nullptr)
    {
        mModifier->mMovementSlow = mMovementSlow;
        mModifier->mAttackSlow = mAttackSlow;
        if (Creature* creature = mCreature.Get())
        {
            creature->RecalculateAttributes();
        }
    }
    mFinished = false;
}
