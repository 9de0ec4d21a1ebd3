#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"
#include "skills/templar/seraphimBlade.h"

// A sweeping blow at every enemy in a wide arc in front of the Templar: it
// cannot miss, and every creature it hits charges the seraphim blade.
class AngelicArcAction : public Attack
{
public:
    AngelicArcAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;
    bool IsInRange(const ActionTarget& target) override;
    float GetRange() override;

    float mPercentDamagePerTarget;
    float mPercentArmorPenetration;
    SeraphimBladeLevel mBlade;

private:
    void Sweep(Creature* executor);
};

class AngelicArc : public KeyedSkill<AngelicArc>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentDamagePerTarget = 0.0f;
        float percentArmorPenetration = 0.0f;
        SeraphimBladeLevel blade;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    // The owner's skill actions hold it while the level is above 0.
    Action* mAction = nullptr;
};
