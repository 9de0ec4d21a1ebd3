#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "skills/skillLevels.h"

// Ends the Prowler's suppressive fire as soon as it starts anything else.
class SuppressiveFireActionModifier : public ActionModifier
{
public:
    SuppressiveFireActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

// Pins the Prowler in place and sends volleys into an area at fixed
// intervals: every volley hurts whoever is not a friend there and slows them.
class SuppressiveFireAction : public Action
{
public:
    SuppressiveFireAction();
    ~SuppressiveFireAction() override;

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;

    int mNumberOfVolleys;
    float mInterval;
    float mTimeBeforeFirstHit;
    float mTargetAreaRadius;
    float mSlowDuration;
    float mSlowPercent;
    float mDamageAmount;

    int mVolleysFired;
    float mTimeToNextVolley;
    // A clone owes lowering the counters its start raised.
    bool mCountersRaised;
    SuppressiveFireActionModifier* mModifier;

private:
    void Volley(Creature* executor);
    void CleanUp(Creature* executor);
};

class SuppressiveFire : public KeyedSkill<SuppressiveFire>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        int numberOfVolleys = 0;
        float interval = 0.0f;
        float timeBeforeFirstHit = 0.0f;
        float targetAreaRadius = 0.0f;
        float slowDuration = 0.0f;
        float slowPercent = 0.0f;
        float damage = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    SuppressiveFireAction* mAction = nullptr;
};
