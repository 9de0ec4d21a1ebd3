#pragma once

#include "creatures/bonusModifier.h"
#include "creatures/effect.h"

// Slows the movement and attacks of a creature under suppressive fire.
class SuppressedEffectBonusModifier : public BonusModifier
{
public:
    SuppressedEffectBonusModifier(float movementSlow, float attackSlow);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mMovementSlow;
    float mAttackSlow;
};

// "Suppressed": pinned down by volleys. Every volley extends the one its
// victim has; the stronger slow and the later end win.
class SuppressedEffect : public Effect
{
public:
    SuppressedEffect(Creature* creature, Action* source);
    ~SuppressedEffect() override;
    bool Update(float dt) override;
    void Extend(float movementSlow, float attackSlow, float duration);

    float mMovementSlow;
    float mAttackSlow;
    // Server only; made at the first update.
    SuppressedEffectBonusModifier* mModifier;

private:
    void Detach();
};
