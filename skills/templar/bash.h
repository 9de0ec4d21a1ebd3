#pragma once

#include "creatures/attack.h"
#include "creatures/skill.h"
#include "skills/templar/seraphimBlade.h"

class Item;

// A shield blow: extra physical damage, a knock-back, maybe a stun, and on a
// hit charges for the seraphim blade.
class BashAction : public Attack
{
public:
    BashAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;

    float mKnockBackDistance;
    float mDamageBonus;
    float mStunDuration;
    SeraphimBladeLevel mBlade;

private:
    void Strike(Creature* executor, Item* weapon);
};

class Bash : public Skill
{
public:
    void LoadLevel(XMLNode* levelElement, int index) override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float knockBackDistance = 0.0f;
        float damageBonus = 0.0f;
        float stunDuration = 0.0f;
        SeraphimBladeLevel blade;
    };
    Level mLevels[kMaxSkillLevels];
    Action* mAction = nullptr;
};
