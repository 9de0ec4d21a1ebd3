#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "util/sharedObject.h"

// Hurts a void victim for every action with a mana cost it starts.
class ManaVoidEffectActionModifier : public ActionModifier
{
public:
    ManaVoidEffectActionModifier(Action* source, float damagePerManaOnAction);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    SmartPointer<Action> mSource;
    float mDamagePerManaOnAction;
};

// "ManaVoid": while it lasts, mana the victim regains beyond the most it
// has held since the void began hurts, and so does casting.
class ManaVoidEffect : public Effect
{
public:
    ManaVoidEffect(Creature* creature, Action* source);
    ~ManaVoidEffect() override;
    bool Update(float dt) override;
    // Takes the larger rates; the void lasts to the later of its two ends,
    // counted from its start (a refresh does not start it over).
    void Refresh(float damagePerRegeneratedMana, float damagePerManaOnAction, float duration);

    float mDamagePerRegeneratedMana = 0.0f;
    float mDamagePerManaOnAction = 0.0f;
    // Owned once made.
    ManaVoidEffectActionModifier* mModifier = nullptr;
    // The highest whole mana seen since the void began.
    int mReferenceMana = 0;

private:
    void DropModifier();
};

// A curse on one enemy: magic damage by the mana it lacks, and a lingering
// void.
class ManaVoidAction : public Action
{
public:
    ManaVoidAction();
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

    float mConvertedToDamage = 0.0f;
    float mMaxDamage = 0.0f;
    float mDamagePerRegeneratedMana = 0.0f;
    float mDamagePerManaOnAction = 0.0f;
    float mDuration = 0.0f;
};

class ManaVoid : public KeyedSkill<ManaVoid>
{
public:
    ~ManaVoid() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float convertedToDamage = 0.0f;
        float maxDamage = 0.0f;
        float damagePerRegeneratedMana = 0.0f;
        float damagePerManaOnAction = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ManaVoidAction* mAction = nullptr;
};
