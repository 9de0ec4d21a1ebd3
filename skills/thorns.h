#pragma once

#include "skills/skillLevels.h"
#include "skills/skillRules.h"

class ThornsActionModifier;

// A passive that returns part of close weapon blows to the attacker.
class Thorns : public KeyedSkill<Thorns>
{
public:
    ~Thorns() override;
    void SetLevel(int level) override;

    struct Level
    {
        float fixedDamageReturned = 0.0f;
        float percentDamageReturned = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ThornsActionModifier* mModifier = nullptr;
};
