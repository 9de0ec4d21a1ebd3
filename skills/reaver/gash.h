#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"

// One weapon blow with a bonus that always leaves the target bleeding when
// it lands.
class GashAction : public Attack
{
public:
    GashAction();
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
};

class Gash : public KeyedSkill<Gash>
{
public:
    void SetLevel(int level) override;

    struct Level : SkillLevel
    {
        float damageBonus = 0.0f;
        float bleedDamagePerSecond = 0.0f;
        float bleedDuration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // The owner's skill actions hold it.
    Action* mAction = nullptr;
};
