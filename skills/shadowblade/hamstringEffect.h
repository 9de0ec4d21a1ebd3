#pragma once

#include "creatures/effect.h"
#include "skills/slowBonusModifier.h"

// The slow of a hamstrung creature, registered as "HamstringBonusModifier".
class HamstringBonusModifier : public SlowBonusModifier
{
public:
    explicit HamstringBonusModifier(float slow);
};

// "Hamstring": slowed, and hurt for every stretch of ground covered. One per
// creature: a new strike refreshes it.
class HamstringEffect : public Effect
{
public:
    HamstringEffect(Creature* creature, Action* source);
    ~HamstringEffect() override;

    bool Update(float dt) override;
    // A strike's values: the full duration again from now, and the stronger
    // of the old and new damage and slow.
    void Refresh(float damageOnMove, float slow, float duration);

    float mDamageOnMove;
    Vector3 mLastPosition;
    // Owned; on the creature while the effect lasts.
    HamstringBonusModifier* mBonusModifier;

private:
    void RemoveModifier();
};
