#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "skills/skillLevels.h"

class CounterBlowAction;

// A melee attack of the world: an attack with an executor whose reach is
// below 6.
bool IsMeleeAttack(Action* action);

// Turns the first melee blow on the Shadowblade around: the blow itself does
// nothing, the Shadowblade takes a reduced share of it, slips behind the
// attacker when it was facing it and strikes back.
class CounterBlowActionModifier : public ActionModifier
{
public:
    CounterBlowActionModifier(Creature* blade, CounterBlowAction* stance, float damage, float damageReduction,
                              float moveAngle);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // Not counted: the stance owns this modifier and takes it off the
    // Shadowblade before either goes.
    Creature* mBlade;
    CounterBlowAction* mStance;
    float mDamage;
    float mDamageReduction;
    float mMoveAngle;

private:
    void StepBehind(Creature* attacker);
};

// A stance held for a while after its casting time; one counter ends it.
class CounterBlowAction : public Action
{
public:
    CounterBlowAction();
    ~CounterBlowAction() override;

    Action* Clone() override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool Update(float dt) override;
    bool CanUse(Creature* creature) override;

    // Owned while the stance is up.
    CounterBlowActionModifier* mModifier;

private:
    void RemoveModifier();
};

class CounterBlow : public KeyedSkill<CounterBlow>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damage = 0.0f;
        float percentDamageReduction = 0.0f;
        // Radians.
        float moveAngle = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
