#pragma once

#include "creatures/actionModifier.h"
#include "creatures/attack.h"
#include "skills/skillLevels.h"

class FlurryActionModifier;
class SlowBonusModifier;

// A quick run of blows at one enemy, each dazing it more. The Reaver is
// slowed and swings nothing else meanwhile; a miss or an enemy out of reach
// breaks the run off.
class FlurryAction : public Attack
{
public:
    FlurryAction();
    ~FlurryAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;

    struct Level : SkillLevel
    {
        float attackSpeed = 0.0f;
        float damageBonus = 0.0f;
        float movementSpeedPenalty = 0.0f;
        float additionalDamageBonusPerAttack = 0.0f;
        float dazeStart = 0.0f;
        float dazeIncreasePerAttack = 0.0f;
        float dazeDuration = 0.0f;
        int numberOfAttacks = 0;
    };
    const Level& GetLevelValues() const;

    float mInterval;
    unsigned mSwings;
    // Owned while the run lasts.
    SlowBonusModifier* mBonusModifier;
    FlurryActionModifier* mActionModifier;

private:
    void Swing(Creature* executor, Creature* target);
    void Finish(Creature* executor);
    bool mChanneling;
    bool mFinishedRun;
};

// On the Reaver: starting anything else breaks the run off.
class FlurryActionModifier : public ActionModifier
{
public:
    FlurryActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

class Flurry : public KeyedSkill<Flurry>
{
public:
    void SetLevel(int level) override;

    FlurryAction::Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<FlurryAction::Level>> LevelKeys();
    Action* mAction = nullptr;
};
