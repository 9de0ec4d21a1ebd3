#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/bonusModifier.h"
#include "skills/skillLevels.h"

class MetabolismActionModifier;
class MetabolismBonusModifier;

// Faster attacks and steps for a while, and a share of the damage the
// Reaver's weapon blows deal comes back as health.
class MetabolismAction : public Action
{
public:
    MetabolismAction();
    ~MetabolismAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    float mPercentDamageGivenToHealth;
    float mAttackSpeedBonus;
    float mMovementSpeedBonus;
    float mDuration;
    MetabolismBonusModifier* mBonusModifier;
    MetabolismActionModifier* mActionModifier;

private:
    void WearOff();
    bool mWornOff;
};

class MetabolismBonusModifier : public BonusModifier
{
public:
    MetabolismBonusModifier(float attackSpeed, float movementSpeed);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mAttackSpeed;
    float mMovementSpeed;
};

// On the Reaver: heals it by a share of what its weapon blows dealt.
class MetabolismActionModifier : public ActionModifier
{
public:
    explicit MetabolismActionModifier(float share);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mShare;
};

class Metabolism : public KeyedSkill<Metabolism>
{
public:
    ~Metabolism() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentDamageGivenToHealth = 0.0f;
        float attackSpeedBonus = 0.0f;
        float movementSpeedBonus = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    MetabolismAction* mAction = nullptr;
};
