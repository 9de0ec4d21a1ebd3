/*
 * Keeps a regeneration modifier on a creature for a limited time. The constructor starts the
 * animation, Refresh makes the modifier and sets its strength and time, and Detach takes modifier
 * and animation away again.
 */
#include "skills/prowler/reinvigorateEffect.h"

#include "creatures/creature.h"
#include "skills/prowler/reinvigorateBonusModifier.h"

#include <algorithm>

ReinvigorateEffect::ReinvigorateEffect(Creature* creature, Action* source)
    : Effect("Reinvigorate", creature, source), mModifier(nullptr)
{
    mEndsOnDeath = true;
    mTimed = true;
    if (creature != nullptr && IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("ReinvigorateEffect", 1.0f);
    }
}

ReinvigorateEffect::~ReinvigorateEffect()
{
    Detach();
}

// Runs from Update at the end and again from the destructor; the null modifier makes the second
// call do nothing.
void ReinvigorateEffect::Detach()
{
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
        creature->StopAnimationScript("ReinvigorateEffect");
    }
    mModifier->Release();
    mModifier = nullptr;
}

void ReinvigorateEffect::Refresh(float health, float stamina, float duration)
{
    Creature* creature = mCreature.Get();
    if (creature == nullptr)
    {
        return;
    }
    if (mModifier == nullptr)
    {
        mModifier = new ReinvigorateBonusModifier();
        creature->AddBonusModifier(mModifier);
    }
    // The two bonuses are compared separately: 30 and 10 refreshed with 20 and 15 become 30 and
    // 15.
    mModifier->mHealthValue = std::max(mModifier->mHealthValue, health);
    mModifier->mStaminaValue = std::max(mModifier->mStaminaValue, stamina);
    // The values change after the modifier was added, so the attributes must be worked out again.
    creature->RecalculateAttributes();
    mDuration = std::max(mDuration, mElapsed + duration);
    mFinished = false;
}

bool ReinvigorateEffect::Update(float)
{
    if (mFinished && IsRunningOnServer())
    {
        Detach();
    }
    return !mFinished;
}
