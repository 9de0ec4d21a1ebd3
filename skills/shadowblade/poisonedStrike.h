#pragma once

#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/shadowblade/poisonBlow.h"
#include "skills/skillLevels.h"

// A weapon blow whose poison takes a share of the victim's maximum health
// over time, stops its regeneration and makes it more sensitive to damage.
class PoisonedStrikeAction : public PoisonBlow
{
public:
    PoisonedStrikeAction();

    Action* Clone() override;
    bool CanUse(Creature* creature) override;

protected:
    float GetPoisonBonus() override;
    void Poison(Creature* victim) override;
};

class PoisonedStrike : public KeyedSkill<PoisonedStrike>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonus = 0.0f;
        float duration = 0.0f;
        float percentDamage = 0.0f;
        float percentSensitivityBoost = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};

// No health regeneration, and more of every damage but poison.
class PoisonBonusModifier : public BonusModifier
{
public:
    PoisonBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mSensitivityBoost;
};

// "Poison": a share of the maximum health per second as poison damage that
// never kills. Each strike brings its own, so two strikes poison twice.
class PoisonEffect : public Effect
{
public:
    PoisonEffect(Creature* creature, Action* source);
    ~PoisonEffect() override;

    bool Update(float dt) override;
    // Restarts the poison for duration seconds, with the stronger rate and
    // boost.
    void Set(float rate, float boost, float duration);

    // Share of the maximum health per second.
    float mRate;
    // Owned; on the creature while the poison lasts.
    PoisonBonusModifier* mBonusModifier;

private:
    void Undo();
    PoisonedMark mMark;
};
