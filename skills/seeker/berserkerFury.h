#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"

// One level of the fury: each bonus starts at its base, grows by its step
// with every counted hit and stops at its cap (a cap of 0 is no cap).
struct BerserkerFuryLevel
{
    void Load(XMLNode& node);

    float attackSpeedBonus = 0.0f;
    float attackSpeedBonusIncreasePerAttack = 0.0f;
    float maxAttackSpeedBonus = 0.0f;
    float damageBonus = 0.0f;
    float damageBonusIncreasePerAttack = 0.0f;
    float maxDamageBonus = 0.0f;
    float damageSensitivity = 0.0f;
    float damageSensitivityIncreasePerAttack = 0.0f;
    float maxDamageSensitivity = 0.0f;
    float movementSpeedBonus = 0.0f;
    float movementSpeedBonusIncreasePerAttack = 0.0f;
    float maxMovementSpeedBonus = 0.0f;
    float duration = 0.0f;
    float durationIncreasePerAttack = 0.0f;
};

class BerserkerFuryBonusModifier : public BonusModifier
{
public:
    BerserkerFuryBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mAttackSpeed;
    // A fixed physical damage bonus.
    float mDamage;
    // Extra physical damage taken.
    float mSensitivity;
    float mMovementSpeed;
};

// Feeds the fury with the Seeker's own weapon hits.
class BerserkerFuryActionModifier : public ActionModifier
{
public:
    BerserkerFuryActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

// "BerserkerFury" on the Seeker.
class BerserkerFuryEffect : public Effect
{
public:
    BerserkerFuryEffect(Creature* creature, Action* source);
    ~BerserkerFuryEffect() override;
    bool Update(float dt) override;

    // A hit (or the cast itself): the fury goes on, its remaining time grows
    // back by durationIncreasePerAttack up to the full duration, and the
    // bonuses grow by their steps (the cast only sets their bases).
    void Refresh(const BerserkerFuryLevel& level);

    // Owned, attached on the server.
    BerserkerFuryActionModifier* mActionModifier;
    BerserkerFuryBonusModifier* mBonusModifier;

private:
    void Detach();
};

// Plays exactly as long as its fury lasts; the cooldown starts at its end.
class BerserkerFuryAction : public Action
{
public:
    BerserkerFuryAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // Not again while the fury lasts.
    bool CanUse(Creature* creature) override;

    BerserkerFuryLevel mValues;
};

class BerserkerFury : public KeyedSkill<BerserkerFury>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        BerserkerFuryLevel fury;
    };
    Level mLevels[kMaxSkillLevels];
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
