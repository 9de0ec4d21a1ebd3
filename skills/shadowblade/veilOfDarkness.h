#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "util/string.h"
#include "world/creatureAreaTracker.h"

#include <vector>

// The slow of a creature in the darkness (a negative value).
class VeilOfDarknessBonusModifier : public BonusModifier
{
public:
    explicit VeilOfDarknessBonusModifier(float value);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mValue;
};

// A melee blow of a creature in the darkness may miss.
class VeilOfDarknessActionModifier : public ActionModifier
{
public:
    VeilOfDarknessActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mMissChance;
};

// "VeilOfDarkness": on a creature the darkness found, for a while after the
// last pulse that found it. Overlapping veils share it: the strongest slow
// and miss chance apply.
class VeilOfDarknessEffect : public Effect
{
public:
    VeilOfDarknessEffect(Creature* creature, Action* source);
    ~VeilOfDarknessEffect() override;

    bool Update(float dt) override;
    void Refresh(float missChance, float slow, float linger);

    // Owned; on the creature while the effect lasts.
    VeilOfDarknessBonusModifier* mBonusModifier;
    VeilOfDarknessActionModifier* mActionModifier;

private:
    void Undo();
};

// Darkness over a point of the ground for a while: enemies inside are found
// every quarter second.
class VeilOfDarknessAction : public Action
{
public:
    VeilOfDarknessAction();

    Action* Clone() override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool Update(float dt) override;

    static constexpr float kPulseInterval = 0.25f;

    // Every creature a pulse found, for the support it earns.
    std::vector<SmartPointer<Creature>> mAffected;
    float mPulseTimer;
    CreatureAreaTracker mTracker;
    // The caster's team name when the darkness fell.
    String mCasterTeam;

private:
    void Pulse(Creature* executor);
};

class VeilOfDarkness : public KeyedSkill<VeilOfDarkness>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float veilRadius = 0.0f;
        float veilMissChance = 0.0f;
        float veilSlowPercentage = 0.0f;
        float veilDuration = 0.0f;
        float veilLingerDuration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
