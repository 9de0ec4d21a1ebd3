#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"

class Effect;
class SpeedBonusModifier;

// The travelling stance: faster on foot until the Prowler takes damage or
// does anything else. Taking it ends the shooting stance.
class ScoutAction : public Action
{
public:
    ScoutAction();
    ~ScoutAction() override;

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    float mMovementSpeedBonus;
    // Owned while the stance is in place.
    SpeedBonusModifier* mBonusModifier;
    Effect* mMarker;

private:
    void LeaveStance(Creature* executor);
};

class Scout : public KeyedSkill<Scout>
{
public:
    ~Scout() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float movementSpeedBonus = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ScoutAction* mAction = nullptr;
};
