#pragma once

#include "creatures/action.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "util/sharedObject.h"

#include <vector>

// Less physical damage dealt, more damage of every kind taken.
class PlagueOfWeaknessBonusModifier : public BonusModifier
{
public:
    PlagueOfWeaknessBonusModifier(float damageReduction, float damageSensitivity);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mDamageReduction;
    float mDamageSensitivity;
};

// "Plague": the weakness of a plagued creature.
class PlagueEffect : public Effect
{
public:
    PlagueEffect(Creature* creature, Action* source);
    ~PlagueEffect() override;
    bool Update(float dt) override;
    // The larger of each value; the plague lasts at least the duration from
    // now.
    void Refresh(float reduction, float sensitivity, float duration);

    // Owned once made.
    PlagueOfWeaknessBonusModifier* mModifier = nullptr;
    float mDamageReduction = 0.0f;
    float mDamageSensitivity = 0.0f;

private:
    void DropModifier();
};

// Weakens one enemy; each plagued creature may pass the plague on to a
// nearby enemy of the Witch once a second while it is plagued.
class PlagueOfWeaknessAction : public Action
{
public:
    struct Infected
    {
        SmartPointer<Creature> creature;
        float timeLeft = 0.0f;
    };

    PlagueOfWeaknessAction();
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // One spread attempt from an infected creature.
    void TrySpread(Infected& entry);

    float mPercentDamageReduction = 0.0f;
    float mPercentDamageSensitivity = 0.0f;
    float mPercentChanceToSpread = 0.0f;
    float mSpreadingRange = 0.0f;
    float mDuration = 0.0f;

    std::vector<Infected> mInfected;
    // Every creature plagued by this casting, once each, for the support
    // score.
    std::vector<SmartPointer<Creature>> mAffected;

private:
    void Plague(Creature* creature);
    void AddAffected(Creature* creature);
    bool mReported = false;
};

class PlagueOfWeakness : public KeyedSkill<PlagueOfWeakness>
{
public:
    ~PlagueOfWeakness() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentDamageReduction = 0.0f;
        float percentDamageSensitivity = 0.0f;
        float percentChanceToSpread = 0.0f;
        float spreadingRange = 0.0f;
        float duration = 0.0f;
        // Read and kept; nothing uses them.
        float castingRange = 0.0f;
        float damagePerSecond = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    PlagueOfWeaknessAction* mAction = nullptr;
};
