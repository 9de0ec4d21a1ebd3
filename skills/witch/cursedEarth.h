#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"
#include "util/sharedObject.h"

#include <vector>

class EffectArea;

// Curses a circle of ground for a while: every few seconds each enemy in it
// may be ensnared, held in place and hurt.
class CursedEarthAction : public Action
{
public:
    CursedEarthAction();
    ~CursedEarthAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    void Ensnare(Creature* creature);

    float mPercentChanceToEnsnare = 0.0f;
    float mDamagePerSecond = 0.0f;
    float mEnsnareDuration = 0.0f;
    float mEnsnareInterval = 0.0f;
    float mEnsnareRange = 0.0f;
    float mDuration = 0.0f;
    float mLastRollTime = -10.0f;
    // Every creature this curse ensnared, once each, for the support score.
    std::vector<SmartPointer<Creature>> mEnsnared;
    // Owned while the curse lies on the ground.
    EffectArea* mMarker = nullptr;

private:
    void Roll();
    void Finish();
    bool mFinished = false;
};

class CursedEarth : public KeyedSkill<CursedEarth>
{
public:
    ~CursedEarth() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentChanceToEnsnare = 0.0f;
        float damagePerSecond = 0.0f;
        float ensnareDuration = 0.0f;
        float ensnareInterval = 0.0f;
        float ensnareRange = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    CursedEarthAction* mAction = nullptr;
};
