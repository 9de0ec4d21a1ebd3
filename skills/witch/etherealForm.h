#pragma once

#include "creatures/action.h"
#include "creatures/bonusModifier.h"
#include "creatures/creatureCallback.h"
#include "skills/skillLevels.h"

class Effect;
class EtherealFormAction;

// The form's attribute changes, read from its playing action.
class EtherealFormBonusModifier : public BonusModifier
{
public:
    explicit EtherealFormBonusModifier(EtherealFormAction* action);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    // Not counted: the action removes this modifier before it goes.
    EtherealFormAction* mAction;
};

// Spends one of the form's charges to shrug off a stun or an interruption;
// heavy blows and displacement are never shrugged off.
class EtherealFormCreatureCallback : public CreatureCallback
{
public:
    EtherealFormCreatureCallback(EtherealFormAction* action, int event);
    void Call(Creature* creature, void* data) override;

    // Not counted: the action removes this callback before it goes.
    EtherealFormAction* mAction;
};

// The Witch turns half spirit for a while: faster, less hurt by physical
// and elemental damage, more by magic and poison, cheaper spells, and a
// number of stuns and interruptions ignored outright.
class EtherealFormAction : public Action
{
public:
    EtherealFormAction();
    ~EtherealFormAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    float mMovementSpeedBonus = 0.0f;
    float mPhysicalDamageReduction = 0.0f;
    float mElementalDamageReduction = 0.0f;
    float mMagicDamageBoost = 0.0f;
    float mPoisonDamageBoost = 0.0f;
    float mManaCostReduction = 0.0f;
    float mStunResistancePercent = 0.0f;
    // Charges left in the playing copy.
    int mStunResistanceCount = 0;
    float mDuration = 0.0f;

    // Owned while the form is on.
    EtherealFormBonusModifier* mModifier = nullptr;
    EtherealFormCreatureCallback* mStunCallback = nullptr;
    EtherealFormCreatureCallback* mInterruptCallback = nullptr;

private:
    void TakeOff();
    bool mOn = false;
    bool mFinished = false;
};

class EtheralForm : public KeyedSkill<EtheralForm>
{
public:
    ~EtheralForm() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float movementSpeedBonus = 0.0f;
        float physicalDamageReduction = 0.0f;
        float elementalDamageReduction = 0.0f;
        float magicDamageBoost = 0.0f;
        float poisonDamageBoost = 0.0f;
        float manaCostReduction = 0.0f;
        float stunResistancePercent = 0.0f;
        int stunResistanceCount = 0;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    EtherealFormAction* mAction = nullptr;
};
