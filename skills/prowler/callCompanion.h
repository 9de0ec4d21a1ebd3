#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"

class Creature;
class Effect;

// Calls the Prowler's companion: once the casting is over a pet joins the
// Prowler's team and follows it, for as long as this action plays. Ending
// the action in any way sends the pet off.
class CallCompanionAction : public Action
{
public:
    CallCompanionAction();
    ~CallCompanionAction() override;

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // The pet is away while it shrieks; otherwise on while a call plays.
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    float mAttackRange;
    float mAttacksPerSecond;
    float mDazeEffectPerHit;
    float mDazeEffectMax;
    float mDazeDuration;
    float mPetHealth;
    // Null until summoned, and after a pet file that did not load.
    SmartPointer<Creature> mPet;
    // The marker this clone put on the Prowler; one reference held.
    Effect* mMarker;

private:
    void Summon(Creature* executor);
    // Sends the pet off and takes the marker away; safe to call twice.
    void Dismiss(Creature* executor);
};

class CallCompanion : public KeyedSkill<CallCompanion>
{
public:
    ~CallCompanion() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float attackRange = 0.0f;
        float attacksPerSecond = 0.0f;
        float dazeEffectPerHit = 0.0f;
        float dazeEffectMax = 0.0f;
        float dazeDuration = 0.0f;
        float health = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    CallCompanionAction* mAction = nullptr;
};
