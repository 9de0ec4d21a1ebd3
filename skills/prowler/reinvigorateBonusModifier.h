#pragma once

#include "creatures/bonusModifier.h"

// Faster health and stamina regeneration while reinvigorated.
class ReinvigorateBonusModifier : public BonusModifier
{
public:
    ReinvigorateBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mHealthValue;
    float mStaminaValue;
};
