#pragma once

#include "creatures/actionModifier.h"
#include "skills/skillLevels.h"
#include "skills/skillRules.h"

// Turns a plain weapon blow into a miss now and then, for stamina. Weapon
// skills (actions with names of their own) are never dodged.
class DodgeActionModifier : public ActionModifier
{
public:
    DodgeActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // World time of the last dodge.
    double mLastDodge = 0.0;
    float mCooldown = 0.0f;
    // 0..1.
    float mChance = 0.0f;
    float mStaminaCost = 0.0f;
};

class Dodge : public KeyedSkill<Dodge>
{
public:
    ~Dodge() override;
    void SetLevel(int level) override;

    struct Level
    {
        float percentChance = 0.0f;
        float staminaCost = 0.0f;
        float cooldown = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    DodgeActionModifier* mModifier = nullptr;
};
