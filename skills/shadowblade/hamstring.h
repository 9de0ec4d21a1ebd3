/*
 * Carries the level's hamstring and stun values from the skill's table to the blow that applies
 * them.
 */
#pragma once

#include "skills/shadowblade/shadowbladeBlow.h"
#include "skills/skillLevels.h"

// A weapon blow that slows its victim, hurts it while it moves and may stun
// it.
class HamstringAction : public ShadowbladeBlow
{
public:
    HamstringAction();

    Action* Clone() override;
    bool CanUse(Creature* creature) override;

    // This and the four values below start at 0, are set by Hamstring::SetLevel and must be copied
    // in Clone.
    float mDamageBonus;
    float mHamstringDuration;
    float mHamstringPercentSlow;
    // A rate per second: HamstringEffect multiplies it by the time of an update in which the
    // victim has moved.
    float mHamstringDamageOnMove;
    // 0: no stun.
    float mStunDuration;

protected:
    void Land(Creature* executor, Creature* victim) override;
};

class Hamstring : public KeyedSkill<Hamstring>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonus = 0.0f;
        float hamstringDuration = 0.0f;
        float hamstringPercentSlow = 0.0f;
        float hamstringDamageOnMove = 0.0f;
        float stunDuration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
