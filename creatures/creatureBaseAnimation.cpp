#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creature.h"

namespace
{
// Stops the current base script and plays the named one in its place; a
// creature without scripts only keeps track of the state. The new script is
// the base script before it plays, so that the server does not send it as a
// play: clients run their base scripts from the names they are sent.
void ReplaceBaseScript(Creature* creature, const char* name)
{
    if (creature->mBaseScript != nullptr)
    {
        creature->mBaseScript->Stop();
    }
    AnimationScript* script =
        creature->mAnimationScripts != nullptr ? creature->mAnimationScripts->Find(name, true) : nullptr;
    creature->mBaseScript = script;
    if (script != nullptr && script->GetOwner() != nullptr)
    {
        creature->PlayAnimationScript(script, 1.0f);
    }
}
} // namespace

void Creature::PlayIdleAnimation()
{
    if (mBaseAnimationState == 0)
    {
        return;
    }
    ReplaceBaseScript(this, mState == STATE_DEAD ? mDeadScriptName.GetText() : mIdleScriptName.GetText());
    mBaseAnimationState = 0;
}

void Creature::PlayMoveAnimation()
{
    if (mBaseAnimationState == 1)
    {
        return;
    }
    ReplaceBaseScript(this, mMoveScriptName.GetText());
    mBaseAnimationState = 1;
}
