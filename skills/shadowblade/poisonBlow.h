#pragma once

#include "skills/shadowblade/shadowbladeBlow.h"

class Effect;

// The poisoned weapon blows: the weapon's damage with the skill's bonus
// added to its poison, critical, and on a hit on a living victim the skill's
// poison.
class PoisonBlow : public ShadowbladeBlow
{
public:
    explicit PoisonBlow(const char* name);

protected:
    void Land(Creature* executor, Creature* victim) override;
    virtual float GetPoisonBonus() = 0;
    virtual void Poison(Creature* victim) = 0;
};

// The counter every poison of the Shadowblade raises once on the server
// while it lasts and lowers exactly once, whichever way it ends.
class PoisonedMark
{
public:
    void Raise(Effect& effect);
    void Lower(Effect& effect);

private:
    bool mRaised = false;
};
