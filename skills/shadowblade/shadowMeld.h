#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"

// The speed and the damage taken while melded.
class ShadowMeldBonusModifier : public BonusModifier
{
public:
    ShadowMeldBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    // Factor: 1 leaves the speed as it is.
    float mMovementSpeed;
    // Added to all six damage sensitivities.
    float mSensitivity;
};

// Acting, being hit, or taking damage that is not a tick over time ends the
// creature's stance.
class ShadowMeldActionModifier : public ActionModifier
{
public:
    explicit ShadowMeldActionModifier(Creature* creature);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // Not counted: the modifier lives on this creature.
    Creature* mCreature;
};

// A toggled stance: after its casting time the Shadowblade is unseen, moves
// at its stance speed and takes changed damage until the stance ends; then
// its next weapon blow may be stronger for a while.
class ShadowMeldAction : public Action
{
public:
    ShadowMeldAction();
    ~ShadowMeldAction() override;

    Action* Clone() override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool Update(float dt) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    float mMovementSpeed;
    float mExitDamageBonus;
    // 0: no advantage after the stance.
    float mExitDamageBonusDuration;
    float mPercentArmorPenetrationBonus;
    // 0: until ended otherwise.
    float mDuration;
    // The skill's modifiers; a playing clone counts them.
    ShadowMeldBonusModifier* mBonusModifier;
    ShadowMeldActionModifier* mActionModifier;

private:
    // Takes back what the stance put on the executor, once.
    void Unmeld(Creature* executor, bool leaveAdvantage);
    bool mMelded;
    bool mCounted;
};

class ShadowMeld : public KeyedSkill<ShadowMeld>
{
public:
    ~ShadowMeld() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float movementSpeed = 0.0f;
        float exitDamageBonus = 0.0f;
        float exitDamageBonusDuration = 0.0f;
        float percentArmorPenetrationBonus = 0.0f;
        float percentDamageSensitivity = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
    ShadowMeldBonusModifier* mBonusModifier = nullptr;
    ShadowMeldActionModifier* mActionModifier = nullptr;
};

class StealthAdvantageEffect;

// The first weapon blow while the advantage lasts is stronger, critical and
// pierces more armor; it uses the advantage up.
class StealthAdvantageActionModifier : public ActionModifier
{
public:
    StealthAdvantageActionModifier(float damageBonus, float armorPenetrationBonus, StealthAdvantageEffect* effect);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mDamageBonus;
    float mArmorPenetrationBonus;
    // Not counted: the effect owns this modifier.
    StealthAdvantageEffect* mEffect;
};

// "StealthAdvantage": left by a stance that ended.
class StealthAdvantageEffect : public Effect
{
public:
    StealthAdvantageEffect(Creature* creature, Action* source);
    ~StealthAdvantageEffect() override;
    bool Update(float dt) override;

    float mDamageBonus;
    float mArmorPenetrationBonus;
    // Owned; on the creature while the effect lasts.
    StealthAdvantageActionModifier* mModifier;

private:
    void RemoveModifier();
};
