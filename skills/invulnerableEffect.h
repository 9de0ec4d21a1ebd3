#pragma once

#include "creatures/effect.h"

// "Invulnerable": every amount of damage the creature takes is 0 while it
// lasts.
class InvulnerableEffect : public Effect
{
public:
    InvulnerableEffect(Creature* creature, Action* source);
    ~InvulnerableEffect() override;
    bool Update(float dt) override;

private:
    void Lower();

    bool mApplied;
};
