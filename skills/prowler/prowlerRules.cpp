/*
 * Looks up the pet through the action its owner is playing, vets the start of aimed skills and
 * knocks targets down. No state is kept here: the pet is found afresh from the executor on each
 * call, so once that action stops playing these lookups give null.
 */
#include "skills/prowler/prowlerRules.h"

#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "skills/prowler/callCompanion.h"
#include "world/serverInterface.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr uint32_t kRefusalColour = 0xFFFF0000u;
} // namespace

CallCompanionAction* GetPlayingCallCompanion(Creature* executor)
{
    if (executor == nullptr)
    {
        return nullptr;
    }
    Action* playing = executor->GetPlayingAction("CallCompanion", -1);
    // The cast gives null for no playing action as well as for one of another class, so callers
    // have a single result to test.
    return dynamic_cast<CallCompanionAction*>(playing);
}

Creature* GetCompanion(Creature* executor)
{
    CallCompanionAction* call = GetPlayingCallCompanion(executor);
    return call != nullptr ? call->mPet.Get() : nullptr;
}

bool PassesCompanionCheck(Action* action, Creature* executor, const ActionTarget& target, bool needsCompanion)
{
    const bool missingCompanion = needsCompanion && !executor->HasPlayingAction("CallCompanion");
    const Vector3 offset = target.GetPosition() - executor->mPosition;
    const float distance = Vec3Length(&offset);
    // A target exactly at the minimum passes: with mMinRange 5, a distance of 5.0 goes on and 4.9
    // is refused.
    if (!missingCompanion && !(distance < action->mMinRange))
    {
        return true;
    }
    executor->ClearOrder();
    executor->SetDestination(executor->mPosition, true);
    if (ServerInterface* server = executor->GetServer())
    {
        server->SendActionEnded(executor, action);
        server->SendRemainingCooldown(action, 0.0f);
        // When both tests fail, the missing pet is the reason shown.
        server->SendCreatureMessage(executor, kRefusalColour,
                                    missingCompanion ? "%game.ui.requiresCallCompanion%" : "%game.ui.targetTooClose%");
    }
    return false;
}

void KnockDown(Creature* target, Action* source, float duration)
{
    if (Effect* knockdown = target->GetEffect("Knockdown", nullptr))
    {
        knockdown->mFinished = false;
        // Durations count from the effect's start, hence the elapsed time. With 3 of 4 seconds
        // gone, a new 2 gives max(4, 3 + 2) = 5.
        knockdown->mDuration = std::max(knockdown->mDuration, knockdown->mElapsed + duration);
        return;
    }
    auto* knockdown = new KnockdownEffect(target, source);
    knockdown->mDuration = duration;
    target->AddEffect(knockdown);
    // Gives up the reference that came with new, leaving the effect to the target.
    knockdown->Release();
}
