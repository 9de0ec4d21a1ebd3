#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/bonusModifier.h"
#include "skills/skillLevels.h"

class BoneArmorActionModifier;
class BoneArmorBonusModifier;
class ThornsActionModifier;

// Bone plates for a while: armor and four bonuses, close blows paid back,
// and a budget of physical damage the plates soak up. Used up, or worn by a
// Reaver who dies, the armor bursts and hurts the enemies around.
class BoneArmorAction : public Action
{
public:
    BoneArmorAction();
    ~BoneArmorAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    // The plates took a physical blow.
    void Absorb(float physical);

    float mDuration;
    float mArmorBonus;
    float mPercentAttackSpeedBonus;
    float mPercentMovementSpeedBonus;
    float mPercentAttackRatingBonus;
    float mPercentDefenceRatingBonus;
    float mDamageFixed;
    float mDamagePercent;
    // Counts down in a clone.
    float mArmorHealth;
    float mExplosionMinDamage;
    float mExplosionMaxDamage;
    float mExplosionRange;

    // Owned while the armor is on.
    BoneArmorBonusModifier* mBonusModifier;
    ThornsActionModifier* mThornsModifier;
    BoneArmorActionModifier* mArmorModifier;
    bool mBurst;

private:
    void TakeOff();
    void Burst(Creature* executor);
    bool mTakenOff;
};

class BoneArmorBonusModifier : public BonusModifier
{
public:
    BoneArmorBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mArmorBonus = 0.0f;
    float mAttackSpeed = 0.0f;
    float mMovementSpeed = 0.0f;
    float mAttackRating = 0.0f;
    float mDefenceRating = 0.0f;
};

// Counts the physical damage the wearer takes against the plates.
class BoneArmorActionModifier : public ActionModifier
{
public:
    explicit BoneArmorActionModifier(BoneArmorAction* armor);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // Not counted: the armor removes this modifier before it goes.
    BoneArmorAction* mArmor;
};

class BoneArmor : public KeyedSkill<BoneArmor>
{
public:
    ~BoneArmor() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float armorBonus = 0.0f;
        float percentAttackSpeedBonus = 0.0f;
        float percentMovementSpeedBonus = 0.0f;
        float percentAttackRatingBonus = 0.0f;
        float percentDefenceRatingBonus = 0.0f;
        float damageFixed = 0.0f;
        float damagePercent = 0.0f;
        float duration = 0.0f;
        float armorHealth = 0.0f;
        float explosionRange = 0.0f;
        float explosionMinDamage = 0.0f;
        float explosionMaxDamage = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // The prototype; the owner's skill actions hold it while the level is
    // above 0.
    BoneArmorAction* mAction = nullptr;
};
