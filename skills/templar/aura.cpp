/*
 * Runs a timed aura around its executor. Start ends the executor's other auras; Update then
 * attaches a modifier once cast, pulses at half-second steps and ends the action when its time is
 * up. Pulse refreshes mInside and gives the effect through AddAffected, while damage reported to
 * the modifier reaches OnDamageDealt, which shares it among mInside. Finish detaches the modifier
 * and reports the end, and subclasses supply the effect, modifier and boost script.
 */
#include "skills/templar/aura.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/team.h"
#include "skills/skillRules.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <algorithm>

// These exclude one another on a creature; Start ends a playing one whose name differs from its
// own.
const char* const AuraAction::kAuraNames[3] = {"AngelicArmor", "Heroism", "InspiredResurgance"};

AuraAction::AuraAction(const char* name)
    : Action(name), mDuration(0.0f), mPercentOfActiveEffectForSelf(0.0f), mNextPulseTime(0.0f), mModifier(nullptr),
      mFinished(false)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mCooldownOnUse = false;
    mCooldownOnEnd = true;
}

AuraAction::~AuraAction()
{
    Detach();
}

// Running state such as the modifier, pulse time and members is left out, so a clone begins
// afresh.
void AuraAction::CopyAuraTo(AuraAction& clone) const
{
    CopyTo(clone);
    clone.mDuration = mDuration;
    clone.mPercentOfActiveEffectForSelf = mPercentOfActiveEffectForSelf;
}

bool AuraAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool AuraAction::Start(Creature* executor, const ActionTarget& target)
{
    if (executor == nullptr || executor->HasPlayingAction(mName))
    {
        return false;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        return true;
    }
    executor->PlayAnimationScriptByName(mName, 1.0f);
    for (Action* playing : executor->mPlayingActions)
    {
        for (const char* other : kAuraNames)
        {
            if (String::TextEquals(playing->GetName(), other) && !String::TextEquals(other, mName))
            {
                playing->End(END_DONE);
            }
        }
    }
    return true;
}

void AuraAction::Detach()
{
    if (mModifier == nullptr)
    {
        return;
    }
    // Cut first: someone else may still hold a reference to the modifier, and Feed then finds null
    // instead of a dead action.
    static_cast<AuraActionModifier*>(mModifier)->mAction = nullptr;
    Creature* executor = GetExecutor();
    if (executor != nullptr && executor->HasActionModifier(mModifier))
    {
        executor->RemoveActionModifier(mModifier);
    }
    mModifier->Release();
    mModifier = nullptr;
}

void AuraAction::Pulse(Creature* executor)
{
    // Advancing from the planned time rather than mElapsed keeps late updates from shifting the
    // later pulses.
    mNextPulseTime += 0.5f;
    mInside.clear();
    // The aura's members: the Templar's team (only itself without one),
    // living, animate and staying in the world.
    const char* team = executor->mTeam != nullptr ? executor->mTeam->GetName() : nullptr;
    if (team == nullptr)
    {
        mInside.emplace_back(executor);
    }
    else
    {
        for (const SmartPointer<Creature>& held :
             CopyCreaturesInRange(*executor->mWorld, Sphere(executor->mPosition, mRange), team))
        {
            Creature* creature = held.Get();
            if (creature->IsAlive() && !creature->mInanimate)
            {
                mInside.push_back(held);
            }
        }
    }
    // The list is copied: an effect that updates at once may change it.
    const std::vector<SmartPointer<Creature>> inside = mInside;
    for (const SmartPointer<Creature>& held : inside)
    {
        Creature* creature = held.Get();
        // mAffected collects members over the whole aura without duplicates, for the count in
        // Finish, while mInside holds the latest pulse alone.
        if (std::find(mAffected.begin(), mAffected.end(), held) == mAffected.end())
        {
            mAffected.push_back(held);
        }
        AddAffected(creature);
    }
}

void AuraAction::OnDamageDealt(float total)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr || total == 0.0f)
    {
        return;
    }
    const std::vector<SmartPointer<Creature>> inside = mInside;
    for (const SmartPointer<Creature>& held : inside)
    {
        Creature* creature = held.Get();
        const bool self = creature == executor;
        // A zero share for the Templar skips its boost animation too, not just the gift.
        if ((self && mPercentOfActiveEffectForSelf == 0.0f) || !creature->IsAlive())
        {
            continue;
        }
        if (AnimationScript* script = creature->GetAnimationScript(GetBoostScriptName(), true))
        {
            ActionTarget aim;
            aim.mKind = TARGET_FRIEND;
            aim.mCreature = executor;
            script->SetTarget(aim);
            creature->PlayAnimationScript(script, 1.0f);
        }
        // Others get the full total; with a self share of 0.5, the Templar's own gift is halved.
        GiveFromDamage(creature, total, self ? mPercentOfActiveEffectForSelf : 1.0f);
    }
}

void AuraActionModifier::Feed(int event, void* data)
{
    // The event is tested before the cast, as data is taken for a Damage under this event alone.
    if (event == MODIFIER_DAMAGE_DEALT && data != nullptr && mAction != nullptr)
    {
        mAction->OnDamageDealt(static_cast<Damage*>(data)->Total());
    }
}

void AuraAction::Finish(Creature* executor)
{
    mFinished = true;
    Detach();
    executor->StopAnimationScript(mName);
    ServerInterface* server = executor->GetServer();
    if (server != nullptr)
    {
        server->SendActionEnded(executor, this);
    }
    if (!mAffected.empty())
    {
        // One is taken off for the Templar itself: four affected creatures report 3.
        ReportSupport(int(mAffected.size()) - 1);
    }
    if (server != nullptr)
    {
        server->SendActionCooldown(this, 0.0f, 0.0f);
    }
    mAffected.clear();
    mInside.clear();
}

bool AuraAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        // The server's end message ends the client's copy.
        return !mEnded;
    }
    if (!mEnded)
    {
        // A null mModifier shows the aura is not yet attached, so this runs once.
        if (HasPassed(mCastingTime) && mModifier == nullptr)
        {
            mModifier = CreateModifier();
            executor->AddActionModifier(mModifier);
            if (ServerInterface* server = executor->GetServer())
            {
                server->SendActionCooldown(this, mDuration, mDuration);
            }
        }
        if (HasPassed(mNextPulseTime))
        {
            Pulse(executor);
        }
        // With 1 second of casting and 10 of duration, the end comes once 11 seconds are exceeded.
        if (mCastingTime + mDuration < mElapsed)
        {
            End(END_DONE);
        }
    }
    // Reached in the same update as the End above, and also after an End from outside, such as
    // another aura's Start.
    if (mEnded && !mFinished)
    {
        Finish(executor);
    }
    return !mEnded;
}
