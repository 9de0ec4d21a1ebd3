#pragma once

#include "creatures/attack.h"
#include "creatures/creature.h"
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
