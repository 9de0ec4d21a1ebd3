#pragma once

#include "creatures/bonusModifier.h"

// Takes its value off the movement-speed percent bonus (0.3 is 30 % slower).
// The skill that makes it chooses the name it registers under.
class SlowBonusModifier : public BonusModifier
{
public:
    SlowBonusModifier(const char* name, float value);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mValue;
};
