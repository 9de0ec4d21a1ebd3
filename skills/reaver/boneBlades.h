#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "skills/skillLevels.h"

class BoneBladesActionModifier;
class Effect;

// A toggle that turns the Reaver's empty hands into blades for a number of
// melee blows: plain swings deal the blades' damage at the blades' speed,
// and every melee hit builds up a bleed on its target. Putting a weapon in
// the hands ends it.
class BoneBladesAction : public Action
{
public:
    BoneBladesAction();
    ~BoneBladesAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    struct Level : SkillLevel
    {
        int numberOfUses = 0;
        float damage = 0.0f;
        float attackSpeed = 0.0f;
        float bleedStart = 0.0f;
        float bleedIncreasePerAttack = 0.0f;
        float bleedMax = 0.0f;
        float bleedDuration = 0.0f;
    };
    // The level's values (all 0 without a level).
    const Level& GetLevelValues() const;
    // Spends one charge of a blow that hit; the last one ends the blades.
    void UseCharge(Creature* struck);

    int mCharges;
    float mSavedAttackSpeed;
    // Attached to the executor while the blades are out; owned.
    BoneBladesActionModifier* mModifier;

private:
    // Out of the hands the blades need, or back once they are gone.
    void SwitchWeaponSet();
    void TakeBladesIn();
    bool mCleanedUp;
};

// The blades' part in the executor's blows.
class BoneBladesActionModifier : public ActionModifier
{
public:
    BoneBladesActionModifier(float damage, BoneBladesAction* action);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mDamage;
    // Not counted: the action removes this modifier before it goes.
    BoneBladesAction* mAction;
};

class BoneBlades : public KeyedSkill<BoneBlades>
{
public:
    void SetLevel(int level) override;

    BoneBladesAction::Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<BoneBladesAction::Level>> LevelKeys();
    Action* mAction = nullptr;
};
