#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"

// Fires a net at an enemy: once it lands the target is entangled, and a
// target caught on the move is knocked down as well.
class EntangleAction : public Action
{
public:
    EntangleAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

    float mSlowDuration;
    float mKnockdownDuration;
    float mFlightTime;

    bool mLaunched;
    bool mHasLastPosition;
    // Where the target stood in the previous tick.
    Vector3 mLastTargetPosition;
};

class Entangle : public KeyedSkill<Entangle>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float slowDuration = 0.0f;
        float knockdownDuration = 0.0f;
        float flightTime = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    EntangleAction* mAction = nullptr;
};
