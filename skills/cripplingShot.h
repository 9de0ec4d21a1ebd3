#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"
#include "skills/skillRules.h"

class Creature;
class SlowBonusModifier;

// A bow shot at a chosen moment of the action: the projectile flies to the
// target, lands as a normal weapon blow and, when it hits, slows the target
// for a while.
class CripplingShotAction : public Attack
{
public:
    CripplingShotAction();
    ~CripplingShotAction() override;

    Icon* GetIcon() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // Only with a ranged weapon in the first hand.
    bool CanUse(Creature* creature) override;
    // Any source but a critical strike.
    virtual bool IsCriticalStrikeFree(const char* name);

    // Seconds the target stays slowed after the hit.
    float mDuration;
    // Fraction taken off the target's movement-speed percent bonus.
    float mPercentSlow;
    // Seconds after the start at which the projectile leaves.
    float mFireTime;
    float mTimeSinceHit;
    // Attached to mSlowed after a hit; owned.
    SlowBonusModifier* mModifier;
    SmartPointer<Creature> mSlowed;

private:
    void Unslow();
};

class CripplingShot : public KeyedSkill<CripplingShot>
{
public:
    ~CripplingShot() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float duration = 0.0f;
        float percentSlow = 0.0f;
        float fireTime = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // The prototype; the owner's skill actions hold it while the level is
    // above 0.
    CripplingShotAction* mAction = nullptr;
};
