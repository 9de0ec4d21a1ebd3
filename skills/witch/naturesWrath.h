#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"

class EffectArea;

// Calls lightning into a circle, one bolt after another, each on one enemy
// drawn at random with nearer ones more likely, with a splash and a stun.
class NaturesWrathAction : public Action
{
public:
    NaturesWrathAction();
    ~NaturesWrathAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    void Stun(Creature* creature);
    // The bolt's chances: tickets by the distance from the storm's centre.
    static int TicketsAt(float distance);

    float mLightningBoltDelay = 0.0f;
    float mDamage = 0.0f;
    float mDuration = 0.0f;
    float mRadius = 0.0f;
    float mStunDuration = 0.0f;
    float mSplashRange = 0.0f;
    float mSplashDamage = 0.0f;
    float mBoltTimer = 0.0f;
    Vector3 mStormCentre;
    // Owned while the storm rages.
    EffectArea* mMarker = nullptr;

private:
    void Bolt();
    void Finish();
    bool mFinished = false;
};

class NaturesWrath : public KeyedSkill<NaturesWrath>
{
public:
    ~NaturesWrath() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float lightningBoltDelay = 0.0f;
        float damage = 0.0f;
        float duration = 0.0f;
        float radius = 0.0f;
        float stunDuration = 0.0f;
        float splashRange = 0.0f;
        float splashDamage = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    NaturesWrathAction* mAction = nullptr;
};
