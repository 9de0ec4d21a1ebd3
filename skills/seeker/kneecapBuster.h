#pragma once

#include "creatures/effect.h"
#include "skills/seeker/seekerBlow.h"
#include "skills/skillLevels.h"

class SpeedBonusModifier;

// "KneecapBuster": the victim walks slower for a while.
class KneecapBusterEffect : public Effect
{
public:
    KneecapBusterEffect(Creature* creature, Action* source);
    ~KneecapBusterEffect() override;
    bool Update(float dt) override;

    // Sets the effect going again, lasting at least duration from now, and
    // takes percent more off the victim's movement speed.
    void Extend(float percent, float duration);

    // Owned; the negative speed bonus, attached on the server once extended.
    SpeedBonusModifier* mBonusModifier;

private:
    void Detach();
};

// A weapon blow that slows the victim.
class KneecapBusterAction : public MarkingSeekerBlow
{
public:
    KneecapBusterAction();
    Action* Clone() override;

    float mSlowDuration;
    float mSlowPercent;

protected:
    void MarkVictim(Creature* victim) override;
};

class KneecapBuster : public KeyedSkill<KneecapBuster>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonus = 0.0f;
        float slowDuration = 0.0f;
        float slowPercent = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
