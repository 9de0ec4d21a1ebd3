/*
 * Plays a creature's named animation script at a target, which is set before the script starts so
 * that it is already aimed.
 */
#include "skills/Witch/witchRules.h"

#include "creatures/animationScript.h"

void PlayAimedScript(Creature* creature, const char* name, const ActionTarget& target)
{
    if (creature == nullptr || creature->mAnimationScripts == nullptr)
    {
        return;
    }
    AnimationScript* script = creature->GetAnimationScript(name, false);
    if (script == nullptr)
    {
        return;
    }
    script->SetTarget(target);
    creature->PlayAnimationScript(script, 1.0f);
}
