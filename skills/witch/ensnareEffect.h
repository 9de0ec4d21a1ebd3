#pragma once

#include "creatures/effect.h"

// "Ensnare": the creature is held where it stood and hurt while the curse
// holds it; anything that moves it more than half a unit frees it.
class EnsnareEffect : public Effect
{
public:
    EnsnareEffect(Creature* creature, Action* source);
    ~EnsnareEffect() override;
    bool Update(float dt) override;

    // Physical damage per second; 0 until the curse sets it.
    float mDamagePerSecond = 0.0f;
    Vector3 mAnchor;

private:
    void LetGo();
    // The movement block was raised on the server and still owes lowering.
    bool mHolding = false;
};
