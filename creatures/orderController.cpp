/*
 * Carries out a player's wishes for one creature, once per update. It first drops targets and
 * orders that no longer hold, then picks one action, the order before a plain attack on the
 * target, and hands it to UseOrApproach; walking comes last. Everything is read from and written
 * back to the creature, so a target cleared in an early step is gone for the later ones.
 */
#include "creatures/orderController.h"

#include "creatures/action.h"
#include "creatures/creature.h"
#include "world/compoundObject.h"
#include "world/worldId.h"

namespace
{
bool IsCreatureKind(int kind)
{
    // Works by exclusion: a new target kind counts as a creature kind unless it is added here.
    return kind != TARGET_POSITION && kind != TARGET_AREA && kind != TARGET_AREA_DIRECTED && kind != TARGET_OBJECT;
}
} // namespace

void OrderController::Update(float dt)
{
    Creature* creature = mCreature;

    WorldObject* targetObject = creature->mTarget.Get();
    Creature* target = targetObject != nullptr && targetObject->mWorldId.GetType() == 'C'
                           ? static_cast<Creature*>(targetObject)
                           : nullptr;
    if (target != nullptr && (target->mState == STATE_DEAD || target->mRemovedTime != -1.0f ||
                              !creature->CanSee(target) || !target->mTargetable))
    {
        // Making its own position the destination stops the creature from walking on to the lost
        // target.
        creature->SetDestination(creature->mPosition, true);
        creature->SetTarget(nullptr, false);
        target = nullptr;
    }

    // A reference, so the changes below alter the creature's stored order itself.
    ActionTarget& order = creature->mOrderTarget;
    Action* orderAction = creature->mOrderAction;
    if (IsCreatureKind(order.mKind))
    {
        Creature* ordered = order.GetCreature();
        if ((ordered != nullptr && !creature->CanSee(ordered)) ||
            (orderAction != nullptr && !orderAction->IsValidTarget(order)))
        {
            // The order is not cancelled but falls back to the position it already holds; whether
            // the action accepts that is tested again below.
            order.mKind = TARGET_POSITION;
            order.mCreature = nullptr;
        }
    }

    // Comes after the checks above, so lost targets are dropped even while the creature can
    // neither act nor walk.
    if (creature->mIncapacitated > 0)
    {
        creature->PlayIdleAnimation();
        return;
    }

    Action* chosen = nullptr;
    ActionTarget aim;
    bool orderChosen = false;
    if (orderAction != nullptr)
    {
        if (orderAction->mTargetKind == TARGET_SELF)
        {
            // A self-cast gets its target filled in here, before the validity test that needs it.
            order.mKind = TARGET_SELF;
            order.mCreature = creature;
        }
        if (orderAction->IsValidTarget(order))
        {
            aim = order;
            chosen = orderAction;
            const bool silenced = creature->IsSilenced();
            const bool exhausted = creature->IsExhausted();
            // Silence blocks actions that cost mana, exhaustion those that cost stamina, and
            // either one blocks actions that cost neither. An action costing 20 mana and no
            // stamina still works while exhausted.
            if ((chosen->mManaCost > 0.0f && silenced) || (chosen->mStaminaCost > 0.0f && exhausted) ||
                (chosen->mManaCost == 0.0f && chosen->mStaminaCost == 0.0f && (exhausted || silenced)))
                chosen = nullptr;
            orderChosen = chosen != nullptr;
        }
    }

    // A silenced or exhausted player's creature still fights its hostile
    // target instead of standing idle.
    if (!orderChosen && target != nullptr && creature->mAttackTarget)
    {
        if (target->IsEnemy(creature) && !CannotAttack(creature))
        {
            chosen = creature->GetAction("Attack");
            aim = ActionTarget();
            aim.mKind = TARGET_ENEMY;
            aim.mCreature = target;
            aim.mPosition = target->mPosition;
        }
        // Nothing to attack with, or a target that is no enemy: the creature walks to it instead.
        if (chosen == nullptr)
            creature->SetDestination(target->mPosition, true);
    }

    // Fetched again because the first step may have cleared the target.
    targetObject = creature->mTarget.Get();
    if (targetObject != nullptr && targetObject->mWorldId.GetType() == 'O' && creature->mAttackTarget)
    {
        CompoundObject* object = static_cast<CompoundObject*>(targetObject);
        if (ApproachInteractiveParts(creature, object))
        {
            // The flag off ends the approach.
            if (creature->InteractWith(object))
                creature->SetTarget(object, false);
            // Stops the creature even if InteractWith failed; the flag is then still on, so the
            // next update tries again.
            creature->SetDestination(creature->mPosition, true);
        }
    }

    const bool busy = UseOrApproach(creature, chosen, aim);
    Creature* aimed = aim.GetCreature();
    // With no target set, the one the action is aimed at becomes the target, except the creature
    // itself.
    if (busy && chosen != nullptr && creature->mTarget.Get() == nullptr && aimed != creature)
        creature->SetTarget(aimed, false);

    // Tested after UseOrApproach, so the lock holds back walking but not the handling of the
    // chosen action.
    if (creature->mMovementLock > 0.0f)
    {
        creature->PlayIdleAnimation();
        return;
    }
    MoveAlongWaypoints(creature, dt);
}
