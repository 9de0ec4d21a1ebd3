#pragma once

#include "creatures/action.h"
#include "creatures/animationScript.h"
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

// The start of a cast aimed at one creature: on the server the target is
// taken and the costs paid, and the executor plays the script of the action's
// name aimed at the target (a creature without it is logged); a client's copy
// only mirrors the cast. Answers what Start answers.
inline bool StartAimedCast(Action& action, Creature* executor, const ActionTarget& target)
{
    if (!action.IsRunningOnServer())
    {
        return true;
    }
    if (!action.StartBase(executor, target))
    {
        return false;
    }
    if (AnimationScript* script = executor->GetAnimationScript(action.GetName(), true))
    {
        script->SetTarget(action.mTarget);
        executor->PlayAnimationScript(script, 1.0f);
    }
    return true;
}
