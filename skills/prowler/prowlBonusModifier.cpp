/*
 * Shifts two speed percentages by fixed amounts, on top of what other bonuses contributed; the
 * penalty is given as a positive number and subtracted.
 */
#include "skills/prowler/prowlBonusModifier.h"

#include "creatures/attributeBonuses.h"

ProwlBonusModifier::ProwlBonusModifier(float movementSpeedPenalty, float attackSpeedBonus)
    : BonusModifier("ProwlBonusModifier"), mMovementSpeedPenalty(movementSpeedPenalty),
      mAttackSpeedBonus(attackSpeedBonus)
{
}

void ProwlBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->movementSpeedPercent -= mMovementSpeedPenalty;
    bonuses->attackSpeedPercent += mAttackSpeedBonus;
}
