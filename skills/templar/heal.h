#pragma once

#include "creatures/action.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"

// Restores an ally's health at once and over time; weaker on the Templar
// itself.
class HealAction : public Action
{
public:
    HealAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // A living, animate ally (the Templar included); never a place or an
    // object.
    bool IsValidTarget(const ActionTarget& target) override;

    float mInstantEffect;
    float mEffectPerSecond;
    float mOverTimeDuration;
    float mSelfFactor;

private:
    void Resolve(Creature* executor, Creature* target);
};

// "Heal": health per second while it lasts.
class HealEffect : public Effect
{
public:
    HealEffect(Creature* creature, Action* source);
    bool Update(float dt) override;

    float mHealthPerSecond;
};

class Heal : public KeyedSkill<Heal>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float instantEffect = 0.0f;
        float overTimeDuration = 0.0f;
        float overTimeEffect = 0.0f;
        float percentSelfHeal = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
