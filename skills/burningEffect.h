#pragma once

#include "creatures/effect.h"

// "Burning": the flames a fire relic sets on its victims. The relic deals the
// damage; the effect only shows it.
class BurningEffect : public Effect
{
public:
    BurningEffect(Creature* creature, Action* source);
    bool Update(float dt) override;

private:
    bool mPlaying;
};
