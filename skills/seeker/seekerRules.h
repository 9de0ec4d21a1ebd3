#pragma once

#include "creatures/attack.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "util/math/vector3.h"

#include <cmath>

// A target that has stepped this far from where it stood when a Seeker's
// blow was started has slipped out of it.
constexpr float kSeekerBlowEscapeDistance = 3.5f;

// The Seeker's blows do not roll: they land in full unless the target got
// away from the spot the blow was aimed at.
inline float SeekerBlowFactor(const Attack& attack, Creature* target)
{
    if (target == nullptr)
    {
        return 0.0f;
    }
    const Vector3 moved = target->mPosition - attack.mRecordedPosition;
    const float distance = std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z);
    return distance < kSeekerBlowEscapeDistance ? 1.0f : 0.0f;
}

// Physical damage added evenly to the three physical parts.
inline void AddPhysicalThirds(Damage& damage, float amount)
{
    const float third = amount / 3.0f;
    damage.mPhysical = damage.mPhysical + Vector3(third, third, third);
}

// The Seeker's explosives: a lethal weapon hit, half of it fire and the other
// half split evenly over the three physical parts.
inline Damage FireAndPhysical(float amount)
{
    Damage damage;
    damage.ClearAmounts();
    damage.mFire = amount / 2.0f;
    const float sixth = amount / 6.0f;
    damage.mPhysical = Vector3(sixth, sixth, sixth);
    damage.mLethal = true;
    damage.mKind = DAMAGE_WEAPON;
    return damage;
}
