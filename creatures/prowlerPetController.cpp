/*
 * Drives a pet that follows its master, circles a master who stands still and bites creatures that
 * come near. An update first makes sure the pet can act, then drops a target that is gone, counts
 * the timers, looks for prey, tries a bite and, if none was made, walks on. The master's position
 * is both the centre of the search for prey and the place the pet returns to. The daze settings
 * must be complete before the first update that sees a nonzero duration, because the modifier made
 * then copies them.
 */
#include "creatures/prowlerPetController.h"

#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "creatures/dazedEffect.h"
#include "util/log.h"
#include "util/string.h"
#include "world/creatureGrid.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

namespace
{
float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A removal time of -1 means that no removal is set; with any other value the creature no longer
// counts as a target, even while its state is not dead.
bool IsGone(const Creature* creature)
{
    return creature->mState == STATE_DEAD || creature->mRemovedTime != -1.0f || creature->mInanimate;
}
} // namespace

ProwlerPetOnDamageActionModifier::ProwlerPetOnDamageActionModifier(float perHit, float max, float duration)
    : ActionModifier("ProwlerPetOnDamageActionModifier"), mPerHit(perHit), mMax(max), mDuration(duration)
{
}

void ProwlerPetOnDamageActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    // Only damage dealt by the action named "Attack" goes on; the pet's other actions leave no
    // daze.
    if (event != MODIFIER_DAMAGE_DEALT || action == nullptr || !String::TextEqualsNoCase(action->GetName(), "Attack"))
    {
        return;
    }
    Creature* victim = action->mTarget.GetCreature();
    if (victim == nullptr || !victim->IsAlive())
    {
        return;
    }
    // A further bite deepens the daze already there instead of adding a second one. At a slow of
    // 0.2, with mPerHit 0.1 and mMax 0.25, the new strength is min(0.3, 0.25) = 0.25. The cast
    // relies on the effect named "Dazed" being a DazedEffect.
    if (Effect* existing = victim->GetEffect("Dazed", nullptr))
    {
        DazedEffect* daze = static_cast<DazedEffect*>(existing);
        const float strength = std::min(daze->mMovementSlow + mPerHit, mMax);
        daze->Extend(strength, strength, mDuration);
        return;
    }
    DazedEffect* daze = new DazedEffect(victim, nullptr);
    daze->Extend(mPerHit, mPerHit, mDuration);
    victim->AddEffect(daze);
    // Gives up the reference held since the effect was made; daze must not be used after this.
    daze->Release();
}

ProwlerPetController* ProwlerPetController::Create(Creature* pet, Creature* master)
{
    if (pet == nullptr || master == nullptr)
    {
        LogWarning("ProwlerPetController refused: a pet needs %s", pet == nullptr ? "a creature" : "a master");
        return nullptr;
    }
    ProwlerPetController* controller = new ProwlerPetController(pet);
    controller->mMaster = master;
    return controller;
}

// The far-off mMasterPosition makes the first update see the master as moved, unless it stands
// exactly there, so the idle time starts from 0.
ProwlerPetController::ProwlerPetController(Creature* pet)
    : CreatureController(pet), mAttackRange(8.0f), mAttackInterval(1.0f), mAttackTimer(0.0f), mOrbitAngle(0.0f),
      mDazeEffectPerHit(0.0f), mDazeEffectMax(0.0f), mDazeDuration(0.0f), mMasterPosition(-10000, -10000, -10000),
      mIdleTime(0.0f), mModifier(nullptr)
{
}

ProwlerPetController::~ProwlerPetController()
{
    if (mModifier != nullptr)
    {
        // The creature may have lost the modifier already, so taking it off depends on a check,
        // while the controller's own reference is released either way.
        if (mCreature != nullptr && mCreature->HasActionModifier(mModifier))
        {
            mCreature->RemoveActionModifier(mModifier);
        }
        mModifier->Release();
        mModifier = nullptr;
    }
    mMaster = nullptr;
}

void ProwlerPetController::Update(float dt)
{
    Creature* pet = mCreature;
    Creature* master = mMaster.Get();
    // A pet that lost its master (or never had one) waits where it is.
    if (pet == nullptr || master == nullptr)
    {
        return;
    }
    // Made here and not in the constructor, since the daze values are still 0 there. Later changes
    // to the controller's values do not reach the modifier.
    if (mModifier == nullptr && mDazeDuration != 0.0f)
    {
        mModifier = new ProwlerPetOnDamageActionModifier(mDazeEffectPerHit, mDazeEffectMax, mDazeDuration);
        pet->AddActionModifier(mModifier);
    }
    // This exit and the next come before the timers, so the attack interval and the idle time
    // stand still while the pet is held.
    if (pet->mIncapacitated > 0)
    {
        pet->PlayIdleAnimation();
        return;
    }
    if (pet->mMovementLock != 0.0f)
    {
        return;
    }
    WorldObject* targetObject = pet->mTarget.Get();
    Creature* target = targetObject != nullptr && targetObject->mWorldId.GetType() == WorldId::CREATURE
                           ? static_cast<Creature*>(targetObject)
                           : nullptr;
    // Done before the search for prey: when that finds nothing the old target stays, and a dead
    // one would keep the pet from returning to its master.
    if (target != nullptr && IsGone(target))
    {
        pet->SetTarget(nullptr, true);
        target = nullptr;
    }

    if (master->mPosition != mMasterPosition)
    {
        mMasterPosition = master->mPosition;
        mIdleTime = 0.0f;
    }
    else
    {
        mIdleTime += dt;
    }
    mAttackTimer -= dt;
    // Stopped at exactly 0, because the tests below compare the timer with 0.
    if (mAttackTimer < 0.0f)
    {
        mAttackTimer = 0.0f;
    }

    if (mAttackTimer == 0.0f && pet->mWorld != nullptr)
    {
        if (Creature* prey = FindPrey(master))
            pet->SetTarget(prey, true);
        // Read again, since the target may have changed; without new prey this is the earlier
        // target.
        targetObject = pet->mTarget.Get();
        target = targetObject != nullptr && targetObject->mWorldId.GetType() == WorldId::CREATURE
                     ? static_cast<Creature*>(targetObject)
                     : nullptr;
    }

    if (pet->mDisarmed == 0 && mAttackTimer == 0.0f && target != nullptr)
    {
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = target;
        aim.mPosition = target->mPosition;
        // True ends the attempt: the target is dropped and the interval starts. On false the timer
        // stays at 0, so the next update tries again.
        if (UseOrApproach(pet, pet->GetAction("Attack"), aim))
        {
            pet->PlayIdleAnimation();
            pet->SetTarget(nullptr, true);
            mAttackTimer = mAttackInterval;
            return;
        }
    }

    mOrbitAngle += dt * 0.5f;
    if (pet->mTarget.Get() == nullptr && mAttackTimer <= 0.0f)
    {
        // After three seconds of standing still the circle opens from the master outwards: an idle
        // time of 4 gives a radius of 1, and the cap of 5 keeps it at 2. Starting at radius 0
        // avoids a jump.
        if (mIdleTime > 3.0f)
        {
            mIdleTime = std::min(mIdleTime, 5.0f);
            if (mOrbitAngle > 3.14159265f)
            {
                mOrbitAngle -= 2.0f * 3.14159265f;
            }
            const float radius = mIdleTime - 3.0f;
            pet->mDestination =
                master->mPosition + Vector3(radius * std::sin(mOrbitAngle), 0.0f, radius * std::cos(mOrbitAngle));
        }
        else
        {
            pet->mDestination = master->mPosition;
            // Until the circling starts the angle follows the master's rotation, so the circle
            // begins from the way the master is turned.
            mOrbitAngle = master->mRotation;
        }
    }

    MoveDirectly(pet, dt);
}

Creature* ProwlerPetController::FindPrey(Creature* master)
{
    Creature* pet = mCreature;
    World* world = pet->mWorld;
    if (world == nullptr || master == nullptr)
        return nullptr;
    const float rangeSquared = mAttackRange * mAttackRange;
    // Only creatures near the master can be in range (the range is squared,
    // so its sign does not count); the first of them in the world's list is
    // the prey, as the candidates keep its order.
    for (Creature* other :
         world->mCreatureGrid->Near(master->mPosition, std::fabs(mAttackRange), world->mCreatures, mNearby))
    {
        // Distances are compared squared, which spares the root; the comparison is strict, so a
        // range of 0 finds no prey.
        if (other != pet && other->IsAlive() && !pet->IsAlly(other) &&
            DistanceSquared(other->mPosition, master->mPosition) < rangeSquared)
            return other;
    }
    return nullptr;
}
