#pragma once

#include "creatures/attack.h"

// The shared timeline of the Shadowblade's melee strikes: the victim's
// position is noted at the start, the target is watched while the strike is
// cast, and in the one update in which the blow's moment passes the blow
// lands once and the strike ends.
class ShadowbladeBlow : public Attack
{
public:
    explicit ShadowbladeBlow(const char* name);

    bool Start(Creature* executor, const ActionTarget& target) override;
    bool Update(float dt) override;

    // A victim that stepped this far from where it stood at the start
    // dodged the blow.
    static constexpr float kEscapeDistance = 3.5f;

    // Hit factor 1 while the victim stays within distance of its starting
    // point, else 0.
    float HitFactorWithin(Creature* victim, float distance) const;
    // The angle between the victim's and the executor's facings: 0 from
    // straight behind, pi face to face.
    static float FacingAngle(Creature* executor, Creature* victim);
    // The weapon blow of the executor's first active weapon.
    void TakeWeaponDamage(Creature* executor);
    // Adds amount to the blow, a third to each physical component.
    void AddPhysical(float amount);

protected:
    // When the blow lands; the casting time unless the strike says otherwise.
    virtual float GetBlowMoment();
    virtual void Land(Creature* executor, Creature* victim) = 0;
};
