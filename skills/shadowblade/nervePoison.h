#pragma once

#include "creatures/actionModifier.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/shadowblade/poisonBlow.h"
#include "skills/skillLevels.h"

// A weapon blow whose poison slows movement and attacks and hurts the victim
// for every point of stamina it spends.
class NervePoisonAction : public PoisonBlow
{
public:
    NervePoisonAction();

    Action* Clone() override;
    bool CanUse(Creature* creature) override;

    float mDamageBonus;
    float mPercentSlow;
    // Poison damage per point of stamina the victim spends.
    float mPercentDamage;
    float mPercentAttackSpeedSlow;
    float mDuration;

protected:
    float GetPoisonBonus() override;
    void Poison(Creature* victim) override;
};

class NervePoison : public KeyedSkill<NervePoison>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonus = 0.0f;
        float percentSlow = 0.0f;
        float percentDamage = 0.0f;
        float percentAttackSpeedSlow = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};

class NervePoisonBonusModifier : public BonusModifier
{
public:
    NervePoisonBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mSlow;
    float mAttackSpeedSlow;
};

// Every action with a stamina cost the poisoned creature starts hurts it,
// credited to the poisoner.
class NervePoisonActionModifier : public ActionModifier
{
public:
    NervePoisonActionModifier(float staminaDamage, Action* source);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mStaminaDamage;
    SmartPointer<Action> mSource;
};

// "NervePoison": carries the two modifiers while it lasts. Each strike brings
// its own, so slows and stamina damage of two strikes add up.
class NervePoisonEffect : public Effect
{
public:
    NervePoisonEffect(Creature* creature, Action* source);
    ~NervePoisonEffect() override;

    bool Update(float dt) override;
    void Refresh(Action* source, float staminaDamage, float slow, float attackSpeedSlow, float duration);

    float mStaminaDamage;
    float mSlow;
    float mAttackSpeedSlow;
    // Owned; on the creature while the poison lasts.
    NervePoisonActionModifier* mActionModifier;
    NervePoisonBonusModifier* mBonusModifier;

private:
    void Undo();
    PoisonedMark mMark;
};
