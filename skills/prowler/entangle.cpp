/*
 * Runs a cast-then-fly sequence on the server: Start checks the target and plays the cast, and
 * Update launches the net after the casting time and lands it after the flight time. Landing
 * creates an EntangleEffect on the target, or restarts the one already there, and then ends the
 * action. The target's position is remembered each tick so that the landing tick can tell whether
 * it was moving. Entangle copies the numbers of the current level into the action, and Clone
 * carries them on.
 */
#include "skills/prowler/entangle.h"

#include "creatures/creature.h"
#include "skills/prowler/entangleEffect.h"
#include "skills/prowler/prowlerRules.h"

#include <cassert>

EntangleAction::EntangleAction()
    : Action("Entangle"), mSlowDuration(0.0f), mKnockdownDuration(0.0f), mFlightTime(0.0f), mLaunched(false),
      mHasLastPosition(false)
{
    mTargetKind = TARGET_ENEMY;
}

Action* EntangleAction::Clone()
{
    // Only the level's numbers are copied; mLaunched and mHasLastPosition start false, so each
    // clone runs its own flight.
    auto* clone = new EntangleAction();
    CopyTo(*clone);
    clone->mSlowDuration = mSlowDuration;
    clone->mKnockdownDuration = mKnockdownDuration;
    clone->mFlightTime = mFlightTime;
    return clone;
}

bool EntangleAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!PassesCompanionCheck(this, executor, target, false) || !StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName("Entangle", 1.0f);
    return true;
}

bool EntangleAction::Update(float)
{
    if (!IsRunningOnServer())
    {
        return !mEnded;
    }
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    Creature* target = mTarget.GetCreature();
    if (!mEnded && !mLaunched && mElapsed > mCastingTime)
    {
        executor->PlayAnimationScriptByName("EntangleProjectile", 1.0f);
        mLaunched = true;
    }
    // With a casting time of 0.5 and a flight time of 0.3, the net launches on the first tick past
    // 0.5 and lands on the first past 0.8. A flight time of 0 can do both in one tick.
    if (!mEnded && mLaunched && mCastingTime + mFlightTime < mElapsed)
    {
        if (target != nullptr && target->IsAlive())
        {
            const bool moving = mHasLastPosition && target->mPosition != mLastTargetPosition;
            if (moving && !target->ResistsStun("Entangle"))
            {
                KnockDown(target, this, mKnockdownDuration);
            }
            // The cast relies on the name "Entangle" belonging to EntangleEffect alone. Reusing a
            // net keeps slows from stacking.
            auto* net = static_cast<EntangleEffect*>(target->GetEffect("Entangle", nullptr));
            if (net == nullptr)
            {
                net = new EntangleEffect(target, this);
                net->mSlowDuration = mSlowDuration;
                target->AddEffect(net);
                net->Release();
            }
            // The slow starts over at full strength.
            net->mSlowDuration = mSlowDuration;
            net->mSlowElapsed = 0.0f;
            ReportSupport(1);
        }
        End(END_DONE);
    }
    if (target != nullptr)
    {
        // Stored after the landing check; stored earlier, the comparison would always find the
        // target standing still.
        mLastTargetPosition = target->mPosition;
        mHasLastPosition = true;
    }
    return !mEnded;
}

std::span<const LevelKey<Entangle::Level>> Entangle::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"slowDuration", &Level::slowDuration},
        {"knockdownDuration", &Level::knockdownDuration},
        {"flightTime", &Level::flightTime},
    };
    return kKeys;
}

void Entangle::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<EntangleAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mSlowDuration = values.slowDuration;
        action->mKnockdownDuration = values.knockdownDuration;
        action->mFlightTime = values.flightTime;
    }
}
