#pragma once

#include "creatures/bonusModifier.h"

// The shooting stance's trade: slower on foot, quicker with the bow.
class ProwlBonusModifier : public BonusModifier
{
public:
    ProwlBonusModifier(float movementSpeedPenalty, float attackSpeedBonus);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mMovementSpeedPenalty;
    float mAttackSpeedBonus;
};
