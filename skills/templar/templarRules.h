#pragma once

#include "creatures/action.h"
#include "creatures/creature.h"

// The creature a friendly cast works on: its target creature, or its
// executor when it was aimed at itself without naming a creature.
inline Creature* GetFriendlyCastTarget(Action& action)
{
    if (Creature* creature = action.mTarget.GetCreature())
    {
        return creature;
    }
    return action.mTarget.mKind == TARGET_SELF ? action.GetExecutor() : nullptr;
}

// The shared timeline of the friendly casts: a target that died or is
// leaving interrupts the cast (the update goes on), and in the update in
// which the casting time passes the cast resolves once and ends. True when
// it is time to resolve.
inline bool AdvanceFriendlyCast(Action& action, Creature* target)
{
    if (target == nullptr || !target->IsAlive())
    {
        action.End(END_INTERRUPTED);
    }
    return target != nullptr && action.HasPassed(action.mCastingTime);
}
