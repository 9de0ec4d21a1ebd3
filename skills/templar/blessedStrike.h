#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"

// A holy blow that needs the seraphim blade: magic damage for every charge
// left, the whole blade spent at the hit, and a splash around the spot where
// the target stood when the blow started.
class BlessedStrikeAction : public Attack
{
public:
    BlessedStrikeAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;

    float mDamageBonus;
    float mDamageBonusPerRemainingUse;
    float mPercentSplashDamage;
    float mSplashRange;
    float mMinDamage;

private:
    void Strike(Creature* executor);
};

class BlessedStrike : public KeyedSkill<BlessedStrike>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonus = 0.0f;
        float damageBonusPerRemainingUse = 0.0f;
        float percentSplashDamage = 0.0f;
        float splashRange = 0.0f;
        float minDamage = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};

// A target that moved this far from where it stood when a Templar's blow
// started is missed.
constexpr float kTemplarBlowEscapeDistance = 3.5f;
