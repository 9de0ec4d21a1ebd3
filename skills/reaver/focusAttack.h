#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"

// One heavy blow: a bonus, more against a stunned target, and a chance that
// the wound bleeds. Every use that bleeds leaves a bleed of its own.
class FocusAttackAction : public Attack
{
public:
    FocusAttackAction();
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
};

class FocusAttack : public KeyedSkill<FocusAttack>
{
public:
    void SetLevel(int level) override;

    struct Level : SkillLevel
    {
        float damageBonus = 0.0f;
        float bleedChance = 0.0f;
        float bleedDamagePerSecond = 0.0f;
        // Kept with the level; the blow's bleed cuts nothing per action.
        float bleedDamageOnMove = 0.0f;
        float bleedDuration = 0.0f;
        float incapacitatedDamageBonus = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
