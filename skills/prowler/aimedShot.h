#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"

// A heavy arrow with a flight time: it pierces armor, pushes the target back
// along the line the Prowler faced when it let go, and knocks down a target
// that is dazed already.
class AimedShotAction : public Attack
{
public:
    AimedShotAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

    float mDamageAmount;
    float mPercentArmorPenetration;
    float mKnockbackDistance;
    float mKnockdownDurationWhenDazed;
    float mFlightTime;

    bool mLaunched;
    Vector3 mLaunchFacing;
    Vector3 mLaunchTargetPosition;

private:
    void Hit(Creature* target);
};

class AimedShot : public KeyedSkill<AimedShot>
{
public:
    ~AimedShot() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damage = 0.0f;
        float percentArmorPenetration = 0.0f;
        float knockbackDistance = 0.0f;
        float knockdownDurationWhenDazed = 0.0f;
        float flightTime = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    AimedShotAction* mAction = nullptr;
};
