#pragma once

#include "creatures/bonusModifier.h"

// Adds its value to the movement-speed percent bonus (0.1 is 10 % faster).
// The skill that makes it chooses the name it registers under.
class SpeedBonusModifier : public BonusModifier
{
public:
    SpeedBonusModifier(const char* name, float value);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mValue;
};
