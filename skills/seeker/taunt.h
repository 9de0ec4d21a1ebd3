#pragma once

#include "creatures/action.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"

class SpeedBonusModifier;

// The taunter's stance: slower, but blocking more and better with the
// shield.
class TauntEffectBonusModifier : public BonusModifier
{
public:
    TauntEffectBonusModifier(float penalty, float block, float absorb);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mPenalty;
    float mBlock;
    float mAbsorb;
};

// "Taunt" on the taunter: it does not attack while it lasts, and it ends as
// soon as the taunter uses any action or its enemy is gone.
class TauntEffect : public Effect
{
public:
    TauntEffect(Creature* creature, Action* source);
    ~TauntEffect() override;
    bool Update(float dt) override;

    void Set(float penalty, float block, float absorb, float duration);

    SmartPointer<Creature> mTaunted;
    // Owned; attached together with the raised attack block.
    TauntEffectBonusModifier* mBonusModifier;

private:
    void Detach();
};

// "Taunted" on the enemy: it must turn on the taunter and may use nothing
// that costs mana or stamina.
class TauntedEffect : public Effect
{
public:
    TauntedEffect(Creature* creature, Action* source);
    ~TauntedEffect() override;
    bool Update(float dt) override;

    void Set(float bonus, float duration);

    SmartPointer<Creature> mTaunter;
    // Owned; attached together with the raised silence and exhaustion.
    SpeedBonusModifier* mBonusModifier;

private:
    void Detach();
};

class TauntAction : public Action
{
public:
    TauntAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

    float mPercentMovementSpeedPenalty;
    float mTargetPercentMovementSpeedBonus;
    float mShieldBlockChanceBonus;
    float mShieldDamageAbsorbBonus;
    float mDuration;
};

class Taunt : public KeyedSkill<Taunt>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentMovementSpeedPenalty = 0.0f;
        float targetPercentMovementSpeedBonus = 0.0f;
        float shieldBlockChanceBonus = 0.0f;
        float shieldDamageAbsorbBonus = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
