/*
 * Adds a health and a stamina percentage to a creature's regeneration bonuses, on top of what is
 * already summed there.
 */
#include "skills/prowler/reinvigorateBonusModifier.h"

#include "creatures/attributeBonuses.h"

ReinvigorateBonusModifier::ReinvigorateBonusModifier()
    : BonusModifier("ReinvigorateBonusModifier"), mHealthValue(0.0f), mStaminaValue(0.0f)
{
}

void ReinvigorateBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->healthRegenerationPercent += mHealthValue;
    bonuses->staminaRegenerationPercent += mStaminaValue;
}
