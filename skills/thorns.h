#pragma once

#include "creatures/skill.h"
#include "skills/skillRules.h"

class ThornsActionModifier;

// A passive that returns part of close weapon blows to the attacker.
class Thorns : public Skill
{
public:
    ~Thorns() override;
    void LoadLevel(XMLNode* levelElement, int index) override;
    void SetLevel(int level) override;

    struct Level
    {
        float fixedDamageReturned = 0.0f;
        float percentDamageReturned = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    ThornsActionModifier* mModifier = nullptr;
};
