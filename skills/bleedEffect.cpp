/*
 * On the server, the constructor raises the creature's mBleeding counter, each Update deals damage
 * scaled by dt, and a modifier hurts the creature whenever it starts an action. The giver sets the
 * amounts after construction, so the modifier waits for the first Update that sees a damage per
 * action. Undo takes back modifier and counter; both the finishing Update and the destructor call
 * it, and mApplied keeps the counter from being lowered twice.
 */
#include "skills/bleedEffect.h"

#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/skillRules.h"

BleedActionModifier::BleedActionModifier(Action* source, float damagePerAction)
    : ActionModifier("BleedActionModifier"), mSource(source), mDamagePerAction(damagePerAction)
{
}

void BleedActionModifier::OnAction(Creature* creature, int event, Action*, void*)
{
    if (event != MODIFIER_ACTION_STARTED || creature == nullptr)
    {
        return;
    }
    Damage damage;
    damage.mKind = DAMAGE_DIRECT;
    damage.mLethal = true;
    damage.mCritical = false;
    // Split evenly over the three components: 9 per action becomes (3, 3, 3).
    const float third = mDamagePerAction / 3.0f;
    damage.mPhysical = Vector3(third, third, third);
    // The source may be gone by now; the damage then names neither a giver nor an action.
    Action* source = mSource.Get();
    creature->TakeDamage(damage, source != nullptr ? source->GetExecutor() : nullptr, source, nullptr);
    if (mDamagePerAction > 0.0f)
    {
        creature->PlayAnimationScriptByName("BleedOnAction", 1.0f);
    }
}

BleedEffect::BleedEffect(Creature* creature, Action* source)
    : Effect("Bleed", creature, source), mDamagePerSecond(0.0f), mDamagePerAction(0.0f), mModifier(nullptr),
      mLastPosition(creature->mPosition), mApplied(false)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("BleedEffect", 1.0f);
        ++creature->mBleeding;
        mApplied = true;
    }
}

BleedEffect::~BleedEffect()
{
    Undo();
}

void BleedEffect::Undo()
{
    Creature* creature = mCreature.Get();
    DropModifier(creature, mModifier);
    if (mApplied && creature != nullptr)
    {
        --creature->mBleeding;
        mApplied = false;
    }
}

void BleedEffect::Refresh(float damagePerSecond, float damagePerAction, float duration)
{
    mFinished = false;
    // Counted from the time already run: at 4 seconds elapsed, a duration of 6 moves the end to
    // 10.
    mDuration = mElapsed + duration;
    if (damagePerAction > mDamagePerAction)
    {
        mDamagePerAction = damagePerAction;
    }
    if (damagePerSecond > mDamagePerSecond)
    {
        mDamagePerSecond = damagePerSecond;
    }
    // The modifier holds its own copy of the amount, so a raise has to be passed on.
    if (mModifier != nullptr)
    {
        mModifier->mDamagePerAction = mDamagePerAction;
    }
}

bool BleedEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || !mApplied)
    {
        return !mFinished;
    }
    if (!mFinished && mModifier == nullptr && mDamagePerAction != 0.0f)
    {
        mModifier = new BleedActionModifier(mSource.Get(), mDamagePerAction);
        creature->AddActionModifier(mModifier);
    }
    Damage damage;
    damage.ClearAmounts();
    damage.mKind = DAMAGE_PURE;
    damage.mLethal = false;
    damage.mCritical = false;
    const float third = dt * mDamagePerSecond / 3.0f;
    damage.mPhysical = Vector3(third, third, third);
    const Vector3 moved = creature->mPosition - mLastPosition;
    // mLastPosition moves only when this test passes, so slow steps add up over several ticks
    // until they exceed 0.1.
    if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z > 0.1f * 0.1f)
    {
        // Moving opens the wound: twice the bleeding, and it can kill.
        mLastPosition = creature->mPosition;
        damage.mPhysical = damage.mPhysical + Vector3(third, third, third);
        damage.mLethal = true;
    }
    if (damage.Total() > 0.0f)
    {
        creature->TakeDamage(damage, nullptr, mSource.Get(), nullptr);
    }
    if (mFinished)
    {
        Undo();
        creature->StopAnimationScript("BleedEffect");
    }
    return !mFinished;
}
