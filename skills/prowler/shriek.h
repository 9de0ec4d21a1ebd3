#pragma once

#include "creatures/attack.h"
#include "skills/skillLevels.h"

// Sends the Prowler's pet to a point where it shrieks: the enemies around
// lose mana by their distance and the pet's health and are silenced. The pet
// cannot be hurt while it is away, except in the second around the shriek.
class ShriekAction : public Attack
{
public:
    ShriekAction();
    ~ShriekAction() override;

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    Creature* GetPet();

    float mShriekRange;
    float mMinManaDamage;
    float mMaxManaDamage;
    float mFlightTime;
    float mShriekTime;
    float mReturnTime;
    float mManaDamageBonusPerPetHealth;
    float mMinSilencedDuration;
    float mMaxSilencedDuration;

    bool mPetDismissed;
    bool mPetArrived;
    bool mShriekDone;
    bool mPetReturned;
    // The pet whose invulnerability counter this clone raised; null while it
    // owes nothing.
    SmartPointer<Creature> mShieldedPet;

private:
    void Unshield();
    void ShriekAt(Creature* executor, Creature* pet);
    void PlacePet(Creature* pet, const Vector3& position);
};

class Shriek : public KeyedSkill<Shriek>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float shriekRange = 0.0f;
        float minManaDamage = 0.0f;
        float maxManaDamage = 0.0f;
        float flightTime = 0.0f;
        float shriekTime = 0.0f;
        float returnTime = 0.0f;
        float manaDamageBonusPerPetHealth = 0.0f;
        float minSilencedDuration = 0.0f;
        float maxSilencedDuration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ShriekAction* mAction = nullptr;
};
