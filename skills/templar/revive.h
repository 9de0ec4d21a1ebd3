#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"

// Brings a dead ally back on the spot with a share of its pools, before its
// game mode respawns it; the ally's respawn countdown stands still while the
// Templar casts.
class ReviveAction : public Action
{
public:
    ReviveAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // A dead (or leaving) ally, never the Templar itself.
    bool IsValidTarget(const ActionTarget& target) override;

    float mPercentHealthAfterRevive;
    float mPercentManaAfterRevive;
    float mPercentStaminaAfterRevive;
    float mInvulnerabilityDuration;

private:
    void Raise(Creature* executor, Creature* target);
    // The end's clean-up ran.
    bool mCleanedUp;
};

class Revive : public KeyedSkill<Revive>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentHealthAfterRevive = 0.0f;
        float percentManaAfterRevive = 0.0f;
        float percentStaminaAfterRevive = 0.0f;
        float invulnerabilityDuration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
