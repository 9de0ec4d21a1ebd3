#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"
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

class Bash : public KeyedSkill<Bash>
{
public:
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
    static std::span<const LevelKey<Level>> LevelKeys();
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
