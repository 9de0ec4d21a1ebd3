#pragma once

#include "creatures/attack.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"

struct StickyBombLevel
{
    void Load(XMLNode& node);

    float damage = 0.0f;
    float maxSplashDamage = 0.0f;
    float minSplashDamage = 0.0f;
    float maxSplashDamageRange = 0.0f;
    float minSplashDamageRange = 0.0f;
    float triggerDelay = 0.0f;
};

// "StickyBomb" on its bearer: explodes triggerDelay after it stuck, also on
// a dead bearer. The first of several bombs on one creature sets the others
// off one after another at halving damage.
class StickyBombEffect : public Effect
{
public:
    StickyBombEffect(Creature* creature, Action* source);
    bool Update(float dt) override;

    StickyBombLevel mValues;
    float mDamageMultiplier;

private:
    void Explode(Creature* bearer);
};

// A bomb thrown at an enemy; it always sticks, wherever the enemy went.
class StickyBombAction : public Attack
{
public:
    StickyBombAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    float GetRange() override;

    StickyBombLevel mValues;
    // Seconds after the start at which the bomb lands; -1 until thrown.
    float mLandingTime;
    const char* mProjectileFile;
};

class StickyBomb : public KeyedSkill<StickyBomb>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        StickyBombLevel bomb;
    };
    Level mLevels[kMaxSkillLevels];
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
