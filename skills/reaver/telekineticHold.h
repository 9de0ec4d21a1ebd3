#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"

class TelekineticHoldActionModifier;
class TelekineticHoldEffect;
class TelekineticHoldTargetActionModifier;

// Lifts one enemy: a first blow, then the enemy hangs helpless and takes
// damage at fixed intervals while the Reaver channels, rooted and unable to
// swing. Anything else the Reaver does, a blow from somebody else, the time
// limit or a death lets go.
class TelekineticHoldAction : public Action
{
public:
    TelekineticHoldAction();
    ~TelekineticHoldAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;

    struct Level : SkillLevel
    {
        float initialDamage = 0.0f;
        float damageInterval = 0.0f;
        float damagePerInterval = 0.0f;
        float duration = 0.0f;
    };
    const Level& GetLevelValues() const;

    Damage mHoldDamage;
    Vector3 mStartTargetPosition;
    // 1 while the target was within reach at the end of the casting.
    float mInRange;
    float mIntervalTimer;
    // Owned while the hold lasts.
    TelekineticHoldEffect* mEffect;
    TelekineticHoldActionModifier* mHolderModifier;
    TelekineticHoldTargetActionModifier* mTargetModifier;
    SmartPointer<Creature> mHeld;

private:
    // Lets go of everything the hold put in place; once.
    void LetGo();
    // The start rooted and disarmed the executor; the clone that plays owes
    // the release.
    bool mBlocksRaised;
    bool mLetGo;
};

// "TelekineticHold" on the held creature: it is stunned while it lasts.
class TelekineticHoldEffect : public Effect
{
public:
    TelekineticHoldEffect(Creature* creature, Action* source);
    ~TelekineticHoldEffect() override;
    bool Update(float dt) override;

private:
    void Undo();
    bool mApplied;
};

// On the holder: starting anything else lets go.
class TelekineticHoldActionModifier : public ActionModifier
{
public:
    TelekineticHoldActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

// On the held creature: damage from anyone but the holder lets go.
class TelekineticHoldTargetActionModifier : public ActionModifier
{
public:
    explicit TelekineticHoldTargetActionModifier(Creature* holder);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    SmartPointer<Creature> mHolder;
};

class TelekineticHold : public KeyedSkill<TelekineticHold>
{
public:
    void SetLevel(int level) override;

    TelekineticHoldAction::Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<TelekineticHoldAction::Level>> LevelKeys();
    Action* mAction = nullptr;
};
