#pragma once

#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "skills/templar/aura.h"

// The first value raises the stamina regeneration, the second the mana
// regeneration.
class InspiredResurganceBonusModifier : public BonusModifier
{
public:
    InspiredResurganceBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mFirst;
    float mSecond;
};

// "InspiredResurgance": faster regeneration while the aura reaches its
// creature, and one second after the last time it did.
class InspiredResurganceEffect : public Effect
{
public:
    InspiredResurganceEffect(Creature* creature, Action* source);
    ~InspiredResurganceEffect() override;
    bool Update(float dt) override;

    // Each value keeps the larger of itself and the given one.
    void Raise(float first, float second);

    // Owned; attached on the server from the constructor to the end.
    InspiredResurganceBonusModifier* mModifier;

private:
    void Detach();
};

class InspiredResurganceActionModifier : public AuraActionModifier
{
public:
    explicit InspiredResurganceActionModifier(AuraAction* action);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

// The Templar's damage pours mana and stamina into the creatures around.
class InspiredResurganceAction : public AuraAction
{
public:
    InspiredResurganceAction();
    Action* Clone() override;

    float mStaminaRegenerationBonus;
    float mManaRegenerationBonus;
    float mPercentDamageGivenAsMana;
    float mPercentDamageGivenAsStamina;

protected:
    void AddAffected(Creature* creature) override;
    void GiveFromDamage(Creature* creature, float total, float factor) override;
    ActionModifier* CreateModifier() override;
    const char* GetBoostScriptName() const override { return "InspiredResurganceBoost"; }
};

class InspiredResurgance : public KeyedSkill<InspiredResurgance>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float staminaRegenerationBonus = 0.0f;
        float manaRegenerationBonus = 0.0f;
        float percentDamageGivenAsMana = 0.0f;
        float percentDamageGivenAsStamina = 0.0f;
        float duration = 0.0f;
        float percentOfActiveEffectForSelf = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
