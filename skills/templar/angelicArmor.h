#pragma once

#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "skills/templar/aura.h"

// The armor the aura gives: a base from the pulses, raised by the Templar's
// damage up to a ceiling.
class AngelicArmorBonusModifier : public BonusModifier
{
public:
    AngelicArmorBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mCurrent;
    float mMaximum;
    float mBase;
};

// "AngelicArmor": armor while the aura reaches its creature, and one second
// after the last time it did.
class AngelicArmorEffect : public Effect
{
public:
    AngelicArmorEffect(Creature* creature, Action* source);
    ~AngelicArmorEffect() override;
    bool Update(float dt) override;

    void Raise(float base, float maximum, float add);

    // Owned; attached on the server from the constructor to the end.
    AngelicArmorBonusModifier* mModifier;

private:
    void Detach();
};

class AngelicArmorActionModifier : public AuraActionModifier
{
public:
    explicit AngelicArmorActionModifier(AuraAction* action);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

class AngelicArmorAction : public AuraAction
{
public:
    AngelicArmorAction();
    Action* Clone() override;

    float mPercentDamageGivenAsArmorBonus;
    float mMaxArmorBonus;
    float mArmorBonus;

protected:
    void AddAffected(Creature* creature) override;
    void GiveFromDamage(Creature* creature, float total, float factor) override;
    ActionModifier* CreateModifier() override;
    const char* GetBoostScriptName() const override { return "AngelicArmorBoost"; }
};

class AngelicArmor : public KeyedSkill<AngelicArmor>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentDamageGivenAsArmorBonus = 0.0f;
        float maxArmorBonus = 0.0f;
        float armorBonus = 0.0f;
        float duration = 0.0f;
        float percentOfActiveEffectForSelf = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
