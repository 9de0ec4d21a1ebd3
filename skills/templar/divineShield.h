#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"

// Puts a shield on the Templar or an ally that absorbs damage.
class DivineShieldAction : public Action
{
public:
    DivineShieldAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

    float mHealth;
    float mDuration;

private:
    void Resolve(Creature* executor, Creature* target);
};

// Takes incoming damage out of its pool until the pool is empty.
class DivineShieldActionModifier : public ActionModifier
{
public:
    DivineShieldActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mPool;
};

// "DivineShield": the shield on its creature, for a time or until its pool
// is spent.
class DivineShieldEffect : public Effect
{
public:
    DivineShieldEffect(Creature* creature, Action* source);
    ~DivineShieldEffect() override;
    bool Update(float dt) override;

    // A stronger pool and a later end win; neither ever shrinks.
    void Reinforce(float amount, float duration);

    // Owned; attached from the first reinforcement.
    DivineShieldActionModifier* mModifier;

private:
    void Detach();
    bool mPlaying;
};

class DivineShield : public KeyedSkill<DivineShield>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float health = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
