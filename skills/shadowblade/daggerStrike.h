#pragma once

#include "skills/shadowblade/shadowbladeBlow.h"
#include "skills/skillLevels.h"

// A strike of fixed physical damage at a chosen moment, whatever the hand
// holds, stronger from behind.
class DaggerStrikeAction : public ShadowbladeBlow
{
public:
    DaggerStrikeAction();

    Action* Clone() override;
    bool CanUse(Creature* creature) override;
    float GetRange() override;
    bool IsInRange(const ActionTarget& target) override;

    // The dagger reaches a victim that has not gone this far from where it
    // stood.
    static constexpr float kEscapeDistance = 7.0f;
    // A little over pi: the widest facing angle there is.
    static constexpr float kWidestAngle = 3.15f;

protected:
    float GetBlowMoment() override;
    void Land(Creature* executor, Creature* victim) override;
};

class DaggerStrike : public KeyedSkill<DaggerStrike>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damage = 0.0f;
        float damageTime = 0.0f;
        float percentDamageBonusFromBehind = 0.0f;
        float fullDamageAngle = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
