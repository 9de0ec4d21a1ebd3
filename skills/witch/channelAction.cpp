/*
 * Moves health or mana from a steal end to a give end, with the executor filling an end that has
 * no creature. Start chooses the ends, or hands a new creature to the channel already playing.
 * Each server update then transfers a share, replaces lost ends and copies the ends to the
 * prototype, whose target test depends on them. Finish undoes what the first update set up,
 * whether the channel ends normally or is destroyed early.
 */
#include "skills/witch/channelAction.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/witch/witchRules.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

ChannelActionModifier::ChannelActionModifier(const char* name, const char* channelName)
    : ActionModifier(name), mChannelName(channelName)
{
}

void ChannelActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    if (event != MODIFIER_ACTION_STARTED || action == nullptr || !action->IsRunningOnServer())
    {
        return;
    }
    Creature* executor = action->GetExecutor();
    if (executor == nullptr)
    {
        return;
    }
    Action* channel = executor->GetPlayingAction(mChannelName, -1);
    // The started action can be the channel itself, which must not end itself here.
    if (channel != nullptr && channel != action)
    {
        channel->End(END_DONE);
    }
}

ChannelAction::ChannelAction(const char* name, const Names& names, bool drainsMana)
    : Action(name), mNames(names), mDrainsMana(drainsMana)
{
    mTargetKind = TARGET_ENEMY;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
    mCooldownOnEnd = true;
}

ChannelAction::~ChannelAction()
{
    // Dropped without its last update (its Witch left the world): she still
    // gets her movement back.
    Finish();
}

// Names and the mana flag come from the subclass constructor. The modifier and the two progress
// flags are left out, so a clone sets up its own channel and does not release a modifier that
// belongs to another action.
void ChannelAction::CopyChannelTo(ChannelAction& clone) const
{
    CopyTo(clone);
    clone.mAmountStolen = mAmountStolen;
    clone.mPercentGiven = mPercentGiven;
    clone.mAreaOfEffect = mAreaOfEffect;
    clone.mAreaPercent = mAreaPercent;
    clone.mStaminaDrain = mStaminaDrain;
    clone.mDuration = mDuration;
    clone.mStealTarget = mStealTarget;
    clone.mGiveTarget = mGiveTarget;
    clone.mGivenTo = mGivenTo;
}

bool ChannelAction::CanUse(Creature* creature)
{
    if (creature == nullptr)
    {
        return false;
    }
    // While the channel plays, a further use only fills a free end, so the invisibility bar and
    // the ordinary use test are skipped.
    if (creature->HasPlayingAction(mName))
    {
        return true;
    }
    if (creature->mInvisible > 0)
    {
        return false;
    }
    return CanUseBase(creature);
}

bool ChannelAction::IsValidTarget(const ActionTarget& target)
{
    if (target.mKind == TARGET_POSITION || target.mKind == TARGET_AREA)
    {
        return false;
    }
    Creature* creature = target.GetCreature();
    if (creature != nullptr && (!creature->IsAlive() || creature->mStatic))
    {
        return false;
    }
    Creature* executor = GetExecutor();
    // An end is free while it is empty or held by the executor. Since Update mirrors the running
    // ends into the prototype, a second ally is refused there while another holds the give end.
    auto freeFor = [executor](const SmartPointer<Creature>& end)
    { return end.Get() == nullptr || end.Get() == executor; };
    if (target.mKind == TARGET_FRIEND)
    {
        return freeFor(mGiveTarget);
    }
    if (target.mKind == TARGET_ENEMY)
    {
        return freeFor(mStealTarget);
    }
    return false;
}

void ChannelAction::RecordGiven(Creature* creature)
{
    for (const SmartPointer<Creature>& known : mGivenTo)
    {
        if (known.Get() == creature)
        {
            return;
        }
    }
    mGivenTo.emplace_back(creature);
}

bool ChannelAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    Creature* creature = target.GetCreature();
    // The lookup goes by name alone, so the cast relies on every action of this name being a
    // ChannelAction. The executor is used before StartBase and must not be null.
    auto* channel = static_cast<ChannelAction*>(executor->GetPlayingAction(mName, -1));
    if (channel != nullptr && !channel->HasEnded())
    {
        // An ally can only take the give end, anyone else only the steal
        // end, and only an end the Witch holds herself.
        const bool ally = creature != nullptr && executor->IsAlly(creature);
        if (creature != nullptr && creature != executor && creature->IsAlive() && !creature->mStatic)
        {
            // A channel opened on an enemy has that enemy as steal end and the Witch as give end:
            // a later use on an ally fills the give end, while a use on a second enemy changes
            // nothing.
            if (!ally && channel->mStealTarget.Get() == executor)
            {
                channel->mStealTarget = creature;
                PlayAimedScript(executor, mNames.steal, target);
                // In a mana channel the drained creature counts for the support score too; in a
                // health channel only the ally does.
                if (mDrainsMana)
                {
                    channel->RecordGiven(creature);
                }
            }
            else if (ally && channel->mGiveTarget.Get() == executor)
            {
                channel->mGiveTarget = creature;
                PlayAimedScript(executor, mNames.give, target);
                channel->RecordGiven(creature);
            }
        }
        // Whether or not an end was filled, this object takes over the running ends and answers
        // false, so no second channel begins.
        mStealTarget = channel->mStealTarget;
        mGiveTarget = channel->mGiveTarget;
        executor->ClearOrder();
        return false;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    mGivenTo.clear();
    // Aimed at an ally, the Witch pays from her own resource; otherwise she is the one who gains.
    if (creature != nullptr && executor->IsAlly(creature))
    {
        mGiveTarget = creature;
        mStealTarget = executor;
        PlayAimedScript(executor, mNames.give, mTarget);
        RecordGiven(creature);
    }
    else
    {
        mStealTarget = creature;
        mGiveTarget = executor;
        PlayAimedScript(executor, mNames.steal, mTarget);
        if (mDrainsMana && creature != nullptr)
        {
            RecordGiven(creature);
        }
    }
    executor->SetTarget(executor->mTarget.Get(), false);
    return true;
}

void ChannelAction::Transfer(float dt)
{
    Creature* executor = GetExecutor();
    Creature* steal = mStealTarget.Get();
    Creature* give = mGiveTarget.Get();
    // An empty end, as after a start without a creature, means nothing is moved.
    if (steal == nullptr || give == nullptr)
    {
        return;
    }
    if (mDrainsMana)
    {
        // The give end gets the full rate, however much the steal end had.
        steal->mMana.Add(-dt * mAmountStolen);
        // With 10 stolen per second, a fraction of 0.5 and a dt of 0.1, the steal end loses 1 and
        // this end gains 0.5.
        give->mMana.Add(dt * mAmountStolen * mPercentGiven);
        return;
    }
    Damage damage;
    damage.mMagic = dt * mAmountStolen;
    // The Witch feeding an ally from her own life does not kill herself.
    damage.mLethal = steal != executor;
    damage.mKind = DAMAGE_PURE;
    const Damage dealt = steal->TakeDamage(damage, executor, this, nullptr);
    // The healing follows the damage dealt, not the damage asked for: if 2 is sent, 1.5 is dealt
    // and the fraction is 0.5, the give end gains 0.75.
    give->mHealth.Add(dealt.mMagic * mPercentGiven);
    // Her own drain is not lethal, so it needs another stop: below 1 health the channel ends.
    if (steal == executor && executor->mHealth.current < 1.0f)
    {
        End(END_DONE);
    }
}

bool ChannelAction::IsLost(Creature* creature, bool stealEnd) const
{
    Creature* executor = GetExecutor();
    // The executor cannot be lost as an end, and an empty end is left empty.
    if (creature == nullptr || creature == executor)
    {
        return false;
    }
    // An end the world let go of without a removal countdown (it was taken
    // out at once) is lost as well: the channel only holds it for reading.
    if (!creature->IsAlive() || creature->mWorld != executor->mWorld || executor->mWorld == nullptr ||
        !executor->mWorld->mCreatures.Contains(creature) || !executor->CanSee(creature))
    {
        return true;
    }
    const Vector3 offset = creature->mPosition - executor->mPosition;
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // The extra 4 keeps the channel from breaking at the very edge: with a range of 10 it holds up
    // to a distance of 14, height included.
    if (distance > mRange + 4.0f)
    {
        return true;
    }
    // A nearly dry steal end drops out of a mana channel. The give end's mana is not looked at.
    return stealEnd && mDrainsMana && creature->mMana.current < 0.5f;
}

void ChannelAction::CheckEnds()
{
    Creature* executor = GetExecutor();
    if (IsLost(mStealTarget.Get(), true))
    {
        mStealTarget = executor;
        executor->StopAnimationScript(mNames.steal);
    }
    if (IsLost(mGiveTarget.Get(), false))
    {
        mGiveTarget = executor;
        executor->StopAnimationScript(mNames.give);
    }
    // If the steal end is lost while an ally holds the give end, the Witch starts paying and the
    // channel goes on. If she already held the other end, both are now hers and there is nothing
    // left to move.
    if (mStealTarget.Get() == mGiveTarget.Get())
    {
        End(END_DONE);
    }
}

// The channel's end, once: the Witch stands free again and the prototype's
// ends are empty for the next channel.
void ChannelAction::Finish()
{
    // Both the last update and the destructor come here. The mChanneling test leaves out actions
    // that never had a first update, such as an unused clone, so the counters below are lowered
    // only after they were raised.
    if (mFinished || !mChanneling)
    {
        return;
    }
    mFinished = true;
    Creature* executor = GetExecutor();
    if (executor != nullptr)
    {
        // Without this, lifting the hold could send her on towards an old destination.
        executor->mDestination = executor->mPosition;
        // Another action may have taken this place by now, and its entry must stay.
        if (executor->mChannelingAction == this)
        {
            executor->SetChannelingAction(nullptr);
        }
        // These are counters, not flags, so a hold that something else placed on her stays in
        // force.
        --executor->mImmobilized;
        --executor->mDisarmed;
        if (mModifier != nullptr)
        {
            executor->RemoveActionModifier(mModifier);
        }
        executor->StopAnimationScript(mNames.steal);
        executor->StopAnimationScript(mNames.give);
    }
    // The modifier is released even when the executor is gone and there is nothing to detach it
    // from.
    if (mModifier != nullptr)
    {
        mModifier->Release();
        mModifier = nullptr;
    }
    ServerInterface* server = GetServer();
    if (server != nullptr && executor != nullptr)
    {
        server->SendActionEnded(executor, this);
    }
    if (auto* prototype = static_cast<ChannelAction*>(GetPrototype()))
    {
        prototype->mStealTarget = nullptr;
        prototype->mGiveTarget = nullptr;
    }
    mStealTarget = nullptr;
    mGiveTarget = nullptr;
    // The score is the size of the list, so it has to be reported before the list is cleared.
    ReportSupport(int(mGivenTo.size()));
    mGivenTo.clear();
    if (server != nullptr)
    {
        server->SendActionCooldown(this, 0.0f, 0.0f);
    }
}

bool ChannelAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    // A client's copy only marks the executor as channeling, from the end of the casting time
    // until the action ends; transfers and end tests are left to the server.
    if (!IsRunningOnServer())
    {
        if (mEnded)
        {
            executor->SetChannelingAction(nullptr);
            return false;
        }
        if (mElapsed > mCastingTime)
        {
            executor->SetChannelingAction(this);
        }
        return true;
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        if (ServerInterface* server = GetServer())
        {
            // The whole duration is announced as cooldown here; Finish sends zeros when the
            // channel is over.
            server->SendActionCooldown(this, mDuration, mDuration);
        }
    }
    // Setup and the first transfer happen in the first update and do not wait for the casting
    // time. The flag set here is what later allows Finish to undo the setup.
    if (!mChanneling && !mEnded)
    {
        mChanneling = true;
        executor->SetChannelingAction(this);
        mModifier = new ChannelActionModifier(mNames.modifier, mName);
        executor->AddActionModifier(mModifier);
        ++executor->mImmobilized;
        ++executor->mDisarmed;
    }
    if (!mEnded)
    {
        Transfer(dt);
    }
    // Transfer can end the channel, so mEnded is tested again before each later step.
    if (!mEnded)
    {
        CheckEnds();
    }
    // The prototype's end test answers for the running channel.
    if (auto* prototype = static_cast<ChannelAction*>(GetPrototype()); prototype != nullptr && !mEnded)
    {
        prototype->mStealTarget = mStealTarget;
        prototype->mGiveTarget = mGiveTarget;
    }
    // The casting time counts towards the duration: with a casting time of 1 and a duration of 10,
    // the channel runs for 9 after casting.
    if (!mEnded && mElapsed > mDuration)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    Finish();
    return false;
}
