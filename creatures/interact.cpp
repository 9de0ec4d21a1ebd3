/*
 * Runs the use of an object from the check that it may start to the message that it ended. The
 * prototype just cools down, while a clone on the server ends itself once its casting time has
 * passed, reports that and switches off the executor's target flag. A clone on a client waits for
 * mEnded to be set from elsewhere.
 */
#include "creatures/interact.h"

#include "creatures/creature.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cstring>

Interact::Interact() : Action("Interact")
{
    mTargetKind = TARGET_OBJECT;
    mRange = 1.0f;
}

bool Interact::IsA(const char* typeName) const
{
    return typeName != nullptr && (std::strcmp(typeName, "Interact") == 0 || std::strcmp(typeName, "Action") == 0);
}

Action* Interact::Clone()
{
    Interact* clone = new Interact();
    CopyTo(*clone);
    return clone;
}

bool Interact::CanUse(Creature* creature)
{
    Creature* executor = GetExecutor();
    if (executor != nullptr && executor->GetPlayingAction("Interact", -1) != nullptr)
    {
        return false;
    }
    return CanUseBase(creature);
}

float Interact::GetRange()
{
    Creature* executor = GetExecutor();
    return executor != nullptr ? executor->GetRadius() + mRange : mRange;
}

bool Interact::Update(float dt)
{
    // The prototype only counts its cooldown down.
    if (mClonedFrom == nullptr)
    {
        return Action::Update(dt);
    }
    Creature* executor = GetExecutor();
    if (executor == nullptr || executor->IsRunningOnClient())
    {
        return !mEnded;
    }
    if (mElapsed > mCastingTime)
    {
        End(END_DONE);
    }
    // Tested after End, so an action that End marks as ended is reported in this same update.
    if (mEnded)
    {
        if (ServerInterface* server = executor->GetServer())
        {
            server->SendActionEnded(executor, this);
        }
        // The object stays the target, no longer to be used.
        WorldObject* target = executor->mTarget.Get();
        if (target != nullptr && target->mWorldId.GetType() == WorldId::COMPOUND_OBJECT)
        {
            // With the flag left on, OrderController would approach the object and use it again.
            executor->SetTarget(target, false);
        }
    }
    return !mEnded;
}
