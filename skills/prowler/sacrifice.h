#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"

// Hurls the Prowler's pet at an enemy: the pet is sent off at the launch and,
// after the flight, the target takes a blow, a bleed and a daze that grow
// with the health the pet had, and may be knocked down.
class SacrificeAction : public Attack
{
public:
    SacrificeAction();

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // Not while the pet is away shrieking.
    bool CanUse(Creature* creature) override;

    float mDamageAmount;
    float mKnockdownDuration;
    float mFlightTime;
    float mDamageBonusPerPetHealth;
    float mBleedDamageBonusPerPetHealth;
    float mBleedDamagePerSecond;
    float mBleedDuration;
    float mDazedEffect;
    float mDazedDuration;

    bool mLaunched;
    float mPetHealthAtLaunch;
    // Where the target stood at the launch.
    Vector3 mLaunchTargetPosition;

private:
    void Hit(Creature* executor, Creature* target);
};

class Sacrifice : public KeyedSkill<Sacrifice>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damage = 0.0f;
        float knockdownDuration = 0.0f;
        float flightTime = 0.0f;
        float damageBonusPerPetHealth = 0.0f;
        float bleedDamageBonusPerPetHealth = 0.0f;
        float bleedDamagePerSecond = 0.0f;
        float bleedDuration = 0.0f;
        float dazedEffect = 0.0f;
        float dazedDuration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    SacrificeAction* mAction = nullptr;
};
