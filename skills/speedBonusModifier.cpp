/*
 * Raises the shared movement-speed sum in place, so it adds to what other modifiers contribute.
 */
#include "skills/speedBonusModifier.h"

#include "creatures/attributeBonuses.h"

SpeedBonusModifier::SpeedBonusModifier(const char* name, float value) : BonusModifier(name), mValue(value) {}

void SpeedBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->movementSpeedPercent += mValue;
}
