#pragma once

#include "creatures/bonusModifier.h"
#include "creatures/effect.h"

// Makes its creature more sensitive to every kind of damage.
class SecondaryPoisonEffectBonusModifier : public BonusModifier
{
public:
    explicit SecondaryPoisonEffectBonusModifier(float amount);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mAmount;
};

// "SecondaryPoison": a poison's lingering weakness. Only a giver that sets the
// amount makes it do anything; one rebuilt by name (on a client, or from a
// message) has an amount of 0 and changes nothing.
class SecondaryPoisonEffect : public Effect
{
public:
    SecondaryPoisonEffect(Creature* creature, Action* source);
    ~SecondaryPoisonEffect() override;
    bool Update(float dt) override;

    float mAmount;
    SecondaryPoisonEffectBonusModifier* mModifier;

private:
    void Detach();
};
