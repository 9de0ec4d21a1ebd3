#pragma once

#include "creatures/actionModifier.h"

#include <vector>

// While prowling, a plain shot fired with mana and stamina left for another
// one hits harder.
class ProwlActionModifier : public ActionModifier
{
public:
    ProwlActionModifier(float manaCostPerShot, float staminaCostPerShot, float damageBonus);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mManaCostPerShot;
    float mStaminaCostPerShot;
    float mDamageBonus;
    // The shots that earned the bonus and have not delivered it yet.
    std::vector<SmartPointer<Action>> mStrongShots;
};
