#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"
#include "util/array.h"
#include "util/math/vector3.h"

class SpeedBonusModifier;

struct BullrushLevel
{
    void Load(XMLNode& node);

    float brushDamage = 0.0f;
    float minDamage = 0.0f;
    float maxDamage = 0.0f;
    float minKnockback = 0.0f;
    float maxKnockback = 0.0f;
    float minKnockdown = 0.0f;
    float maxKnockdown = 0.0f;
    float minMovementSpeedBonus = 0.0f;
    float maxMovementSpeedBonus = 0.0f;
    // The distance run at which speed, damage, push and knock-down are full.
    float maxMovementSpeedRange = 0.0f;
    // Seconds the charge may last after the casting time.
    float duration = 0.0f;
};

// A charge at an enemy: faster the farther it runs, shoving aside whoever
// it brushes, and striking the target on contact harder the longer the run.
// While it charges the Seeker can neither attack nor use a skill with a
// cost, and passes through other creatures.
class BullrushAction : public Attack
{
public:
    BullrushAction();
    ~BullrushAction() override;

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;
    float GetRange() override;

    BullrushLevel mValues;
    // Owned; set once the charge has begun.
    SpeedBonusModifier* mBonusModifier;
    Vector3 mLastPosition;
    float mDistanceTravelled;
    // Not counted; only compared with.
    Array<Creature*> mBrushed;
    bool mSavedFollowTarget;

private:
    void BeginCharge(Creature* executor);
    void Charge(Creature* executor, Creature* target);
    void Hit(Creature* executor, Creature* target);
    void Brush(Creature* executor, Creature* target);
    void EndCharge(Creature* executor);
    // 0 at the start of the run, 1 once the build-up is complete.
    float RunFraction() const;
};

class Bullrush : public KeyedSkill<Bullrush>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        BullrushLevel rush;
    };
    Level mLevels[kMaxSkillLevels];
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
