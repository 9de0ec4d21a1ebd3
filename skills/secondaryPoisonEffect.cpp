/*
 * Once its amount is nonzero, a server update of the effect hangs a modifier on the creature that
 * adds that amount to six damage sensitivities; finishing or destroying the effect takes it off
 * again.
 */
#include "skills/secondaryPoisonEffect.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"

SecondaryPoisonEffectBonusModifier::SecondaryPoisonEffectBonusModifier(float amount)
    : BonusModifier("SecondaryPoisonEffectBonusModifier"), mAmount(amount)
{
}

void SecondaryPoisonEffectBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->poisonSensitivity += mAmount;
    bonuses->coldSensitivity += mAmount;
    bonuses->fireSensitivity += mAmount;
    bonuses->magicSensitivity += mAmount;
    bonuses->lightningSensitivity += mAmount;
    bonuses->physicalSensitivity += mAmount;
}

SecondaryPoisonEffect::SecondaryPoisonEffect(Creature* creature, Action* source)
    : Effect("SecondaryPoison", creature, source), mAmount(0.0f), mModifier(nullptr)
{
}

SecondaryPoisonEffect::~SecondaryPoisonEffect()
{
    Detach();
}

void SecondaryPoisonEffect::Detach()
{
    // Both a finished Update and the destructor come here, so the null pointer has to make the
    // second call do nothing.
    if (mModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    if (creature != nullptr && creature->HasBonusModifier(mModifier))
    {
        creature->RemoveBonusModifier(mModifier);
    }
    mModifier->Release();
    mModifier = nullptr;
}

bool SecondaryPoisonEffect::Update(float)
{
    if (!IsRunningOnServer())
    {
        return !mFinished;
    }
    if (mFinished)
    {
        Detach();
        return false;
    }
    // The modifier copies the amount here, so a later change to mAmount does not reach it. While
    // the amount is 0, nothing is attached.
    if (mModifier == nullptr && mAmount != 0.0f)
    {
        mModifier = new SecondaryPoisonEffectBonusModifier(mAmount);
        mCreature->AddBonusModifier(mModifier);
    }
    return true;
}
