#pragma once

#include "creatures/effect.h"
#include "skills/shadowblade/poisonBlow.h"
#include "skills/skillLevels.h"

// A weapon blow whose poison makes the victim seize up at intervals.
class ParalyzingPoisonAction : public PoisonBlow
{
public:
    ParalyzingPoisonAction();

    Action* Clone() override;
    bool CanUse(Creature* creature) override;

protected:
    float GetPoisonBonus() override;
    void Poison(Creature* victim) override;
};

class ParalyzingPoison : public KeyedSkill<ParalyzingPoison>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonus = 0.0f;
        float paralyzeInterval = 0.0f;
        float numberOfParalyzations = 0.0f;
        float staminaDrainPerInterval = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};

// "ParalyzingPoison": every interval a spasm interrupts what the creature
// casts and drains its stamina, worse with a nerve poison in it; it ends
// after its last spasm. One per creature: a new strike strengthens it
// without restarting its clock.
class ParalyzingPoisonEffect : public Effect
{
public:
    ParalyzingPoisonEffect(Creature* creature, Action* source);
    ~ParalyzingPoisonEffect() override;

    bool Update(float dt) override;
    void Strengthen(float interval, float staminaDrain, unsigned spasms);

    float mInterval;
    float mAccumulated;
    float mStaminaDrain;
    unsigned mSpasmsLeft;

private:
    void Spasm(Creature* creature);
    PoisonedMark mMark;
};
