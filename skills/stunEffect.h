#pragma once

#include "creatures/effect.h"

// "Stun": the creature can neither move, attack nor use any action with a
// cost, and what it was casting is interrupted. Givers look the stun up by
// name and lengthen the one there is, so stuns never stack.
class StunEffect : public Effect
{
public:
    StunEffect(Creature* creature, Action* source);
    ~StunEffect() override;
    bool Update(float dt) override;

private:
    void Lower();

    // The counters were raised on the server and still owe lowering.
    bool mApplied;
};
