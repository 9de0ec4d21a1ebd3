#pragma once

#include "creatures/bonusModifier.h"
#include "creatures/effect.h"

// Slows its creature's movement and attacks while the daze lasts.
class DazedEffectBonusModifier : public BonusModifier
{
public:
    DazedEffectBonusModifier(float movementSlow, float attackSlow);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mMovementSlow;
    float mAttackSlow;
};

// "Dazed": a slow of movement and attacks. Every giver extends the one its
// victim already has; a weaker daze never weakens a stronger one.
class DazedEffect : public Effect
{
public:
    DazedEffect(Creature* creature, Action* source);
    ~DazedEffect() override;
    bool Update(float dt) override;

    // The longer duration and the stronger slows win; a finished daze starts
    // over.
    void Extend(float movementSlow, float attackSlow, float duration);

    float mMovementSlow;
    float mAttackSlow;
    // Made on the server at the first update; attached while the daze lasts.
    DazedEffectBonusModifier* mModifier;

private:
    void Detach();
};
