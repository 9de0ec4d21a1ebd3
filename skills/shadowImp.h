#pragma once

#include "creatures/actionModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "skills/skillRules.h"

// Keeps the level's blinding values. Nothing attaches it: the imp has no
// blinding behaviour.
class ShadowImpActionModifier : public ActionModifier
{
public:
    ShadowImpActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mPercentBlindChance = 0.0f;
    float mBlindDuration = 0.0f;
};

// "ShadowImp": the imp's shadowy look, from the moment it is in its world
// until its lifetime runs out or it dies, when it fades with an end-of-life
// script.
class ShadowImpEffect : public Effect
{
public:
    explicit ShadowImpEffect(WorldObject* worldObject);
    bool Update(float dt) override;

    bool mPlaying = false;
};

// The passive of the summoned imp.
class ShadowImp : public KeyedSkill<ShadowImp>
{
public:
    ~ShadowImp() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float percentBlindChance = 0.0f;
        float blindDuration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ShadowImpActionModifier* mModifier = nullptr;
};
