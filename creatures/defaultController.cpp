/*
 * Drives a creature by itself: each Update drops a target that is no longer valid, searches for a
 * new one at intervals, then attacks or approaches it, and otherwise falls back to plain movement.
 * The creature's own mTarget holds the choice between ticks, so OnAttacked can redirect the next
 * Update simply by setting it.
 */
#include "creatures/defaultController.h"

#include "creatures/action.h"
#include "creatures/attack.h"
#include "creatures/creature.h"
#include "util/mathHelpers.h"
#include "world/creatureGrid.h"
#include "world/world.h"
#include "world/worldId.h"

namespace
{
Creature* TargetCreature(Creature* creature)
{
    // The type is checked before the cast because a target may be any world object; one that is
    // not a creature reads as no target.
    WorldObject* target = creature->mTarget.Get();
    if (target == nullptr || target->mWorldId.GetType() != 'C')
        return nullptr;
    return static_cast<Creature*>(target);
}
} // namespace

void DefaultController::Update(float dt)
{
    Creature* creature = mCreature;
    if (creature->mIncapacitated > 0)
    {
        creature->PlayIdleAnimation();
        return;
    }
    // A locked creature keeps its target unchecked, and its search timer stands still.
    if (creature->mMovementLock != 0.0f)
        return;

    Creature* target = TargetCreature(creature);
    // A dropped target leaves the pointer null, so the search below may replace it within the same
    // tick.
    if (target != nullptr && (target->mState == STATE_DEAD || target->mRemovedTime != -1.0f || target->mInvisible > 0 ||
                              !target->mTargetable))
    {
        creature->SetTarget(nullptr, true);
        target = nullptr;
    }

    if (target == nullptr)
    {
        // Time counts only while there is no target. The timer restarts even when a search finds
        // nobody, so a failed search also waits a full interval.
        mSearchTimer += dt;
        if (mSearchTimer > kSearchInterval && creature->mWorld != nullptr)
        {
            mSearchTimer = 0.0f;
            if (Creature* best = FindNearestEnemy())
            {
                creature->SetTarget(best, true);
                target = best;
            }
        }
    }

    if (target != nullptr && creature->mDisarmed == 0)
    {
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = target;
        aim.mPosition = target->mPosition;
        // A true result ends the tick here; on false the creature gets its ordinary movement
        // below.
        if (UseOrApproach(creature, creature->GetAction("Attack"), aim))
        {
            creature->PlayIdleAnimation();
            return;
        }
    }
    MoveDirectly(creature, dt);
}

Creature* DefaultController::FindNearestEnemy()
{
    Creature* creature = mCreature;
    World* world = creature->mWorld;
    if (world == nullptr)
        return nullptr;
    Creature* best = nullptr;
    // Starting at the squared radius, 256, makes the first candidate pass the same test as later
    // ones. An enemy at exactly 16 units is left out.
    float bestDistanceSquared = kSearchRadius * kSearchRadius;
    // Only creatures near this one can be within the radius; the first of
    // equals in the world's list wins, as the candidates keep its order.
    for (Creature* other : world->mCreatureGrid->Near(creature->mPosition, kSearchRadius, world->mCreatures, mNearby))
    {
        if (other == creature || other->mState == STATE_DEAD || other->mRemovedTime != -1.0f ||
            !creature->CanSee(other) || !creature->IsEnemy(other) || other->mInanimate || !other->mTargetable ||
            IsProwlerPet(other))
            continue;
        const float distanceSquared = DistanceSquared(creature->mPosition, other->mPosition);
        if (distanceSquared < bestDistanceSquared)
        {
            best = other;
            bestDistanceSquared = distanceSquared;
        }
    }
    return best;
}

// The attacker replaces a current target at once, without a distance or sight check. An action may
// be null or have no executor, and then the target stays.
void DefaultController::OnAttacked(Action* action)
{
    Creature* attacker = action != nullptr ? action->GetExecutor() : nullptr;
    if (attacker != nullptr && attacker->mTargetable)
        mCreature->SetTarget(attacker, true);
}
