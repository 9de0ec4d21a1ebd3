#pragma once

#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "skills/templar/aura.h"

// One speed bonus of the aura: a base from the pulses, raised by the
// Templar's damage up to a ceiling.
struct RaisedBonus
{
    // The larger base and ceiling win; the current value keeps the larger
    // of itself and the base, plus add, and never passes the ceiling.
    void Raise(float base, float maximum, float add);

    float current = 0.0f;
    float maximum = 0.0f;
    float base = 0.0f;
};

class HeroismBonusModifier : public BonusModifier
{
public:
    HeroismBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    RaisedBonus mMovementSpeed;
    RaisedBonus mAttackSpeed;
};

// "Heroism": faster swings and steps while the aura reaches its creature,
// and one second after the last time it did.
class HeroismEffect : public Effect
{
public:
    HeroismEffect(Creature* creature, Action* source);
    ~HeroismEffect() override;
    bool Update(float dt) override;

    void Raise(float attackSpeedBase, float attackSpeedMaximum, float attackSpeedAdd, float movementSpeedBase,
               float movementSpeedMaximum, float movementSpeedAdd);

    // Owned; attached on the server from the constructor to the end.
    HeroismBonusModifier* mModifier;

private:
    void Detach();
};

class HeroismActionModifier : public AuraActionModifier
{
public:
    explicit HeroismActionModifier(AuraAction* action);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

class HeroismAction : public AuraAction
{
public:
    HeroismAction();
    Action* Clone() override;

    float mPercentDamageGivenAsAttackSpeedBonus;
    float mPercentDamageGivenAsMovementSpeedBonus;
    float mMaxMovementSpeedBonus;
    float mMaxAttackSpeedBonus;
    float mMovementSpeedBonus;
    float mAttackSpeedBonus;

protected:
    void AddAffected(Creature* creature) override;
    void GiveFromDamage(Creature* creature, float total, float factor) override;
    ActionModifier* CreateModifier() override;
    const char* GetBoostScriptName() const override { return "HeroismBoost"; }
};

class Heroism : public KeyedSkill<Heroism>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentDamageGivenAsAttackSpeedBonus = 0.0f;
        float percentDamageGivenAsMovementSpeedBonus = 0.0f;
        float maxMovementSpeedBonus = 0.0f;
        float maxAttackSpeedBonus = 0.0f;
        float movementSpeedBonus = 0.0f;
        float attackSpeedBonus = 0.0f;
        float duration = 0.0f;
        float percentOfActiveEffectForSelf = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
