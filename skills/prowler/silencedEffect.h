#pragma once

#include "creatures/effect.h"

// "Silenced": its creature cannot use actions that cost mana while it lasts.
// The giver sets how long.
class SilencedEffect : public Effect
{
public:
    SilencedEffect(Creature* creature, Action* source);
    ~SilencedEffect() override;
    bool Update(float dt) override;

private:
    void Undo();

    // The silence counter was raised and still owes lowering.
    bool mApplied;
};
