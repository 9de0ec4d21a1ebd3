#pragma once

#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/skill.h"

class ActionTarget;

// Plays one of the creature's animation scripts aimed at a target (the
// script's events then reach the target's place); nothing when the
// creature has no such script.
void PlayAimedScript(Creature* creature, const char* name, const ActionTarget& target);

// The Witch's skills build their action class themselves: while the skill
// has a level the prototype is one of the owner's skill actions (the list
// holding its one reference) carrying the level's common values; at level 0
// it leaves the list and is released. Answers the action when the level is
// above 0, else null.
template <class T> T* BindOwnAction(Skill& skill, T*& action, SkillLevel* common)
{
    Creature* owner = skill.mOwner;
    if (owner == nullptr)
    {
        return nullptr;
    }
    if (action == nullptr)
    {
        action = new T();
        action->mExecutor = owner;
        action->mSkill = &skill;
    }
    if (skill.mLevel > 0 && common != nullptr)
    {
        if (!owner->mSkillActions.Contains(action))
        {
            owner->mSkillActions.Add(action);
        }
        common->ApplyToAction(*action);
        return action;
    }
    owner->mSkillActions.Remove(action);
    action->Release();
    action = nullptr;
    return nullptr;
}
