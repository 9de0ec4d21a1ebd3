#pragma once

#include "creatures/effect.h"

class ReinvigorateBonusModifier;

// "Reinvigorate": raised regeneration for a while. A weaker or shorter cast
// never weakens or shortens the one a creature has.
class ReinvigorateEffect : public Effect
{
public:
    ReinvigorateEffect(Creature* creature, Action* source);
    ~ReinvigorateEffect() override;
    bool Update(float dt) override;
    void Refresh(float health, float stamina, float duration);

    // Server only; made by the first refresh.
    ReinvigorateBonusModifier* mModifier;

private:
    void Detach();
};
