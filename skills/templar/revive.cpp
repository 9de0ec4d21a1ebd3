/*
 * Lets a Templar cast on a dead ally and, when the casting time is over, puts it back on its feet
 * with part of its pools. Start hands over to the shared aimed cast, and Update then runs the cast
 * until it completes or its target no longer qualifies. The server alone raises the ally, through
 * Raise; a client just follows the casting time on its own clock. Every end on the server passes
 * through one clean-up that frees the Templar.
 */
#include "skills/templar/revive.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "skills/invulnerableEffect.h"
#include "skills/templar/templarRules.h"
#include "world/gameMode.h"
#include "world/serverInterface.h"
#include "world/world.h"

namespace
{
// Seconds a revived creature stays on its feet before it may move.
constexpr float kRevivedHoldTime = 1.5f;
} // namespace

ReviveAction::ReviveAction()
    : Action("Revive"), mPercentHealthAfterRevive(0.0f), mPercentManaAfterRevive(0.0f),
      mPercentStaminaAfterRevive(0.0f), mInvulnerabilityDuration(0.0f), mCleanedUp(false)
{
    mTargetKind = TARGET_FRIEND;
}

// mCleanedUp is left out on purpose of the copy: each clone is a cast of its own and starts with
// its clean-up still to do.
Action* ReviveAction::Clone()
{
    auto* clone = new ReviveAction();
    CopyTo(*clone);
    clone->mPercentHealthAfterRevive = mPercentHealthAfterRevive;
    clone->mPercentManaAfterRevive = mPercentManaAfterRevive;
    clone->mPercentStaminaAfterRevive = mPercentStaminaAfterRevive;
    clone->mInvulnerabilityDuration = mInvulnerabilityDuration;
    return clone;
}

bool ReviveAction::IsValidTarget(const ActionTarget& target)
{
    // Needs the executor to be set already, since both the ally test and the ban on self-targeting
    // compare against it. An mRemovedTime other than -1.0f marks a creature that is leaving.
    Creature* creature = target.GetCreature();
    Creature* executor = GetExecutor();
    return creature != nullptr && executor != nullptr && creature != executor && executor->IsAlly(creature) &&
           (creature->mState == STATE_DEAD || creature->mRemovedTime != -1.0f);
}

bool ReviveAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartAimedCast(*this, executor, target);
}

void ReviveAction::Raise(Creature* executor, Creature* target)
{
    // The percentages are fractions: 0.25 of a maximum of 400 gives 100 health. The pools are
    // filled before the state changes, so the creature is never alive with the health it died
    // with.
    target->mHealth.current = target->mHealth.maximum * mPercentHealthAfterRevive;
    target->mMana.current = target->mMana.maximum * mPercentManaAfterRevive;
    target->mStamina.current = target->mStamina.maximum * mPercentStaminaAfterRevive;
    target->SetState(STATE_ALIVE);
    target->PlayAnimationScriptByName("Revived", 1.0f);
    target->PlayIdleAnimation();
    // Its own position as the destination, and no target, keep the creature from taking up the
    // walk or fight it was in when it died.
    target->SetDestination(target->mPosition, false);
    target->SetTarget(nullptr, false);
    target->mRespawnTime = 0.0f;
    target->mMovementLock = kRevivedHoldTime;
    World* world = executor->mWorld;
    if (ServerInterface* server = executor->GetServer())
    {
        // Sent after the pools, state and position are settled, so that clients get the finished
        // result.
        server->SendCreatureState(target);
    }
    if (world != nullptr && world->mGameMode != nullptr)
    {
        world->mGameMode->OnCreatureRevived(target, executor);
    }
    ReportSupport(1);
    if (mInvulnerabilityDuration > 0.0f)
    {
        auto* effect = new InvulnerableEffect(target, this);
        effect->mDuration = mInvulnerabilityDuration;
        effect->mEndsOnAction = true;
        target->AddEffect(effect);
        // Gives up the reference from new; the creature's effect list keeps the effect alive from
        // here.
        effect->Release();
    }
}

bool ReviveAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        // The client ends the cast itself, so the server has no need to announce a cast that ran
        // its full time.
        if (!mEnded && mElapsed > mCastingTime)
        {
            End(END_DONE);
        }
        return !mEnded;
    }
    Creature* target = mTarget.GetCreature();
    if (!mEnded)
    {
        if (target != nullptr)
        {
            // The mode counts the countdown down every tick: it stands still
            // while the cast runs.
            target->mRespawnTime += dt;
        }
        // Checked before the casting time, so an ally that someone else raised in the meantime is
        // not raised a second time on the last tick.
        if (target == nullptr || target->mState == STATE_ALIVE || target->mRemovedTime != -1.0f)
        {
            End(END_INTERRUPTED);
        }
        else if (HasPassed(mCastingTime))
        {
            Raise(executor, target);
            End(END_DONE);
        }
    }
    // Stands outside the block above because the cast can also be ended from elsewhere between two
    // updates. The flag makes it run once.
    if (mEnded && !mCleanedUp)
    {
        mCleanedUp = true;
        executor->StopAnimationScript("Revive");
        // Frees the Templar, not the ally: the two are never the same creature, so the hold set in
        // Raise stays.
        executor->mMovementLock = 0.0f;
        // Tells clients about an early end. A cast of 3 seconds broken off at 1.2 is sent; one
        // that finishes at 3.02 is not.
        if (mElapsed <= mCastingTime)
        {
            if (ServerInterface* server = executor->GetServer())
            {
                server->SendActionEnded(executor, this);
            }
        }
    }
    return !mEnded;
}

std::span<const LevelKey<Revive::Level>> Revive::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentHealthAfterRevive", &Level::percentHealthAfterRevive},
        {"percentManaAfterRevive", &Level::percentManaAfterRevive},
        {"percentStaminaAfterRevive", &Level::percentStaminaAfterRevive},
        {"invulnerabilityDuration", &Level::invulnerabilityDuration},
    };
    return kKeys;
}

void Revive::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<ReviveAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mPercentHealthAfterRevive = values.percentHealthAfterRevive;
        action->mPercentManaAfterRevive = values.percentManaAfterRevive;
        action->mPercentStaminaAfterRevive = values.percentStaminaAfterRevive;
        action->mInvulnerabilityDuration = values.invulnerabilityDuration;
    }
}
