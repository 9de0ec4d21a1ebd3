#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "util/sharedObject.h"

#include <vector>

class SpeedBonusModifier;

// Ends the Witch's trap channel when she starts anything else.
class SoulTrapActionModifier : public ActionModifier
{
public:
    SoulTrapActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

// "SoulTrap": the creature is bound to the spot where it was caught; the
// farther it pulls away, the more it is hurt and slowed.
class SoulTrapEffect : public Effect
{
public:
    SoulTrapEffect(Creature* creature, Action* source, float speedBonusPerUnit, float damagePerSecondPerUnit);
    ~SoulTrapEffect() override;
    bool Update(float dt) override;

    float mSpeedBonusPerUnit;
    float mDamagePerSecondPerUnit;
    Vector3 mAnchor;
    // Owned once made.
    SpeedBonusModifier* mModifier = nullptr;

private:
    void DropModifier();
};

// A channel that traps enemies; using it again while it plays traps
// further ones, up to the level's number.
class SoulTrapAction : public Action
{
public:
    SoulTrapAction();
    ~SoulTrapAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;
    bool IsValidTarget(const ActionTarget& target) override;
    bool IsInterruptedBy(const char* sourceName) override;

    float mDamagePerSecondAndMeter = 0.0f;
    float mPercentMovementSpeedBonusPerMeter = 0.0f;
    float mDuration = 0.0f;
    // In the playing copy: the traps still available.
    int mMaxTargets = 0;

    // Owned from the first update to the end.
    SoulTrapActionModifier* mModifier = nullptr;
    std::vector<SmartPointer<Creature>> mTrapped;
    // Every creature this channel trapped, for the support score.
    std::vector<SmartPointer<Creature>> mSupported;

private:
    void Trap(Creature* creature);
    void Finish();
    bool mChanneling = false;
    bool mFinished = false;
};

class SoulTrap : public KeyedSkill<SoulTrap>
{
public:
    ~SoulTrap() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damagePerSecondAndMeter = 0.0f;
        float percentMovementSpeedBonusPerMeter = 0.0f;
        float duration = 0.0f;
        int maxTargets = 0;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    SoulTrapAction* mAction = nullptr;
};
