#pragma once

#include "skills/seeker/seekerBlow.h"
#include "skills/skillLevels.h"

// A shield blow that stuns for a moment, then a weapon blow. A missed or
// fatal shield blow ends the combination without its second blow.
class BrutalCombinationAction : public SeekerBlow
{
public:
    BrutalCombinationAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool CanUse(Creature* creature) override;

    float mDamageBonus;
    float mShieldDamage;
    // Seconds from the shield blow to the weapon blow.
    float mAttackDelay;

private:
    void ShieldBlow(Creature* victim);
    void WeaponBlow(Creature* victim);
};

class BrutalCombination : public KeyedSkill<BrutalCombination>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonus = 0.0f;
        float shieldDamage = 0.0f;
        float attackDelay = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
