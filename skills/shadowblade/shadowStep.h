#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"

class ShadowStepAction;

// Any action but a meld, or damage that is not a tick over time, ends the
// step's invisibility.
class ShadowStepActionModifier : public ActionModifier
{
public:
    explicit ShadowStepActionModifier(ShadowStepAction* step);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // Not counted: the step takes the modifier off before it goes.
    ShadowStepAction* mStep;
};

// Moves the Shadowblade at once to a walkable point, makes everything that
// was after it lose track of it, and may leave it unseen for a while.
class ShadowStepAction : public Action
{
public:
    ShadowStepAction();
    ~ShadowStepAction() override;

    Action* Clone() override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool Update(float dt) override;
    bool IsValidTarget(const ActionTarget& target) override;
    // A point beyond the range counts when the point at exactly the range
    // on the way there is walkable; the step then lands there.
    bool IsInRange(const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;

    float mRemainingInvisibleTime;
    bool mStepped;
    bool mInvisible;
    bool mShortened;
    Vector3 mShortenedPoint;
    // On the executor while invisible; the creature holds it.
    ShadowStepActionModifier* mModifier;

private:
    void Step(Creature* executor);
    void Reappear(Creature* executor);
};

class ShadowStep : public KeyedSkill<ShadowStep>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float invisibleTime = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
