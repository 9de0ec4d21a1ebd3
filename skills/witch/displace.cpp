/*
 * Casts a spell that makes the Witch and an enemy trade places. Start plays the aimed script on
 * the server, and Update then watches the target until the casting time has run out, tries to
 * interrupt it, swaps the two and ends the action. Finish clears up from Update once the action
 * has ended, whether the swap happened or not.
 */
#include "skills/witch/displace.h"

#include "creatures/creature.h"
#include "skills/witch/witchRules.h"
#include "world/serverInterface.h"

DisplaceAction::DisplaceAction() : Action("Displace")
{
    mTargetKind = TARGET_ENEMY;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
}

Action* DisplaceAction::Clone()
{
    auto* clone = new DisplaceAction();
    CopyTo(*clone);
    return clone;
}

bool DisplaceAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    PlayAimedScript(executor, "Displace", mTarget);
    return true;
}

void DisplaceAction::Finish()
{
    if (mFinished)
    {
        return;
    }
    mFinished = true;
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return;
    }
    if (ServerInterface* server = GetServer())
    {
        server->SendActionEnded(executor, this);
    }
    executor->StopAnimationScript("Displace");
}

bool DisplaceAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return !mEnded;
    }
    // CheckTargetLost can end the action during the casting, which is why mEnded is read again
    // before the swap.
    if (!mEnded && mElapsed <= mCastingTime)
    {
        CheckTargetLost();
    }
    Creature* target = mTarget.GetCreature();
    if (!mEnded && mElapsed > mCastingTime)
    {
        // The interruption is the target's to resist, and the game mode's to
        // veto: only when it goes through do the two change places.
        if (target != nullptr && target->IsAlive() && target->InterruptActions("Displace"))
        {
            // Both places are copied first, since the first SetPosition would otherwise overwrite
            // the spot the target has to go to. The destinations are moved as well, so that
            // neither walks back to where it was heading.
            const Vector3 own = executor->mPosition;
            const Vector3 theirs = target->mPosition;
            executor->SetPosition(theirs);
            executor->SetDestination(theirs, true);
            target->SetPosition(own);
            target->SetDestination(own, true);
            executor->SetTarget(nullptr, true);
            target->SetTarget(nullptr, true);
            if (ServerInterface* server = GetServer())
            {
                server->SendCreatureState(executor);
                server->SendCreatureState(target);
            }
            executor->PlayAnimationScriptByName("DisplaceEffect", 1.0f);
            target->PlayAnimationScriptByName("DisplaceEffect", 1.0f);
            ReportSupport(1);
        }
        // The cast is spent even when the target is gone, dead or resisting; there is no second
        // try.
        End(END_DONE);
    }
    if (mEnded)
    {
        Finish();
        return false;
    }
    return true;
}

Displace::~Displace() = default;

void Displace::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<DisplaceAction>(mAction);
}
