#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"

class Effect;
class Item;
class ProwlActionModifier;
class ProwlBonusModifier;

// The shooting stance: slower on foot, faster and farther with the bow; each
// plain shot costs mana and stamina and hits harder while both cover another
// one. The stance ends when stamina runs short.
class ProwlAction : public Action
{
public:
    ProwlAction();
    ~ProwlAction() override;

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    float mAttackRange;
    float mAttackSpeedBonus;
    float mManaCostPerShot;
    float mStaminaCostPerShot;
    float mDamageBonus;
    float mKnockbackDistance;
    float mMovementSpeedPenalty;

    // Owned while the stance is in place.
    ProwlBonusModifier* mBonusModifier;
    ProwlActionModifier* mActionModifier;
    Effect* mMarker;
    // The weapon whose range the stance replaced, with its own range; the
    // plain attack's own costs. Given back to the same item and action.
    Item* mWeapon;
    float mSavedRange;
    float mSavedManaCost;
    float mSavedStaminaCost;

private:
    void TakeStance(Creature* executor);
    void LeaveStance(Creature* executor);
};

class Prowl : public KeyedSkill<Prowl>
{
public:
    ~Prowl() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float attackRange = 0.0f;
        float attackSpeedBonus = 0.0f;
        float manaCostPerShot = 0.0f;
        float staminaCostPerShot = 0.0f;
        float damageBonus = 0.0f;
        float knockbackDistance = 0.0f;
        float movementSpeedPenalty = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ProwlAction* mAction = nullptr;
};
