#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creature.h"

namespace
{
// Stops the current base script and plays the named one in its place; a
// creature without scripts only keeps track of the state.
AnimationScript* ReplaceBaseScript(Creature* creature, const char* name)
{
    if (creature->mBaseScript != nullptr)
    {
        creature->mBaseScript->Stop();
    }
    AnimationScript* script =
        creature->mAnimationScripts != nullptr ? creature->mAnimationScripts->Find(name, true) : nullptr;
    if (script != nullptr && script->GetOwner() != nullptr)
    {
        script->Play(1.0f);
    }
    return script;
}
} // namespace

void Creature::PlayIdleAnimation()
{
    if (mBaseAnimationState == 0)
    {
        return;
    }
    mBaseScript = ReplaceBaseScript(this, mState == STATE_DEAD ? mDeadScriptName.GetText() : mIdleScriptName.GetText());
    mBaseAnimationState = 0;
}

void Creature::PlayMoveAnimation()
{
    if (mBaseAnimationState == 1)
    {
        return;
    }
    mBaseScript = ReplaceBaseScript(this, mMoveScriptName.GetText());
    mBaseAnimationState = 1;
}
