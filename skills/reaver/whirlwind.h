#pragma once

#include "creatures/actionModifier.h"
#include "creatures/attack.h"
#include "creatures/creatureCallback.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"

class SlowBonusModifier;
class WhirlwindActionModifier;
class WhirlwindCreatureCallback;

// The Reaver spins for a while: each swing strikes one enemy in the sector
// it sweeps, enemies around are pulled in, weapon blows may glance off, and
// stuns, knockdowns and interruptions only daze it.
class WhirlwindAction : public Attack
{
public:
    WhirlwindAction();
    ~WhirlwindAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;

    struct Level : SkillLevel
    {
        float attackSpeedBonus = 0.0f;
        float percentDamageBonus = 0.0f;
        float movementSpeedPenalty = 0.0f;
        float rotationTime = 0.0f;
        float duration = 0.0f;
        float pullRange = 0.0f;
        float pullStrength = 0.0f;
        float damageReductionChance = 0.0f;
        float percentDamageReduction = 0.0f;
        float dazedEffect = 0.0f;
        float dazedDuration = 0.0f;
    };
    const Level& GetLevelValues() const;

    // What a stun or an interruption does to a spinning Reaver instead.
    void DazeExecutor();

    float mInterval;
    float mTimeToSwing;
    // Half the swept sector, radians.
    float mHalfAngle;
    Vector3 mSwingDirection;
    // Owned while spinning.
    SlowBonusModifier* mBonusModifier;
    WhirlwindActionModifier* mActionModifier;
    WhirlwindCreatureCallback* mCallbacks[2];

private:
    void Pull(Creature* executor, float dt);
    void Swing(Creature* executor);
    void StopSpinning(Creature* executor);
    bool mSpinning;
    bool mStopped;
};

class WhirlwindActionModifier : public ActionModifier
{
public:
    WhirlwindActionModifier(float reduction, float chance);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mReduction;
    float mChance;
};

// Turns a stun (event code 0) or an interruption (code 1) of the spinning
// Reaver into a daze, unless it is already dazed.
class WhirlwindCreatureCallback : public CreatureCallback
{
public:
    WhirlwindCreatureCallback(int event, WhirlwindAction* action);
    void Call(Creature* creature, void* data) override;

    // Not counted: the action removes its callbacks before it goes.
    WhirlwindAction* mAction;
};

class Whirlwind : public KeyedSkill<Whirlwind>
{
public:
    ~Whirlwind() override;
    void SetLevel(int level) override;

    WhirlwindAction::Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<WhirlwindAction::Level>> LevelKeys();
    Action* mAction = nullptr;
};
