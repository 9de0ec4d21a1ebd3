#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"

// One spread of arrows into a cone in front of the Prowler: each enemy hit
// takes a share of the weapon damage and a push that both fall off with
// distance, and those close by are knocked down.
class MultishotAction : public Attack
{
public:
    MultishotAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;
    bool IsInRange(const ActionTarget& target) override;
    float GetRange() override;

    float mMinPercentDamage;
    float mMaxPercentDamage;
    float mMinKnockbackDistance;
    float mMaxKnockbackDistance;
    float mKnockdownRange;
    float mKnockdownDuration;
    float mMinEffectRange;
    float mMaxEffectRange;
    // Radians.
    float mAngle;
    // 0 or less: no limit.
    int mMaxTargets;

private:
    void Spread(Creature* executor);
};

class MultiShot : public KeyedSkill<MultiShot>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float minPercentDamage = 0.0f;
        float maxPercentDamage = 0.0f;
        float minKnockbackDistance = 0.0f;
        float maxKnockbackDistance = 0.0f;
        float knockdownRange = 0.0f;
        float knockdownDuration = 0.0f;
        float minEffectRange = 0.0f;
        float maxEffectRange = 0.0f;
        float angle = 0.0f;
        int maxTargets = 0;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    MultishotAction* mAction = nullptr;
};
