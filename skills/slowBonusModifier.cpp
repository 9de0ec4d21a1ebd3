/*
 * Lowers the shared movement-speed sum in place, so several slows and speed-ups add together.
 */
#include "skills/slowBonusModifier.h"

#include "creatures/attributeBonuses.h"

SlowBonusModifier::SlowBonusModifier(const char* name, float value) : BonusModifier(name), mValue(value) {}

void SlowBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->movementSpeedPercent -= mValue;
}
