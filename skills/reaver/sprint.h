#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"

class Effect;
class SpeedBonusModifier;
class SprintDamageBonusActionModifier;

// Faster steps for a while. Moving costs stamina and builds up a damage
// bonus that the next plain or focused blow spends.
class SprintAction : public Action
{
public:
    SprintAction();
    ~SprintAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    float mMovementSpeedBonus;
    float mDuration;
    float mStaminaDrainOnMove;
    float mMinDamageBonusTime;
    float mMaxDamageBonusTime;
    float mMinDamageBonus;
    float mMaxDamageBonus;
    // Seconds of moving without a pause.
    float mMovingTime;
    Vector3 mLastPosition;
    // Owned while the sprint is on.
    SpeedBonusModifier* mBonusModifier;
    Effect* mMarker;

private:
    void BuildDamageBonus(Creature* executor);
    void Stop();
    bool mStopped;
};

// "SprintDamageBonus": holds the bonus the next blow spends; it lasts a
// moment past the last step of the sprint.
class SprintDamageBonusEffect : public Effect
{
public:
    SprintDamageBonusEffect(Creature* creature, Action* source);
    ~SprintDamageBonusEffect() override;
    bool Update(float dt) override;

    // Made on the server; attached while the effect lasts.
    SprintDamageBonusActionModifier* mModifier;

private:
    void Detach();
};

class SprintDamageBonusActionModifier : public ActionModifier
{
public:
    explicit SprintDamageBonusActionModifier(SprintDamageBonusEffect* effect);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mBonus;
    // Not counted: the effect removes this modifier before it goes.
    SprintDamageBonusEffect* mEffect;
};

class Sprint : public KeyedSkill<Sprint>
{
public:
    ~Sprint() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float movementSpeedBonus = 0.0f;
        float duration = 0.0f;
        float staminaDrainOnMove = 0.0f;
        float minDamageBonusTime = 0.0f;
        float maxDamageBonusTime = 0.0f;
        float minDamageBonus = 0.0f;
        float maxDamageBonus = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    SprintAction* mAction = nullptr;
};
