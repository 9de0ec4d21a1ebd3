#pragma once

#include "creatures/actionModifier.h"
#include "util/sharedObject.h"

// Hands part of every close weapon blow back to the attacker: a share of the
// damage its creature takes after its defence, plus a fixed amount. Bows,
// long reaches and damage over time are not returned.
class ThornsActionModifier : public ActionModifier
{
public:
    // source: the action credited with the returned damage (may be null).
    ThornsActionModifier(const char* name, Action* source);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // Fraction of the damage returned.
    float mPercentReturned = 0.0f;
    float mFixedReturned = 0.0f;
    SmartPointer<Action> mSource;
};
