/*
 * Slows a creature through a bonus modifier and hurts it in updates where it has moved far enough.
 * The constructor only notes the position and starts the animation; Refresh must follow to attach
 * the modifier and set the duration and strength. Update then deals the damage on the server and
 * takes the slow off once the effect is finished, with the destructor as the second way out.
 */
#include "skills/shadowblade/hamstringEffect.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "util/math/vector3.h"

#include <algorithm>

HamstringBonusModifier::HamstringBonusModifier(float slow) : SlowBonusModifier("HamstringBonusModifier", slow) {}

HamstringEffect::HamstringEffect(Creature* creature, Action* source)
    : Effect("Hamstring", creature, source), mDamageOnMove(0.0f), mLastPosition(creature->mPosition),
      mBonusModifier(nullptr)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("HamstringEffect", 1.0f);
    }
}

HamstringEffect::~HamstringEffect()
{
    // Dropped without its last update (its creature left the world): the
    // speed still comes back.
    RemoveModifier();
}

// Runs from both Update and the destructor; the pointer set to null makes the second run do
// nothing. The effect's own reference is released even when the creature is gone.
void HamstringEffect::RemoveModifier()
{
    if (mBonusModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    if (creature != nullptr && creature->HasBonusModifier(mBonusModifier))
    {
        creature->RemoveBonusModifier(mBonusModifier);
    }
    mBonusModifier->Release();
    mBonusModifier = nullptr;
}

void HamstringEffect::Refresh(float damageOnMove, float slow, float duration)
{
    Creature* creature = mCreature.Get();
    if (mBonusModifier == nullptr && creature != nullptr)
    {
        mBonusModifier = new HamstringBonusModifier(slow);
        creature->AddBonusModifier(mBonusModifier);
    }
    mFinished = false;
    // mElapsed keeps running, so the new time is added to it: 4 seconds in, a duration of 5 sets
    // the end at 9.
    mDuration = mElapsed + duration;
    mDamageOnMove = std::max(mDamageOnMove, damageOnMove);
    if (mBonusModifier != nullptr)
    {
        mBonusModifier->mValue = std::max(mBonusModifier->mValue, slow);
    }
}

bool HamstringEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    Vector3 moved = creature->mPosition - mLastPosition;
    // The position is noted only past the threshold, so small steps add up until they cross it.
    // The damage depends on the time of this update, not on the distance: 0.05 seconds at 30 gives
    // 1.5, or 0.5 in each component.
    if (Vec3Length(&moved) > 0.1f)
    {
        mLastPosition = creature->mPosition;
        Damage damage;
        damage.ClearAmounts();
        const float third = dt * mDamageOnMove / 3.0f;
        damage.mPhysical = Vector3(third, third, third);
        damage.mLethal = true;
        damage.mCritical = false;
        damage.mKind = DAMAGE_PURE;
        creature->TakeDamage(damage, nullptr, mSource.Get(), nullptr);
    }
    if (mFinished)
    {
        creature->StopAnimationScript("HamstringEffect");
        RemoveModifier();
    }
    return !mFinished;
}
