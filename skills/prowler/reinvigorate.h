#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"

// Raises the health and stamina regeneration of a friend for a while, or
// half as much on the Prowler itself.
class ReinvigorateAction : public Action
{
public:
    ReinvigorateAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

    float mDuration;
    float mStaminaRegenerationBonus;
    float mHealthRegenerationBonus;
};

class Reinvigorate : public KeyedSkill<Reinvigorate>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float duration = 0.0f;
        float staminaRegenerationBonus = 0.0f;
        float healthRegenerationBonus = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ReinvigorateAction* mAction = nullptr;
};
