#pragma once

#include "creatures/effect.h"

class SpeedBonusModifier;

// "Entangle": a net that holds its creature still at first and lets go
// evenly over the slow duration.
class EntangleEffect : public Effect
{
public:
    EntangleEffect(Creature* creature, Action* source);
    ~EntangleEffect() override;
    bool Update(float dt) override;

    float mSlowDuration;
    float mSlowElapsed;
    // Server only; owned.
    SpeedBonusModifier* mModifier;

private:
    void Detach();
};
