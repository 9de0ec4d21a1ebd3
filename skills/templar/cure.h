#pragma once

#include "creatures/action.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"

// Ends harmful effects on the Templar or an ally; what the cure did not need
// becomes a short immunity.
class CureAction : public Action
{
public:
    CureAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

    // Ends at most count harmful effects, at most one per name, in the order
    // of the curable names; answers the count left over.
    static int EndCurableEffects(Creature* creature, int count);

    int mNumberOfEffectsToCure;
    float mImmunityDuration;

private:
    void Resolve(Creature* executor, Creature* target);
};

// "Cure": while it lasts every harmful effect its creature gets is ended at
// the next update.
class CureEffect : public Effect
{
public:
    CureEffect(Creature* creature, Action* source);
    bool Update(float dt) override;

private:
    bool mPlaying;
};

class Cure : public KeyedSkill<Cure>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        int numberOfEffectsToCure = 0;
        float immunityDuration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    Action* mAction = nullptr;
};
