#pragma once

#include "creatures/attack.h"

// A Seeker's blow at one enemy. On the server it starts aimed at the spot the
// target stands on (a target that steps away from it slips out of the blow,
// SeekerBlowFactor) and plays the animation script of the action's name; a
// client's copy only mirrors it.
class SeekerBlow : public Attack
{
public:
    explicit SeekerBlow(const char* name);
    bool Start(Creature* executor, const ActionTarget& target) override;

protected:
    // The weapon's damage with bonus added evenly to its physical parts, a
    // critical hit, dealt to the victim unless it got away (mHitFactor 0).
    void LandWeaponBlow(Creature* victim, float bonus);
};

// A weapon blow that lands in full at the end of its casting with its damage
// bonus and, when it hits a victim that lives on, leaves its mark there
// (MarkVictim). It needs a melee weapon; a target lost while the blow is cast
// ends it.
class MarkingSeekerBlow : public SeekerBlow
{
public:
    explicit MarkingSeekerBlow(const char* name);
    bool CanUse(Creature* creature) override;
    bool Update(float dt) override;

    float mDamageBonus = 0.0f;

protected:
    virtual void MarkVictim(Creature* victim) = 0;
    // The blow's values into a clone, after the action's own.
    void CopyBlowTo(MarkingSeekerBlow& clone) const;
};
