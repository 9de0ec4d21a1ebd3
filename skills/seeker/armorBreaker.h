#pragma once

#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/seeker/seekerBlow.h"
#include "skills/skillLevels.h"

// Takes its value off the armor percent bonus.
class ArmorBreakBonusModifier : public BonusModifier
{
public:
    explicit ArmorBreakBonusModifier(float value);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mValue;
};

// "ArmorBreak": the armor one strike took away, for a while. Every strike
// leaves its own, so that several strikes add up.
class ArmorBreakEffect : public Effect
{
public:
    ArmorBreakEffect(Creature* creature, Action* source);
    ~ArmorBreakEffect() override;
    bool Update(float dt) override;

    // The larger reduction and the longer duration (from the effect's start)
    // win.
    void Extend(float reduction, float duration);

    // Fraction taken off the armor percent bonus.
    float mReduction;
    // Owned; attached on the server from the first update to the end.
    ArmorBreakBonusModifier* mBonusModifier;

private:
    void Detach();
};

// A weapon blow that lowers the victim's armor.
class ArmorBreakerAction : public MarkingSeekerBlow
{
public:
    ArmorBreakerAction();
    Action* Clone() override;

    float mArmorReductionDuration;
    float mArmorReductionPercent;

protected:
    void MarkVictim(Creature* victim) override;
};

class ArmorBreaker : public KeyedSkill<ArmorBreaker>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonus = 0.0f;
        float armorReductionDuration = 0.0f;
        float armorReductionPercent = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
