// The creature's hooks (bonus and action modifiers, callbacks), its
// attribute totals, and the operations that use, stop and interrupt actions.
#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/creatureCallback.h"
#include "creatures/effect.h"
#include "creatures/item.h"
#include "util/crc32.h"
#include "util/debugLog.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "util/timer.h"
#include "world/compoundObject.h"
#include "world/creatureGrid.h"
#include "world/gameMode.h"
#include "world/playerConnection.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cassert>
#include <cstring>

namespace
{
// The highest armor total that attributes and bonuses give; worn pieces
// add to it afterwards.
constexpr float kArmorCap = 200.0f;

// The comparison respects case, unlike the lookup in GetAction. Only a name spelled exactly
// "Attack" counts as a swing for the locks and for the cancelling in UseAction.
bool IsAttack(const Action* action)
{
    return std::strcmp(action->GetName(), "Attack") == 0;
}

// The lower bound is applied last, so a pool whose maximum came out negative still ends with a
// current value of 0.
void ClampCurrent(Pool& pool)
{
    if (pool.current > pool.maximum)
    {
        pool.current = pool.maximum;
    }
    if (pool.current < 0.0f)
    {
        pool.current = 0.0f;
    }
}

// Takes the new size; growth of the maximum is given to the current value.
void Resize(Pool& pool, float maximum, float regeneration)
{
    // The growth has to be taken before the old maximum is overwritten. A pool at 80 of 100
    // resized to 120 becomes 100 of 120; resized to 60 it gains nothing and is cut to 60 of 60.
    const float growth = maximum - pool.maximum;
    pool.maximum = maximum;
    if (growth > 0.0f)
    {
        pool.current += growth;
    }
    ClampCurrent(pool);
    pool.regeneration = regeneration;
}

// The clone's prototype starts the clone's cooldown.
void StartCooldown(Action* clone)
{
    // Cooldowns are kept on the prototype because UpdateActions counts down the entries of
    // mOwnActions, not the clones. The duration comes from the clone, and a clone without a
    // prototype starts nothing.
    if (Action* prototype = clone->GetPrototype())
    {
        prototype->mRemainingCooldown = clone->mCooldown;
        prototype->mShownCooldown = clone->mCooldown;
    }
}
} // namespace

// Bonus modifiers and attributes.

void Creature::AddBonusModifier(BonusModifier* modifier)
{
    // There is no test for a modifier already present: each attachment takes its own reference and
    // is applied once more in the recalculation. The pointer must not be null.
    modifier->AddRef();
    mBonusModifiers.Add(modifier);
    RecalculateAttributes();
}

void Creature::RemoveBonusModifier(BonusModifier* modifier)
{
    if (modifier == nullptr)
    {
        return;
    }
    if (!mBonusModifiers.Remove(modifier))
    {
        LogWarning("Can't remove BonusModifier \"%s\" from Creature \"%s\" (doesn't exist for this creature)",
                   modifier->GetName(), mId != nullptr ? mId : "");
        return;
    }
    // The modifier has left the list by now, so the rebuilt totals no longer contain it. The
    // release comes last because it may give up the final reference.
    RecalculateAttributes();
    modifier->Release();
}

bool Creature::HasBonusModifier(BonusModifier* modifier) const
{
    return mBonusModifiers.Contains(modifier);
}

// Everything is rebuilt from the base values on each call, so repeated calls do not pile bonuses
// up. The order matters: bonuses first, then the hands, the capped armor, the pools, the worn
// armor and finally the action list.
void Creature::RecalculateAttributes()
{
    mBonuses.Reset();
    for (unsigned i = 0; i < mBonusModifiers.Size(); ++i)
    {
        mBonusModifiers[i]->Apply(this, &mBonuses);
    }
    // Both arrays hold ATTRIBUTE_COUNT floats, so one copy resets every total. Of these totals
    // only armor is changed further down; the bonuses to health, mana and stamina go into the
    // pools and leave their entries here at the base value.
    std::memcpy(mAttributes, mBaseAttributes, sizeof(mAttributes));
    // The radius may have changed, and the world files creatures by it.
    if (mWorld != nullptr)
        mWorld->mCreatureGrid->Refile(this);

    // Weapons the creature may no longer hold leave their hands: both sets,
    // left hand before right.
    for (int set = 0; set < 2; ++set)
    {
        // This relies on the order of EquipmentSlot: set 0 is slots 0 and 2, set 1 is slots 1 and
        // 3.
        for (int slot : {SLOT_WEAPON_LEFT_0 + set, SLOT_WEAPON_RIGHT_0 + set})
        {
            if (mSlots[slot] != nullptr && !mSlots[slot]->CanEquip(this))
            {
                // Only the hand is emptied. The slots do not own their items, so the weapon stays
                // in mItems and is still carried.
                mSlots[slot] = nullptr;
                LogWarning("Creature can't equip weapon");
            }
        }
    }

    // The fixed bonus is added before the factor, and the percentage is a fraction. Base 50 with
    // 30 fixed and 0.5 percent gives 80 x 1.5 = 120; base 150 with the same bonuses gives 270 and
    // is cut to 200.
    float armor = (mAttributes[ATTRIBUTE_ARMOR] + mBonuses.armorFixed) * (1.0f + mBonuses.armorPercent);
    armor = armor < 0.0f ? 0.0f : (armor > kArmorCap ? kArmorCap : armor);
    mAttributes[ATTRIBUTE_ARMOR] = armor;
    // The attribute joins the bonus from the modifiers. Adding in place does not accumulate over
    // calls because mBonuses was reset at the top.
    mBonuses.damagePhysicalPercent += mAttributes[ATTRIBUTE_DAMAGE_BONUS];

    // The pools follow the same rule as armor but have no cap here: a base of 100 with 20 fixed
    // and 0.1 percent gives 120 x 1.1 = 132.
    const float healthMaximum =
        (mAttributes[ATTRIBUTE_HEALTH] + mBonuses.healthFixed) * (1.0f + mBonuses.healthPercent);
    const float healthRegeneration = (mAttributes[ATTRIBUTE_HEALTH_REGENERATION] + mBonuses.healthRegenerationFixed) *
                                     (1.0f + mBonuses.healthRegenerationPercent);
    const float manaMaximum = (mAttributes[ATTRIBUTE_MANA] + mBonuses.manaFixed) * (1.0f + mBonuses.manaPercent);
    const float manaRegeneration = (mAttributes[ATTRIBUTE_MANA_REGENERATION] + mBonuses.manaRegenerationFixed) *
                                   (1.0f + mBonuses.manaRegenerationPercent);
    const float staminaMaximum =
        (mAttributes[ATTRIBUTE_STAMINA] + mBonuses.staminaFixed) * (1.0f + mBonuses.staminaPercent);
    const float staminaRegeneration =
        (mAttributes[ATTRIBUTE_STAMINA_REGENERATION] + mBonuses.staminaRegenerationFixed) *
        (1.0f + mBonuses.staminaRegenerationPercent);

    // The first recalculation fills the pools. It is told apart by pools
    // that have no size at all yet: a creature without mana keeps its health
    // and stamina when it is recalculated later.
    if (mMana.maximum == 0.0f && mHealth.maximum == 0.0f && mStamina.maximum == 0.0f)
    {
        // Resize below still sees an old maximum of 0 and adds the whole size again, then clamps.
        // For a maximum of 100 the current value goes from 100 to 200 and back to 100.
        mHealth.current = healthMaximum;
        mMana.current = manaMaximum;
        mStamina.current = staminaMaximum;
    }
    else
    {
        // The clamp uses the old maximum, so that growth is added to no more than a full pool of
        // the old size.
        ClampCurrent(mHealth);
        ClampCurrent(mMana);
        ClampCurrent(mStamina);
    }
    Resize(mHealth, healthMaximum, healthRegeneration);
    Resize(mMana, manaMaximum, manaRegeneration);
    Resize(mStamina, staminaMaximum, staminaRegeneration);

    mDefenceRating = mBaseAttributes[ATTRIBUTE_DEFENCE_RATING];

    // Worn armor counts beyond the cap; a weapon set not in use does not.
    for (Item* item : mItems)
    {
        // The null test also keeps an empty entry in mItems from matching an empty slot below.
        if (item == nullptr || item->mKind != Item::kArmor)
        {
            continue;
        }
        // An armor item can also be held in a hand, and then counts only while its weapon set is
        // the active one. The tests are joined into one flag, so an item found in two slots adds
        // its armor once.
        bool equipped = item == mSpareSlot || item == mSlots[SLOT_WEAPON_LEFT_0 + mActiveWeaponSet] ||
                        item == mSlots[SLOT_WEAPON_RIGHT_0 + mActiveWeaponSet];
        for (int slot = SLOT_HEAD; slot < SLOT_COUNT && !equipped; ++slot)
        {
            equipped = item == mSlots[slot];
        }
        if (equipped)
        {
            // The kind was tested above, which is what makes the cast valid. With the total
            // already at the cap of 200, a piece worth 35 brings it to 235.
            mAttributes[ATTRIBUTE_ARMOR] += static_cast<Armor*>(item)->mArmor;
        }
    }

    // The usable prototypes: the own "Attack" and "Interact", then the
    // skills' actions as they are now.
    while (mOwnActions.Size() > 2)
    {
        // Taking entries from the end leaves the first two in place, so "Attack" and "Interact"
        // must have been added before any skill action. Each release matches the AddRef below; an
        // action still in mSkillActions lives on through that list's reference and keeps its
        // running cooldown.
        Action* action = mOwnActions[mOwnActions.Size() - 1];
        mOwnActions.RemoveAt(mOwnActions.Size() - 1);
        action->Release();
    }
    for (Action* action : mSkillActions)
    {
        action->AddRef();
        mOwnActions.Add(action);
    }

    // The pools are the player's own news: a record without a connection
    // (a null player would mean everyone) hears nothing.
    if (IsRunningOnServer() && mPlayer != nullptr && mPlayer->mPlayer != nullptr && mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendCreaturePools(mPlayer->mPlayer, this);
    }
}

// Action modifiers and creature callbacks.

void Creature::AddActionModifier(ActionModifier* modifier)
{
    // A second attachment takes no reference, so a single removal detaches the modifier however
    // often it was added.
    if (mActionModifiers.Contains(modifier))
    {
        return;
    }
    modifier->AddRef();
    mActionModifiers.Add(modifier);
}

void Creature::RemoveActionModifier(ActionModifier* modifier)
{
    // The list's reference is given back only when the modifier was really in it. Null and unknown
    // modifiers both end in the warning.
    if (modifier != nullptr && mActionModifiers.Remove(modifier))
    {
        modifier->Release();
        return;
    }
    LogWarning("Can't remove ActionModifier \"%s\" from Creature \"%s\" (doesn't exist for this creature)",
               modifier != nullptr ? modifier->GetName() : "", mId != nullptr ? mId : "");
}

bool Creature::HasActionModifier(ActionModifier* modifier) const
{
    return mActionModifiers.Contains(modifier);
}

void Creature::NotifyActionModifiers(int event, Action* action, void* data)
{
    // Held through the call: a modifier may remove itself (or others) while
    // it is told, and the list may hold its last reference. The size is read
    // again after each call for the same reason.
    for (unsigned i = 0; i < mActionModifiers.Size(); ++i)
    {
        SmartPointer<ActionModifier> modifier(mActionModifiers[i]);
        modifier->OnAction(this, event, action, data);
    }
}

void Creature::AddCreatureCallback(CreatureCallback* callback)
{
    // Unlike action modifiers, a callback may be in the list several times; it is then called once
    // per entry.
    callback->AddRef();
    mCreatureCallbacks.Add(callback);
}

void Creature::RemoveCreatureCallback(CreatureCallback* callback)
{
    if (callback != nullptr && mCreatureCallbacks.Remove(callback))
    {
        callback->Release();
        return;
    }
    LogWarning("Can't remove CreatureCallback \"%s\" from Creature \"%s\" (doesn't exist for this creature)",
               callback != nullptr ? callback->GetName() : "", mId != nullptr ? mId : "");
}

void Creature::CallCreatureCallbacks(int event, void* data)
{
    // Held through the call, as the modifiers are.
    for (unsigned i = 0; i < mCreatureCallbacks.Size(); ++i)
    {
        SmartPointer<CreatureCallback> callback(mCreatureCallbacks[i]);
        // Each callback listens to one event. What data points to depends on that event: the
        // resistance queries pass a ResistQuery, which the callback can change to give its answer.
        if (callback->GetEvent() == event)
        {
            callback->Call(this, data);
        }
    }
}

// Using actions.

bool Creature::UseAction(Action* action, const ActionTarget& target, int instanceId)
{
    const bool onServer = IsRunningOnServer();
    if (onServer)
    {
        if (mState != STATE_ALIVE || !action->CanUse(this))
        {
            return false;
        }
        // A swing waits for the attack lock, everything else for the action
        // lock: a skill can follow a swing at once, and the reverse.
        if (IsAttack(action) ? mAttackLockTime != 0.0f : mActionLockTime != 0.0f)
        {
            return false;
        }
        GameMode* mode = mWorld->mGameMode;
        if (mode != nullptr && !mode->CanUseAction(this, action))
        {
            // Only a refusal by the game mode drops the order. The refusals above, such as a
            // running lock, leave it in place so that it can be tried again.
            if (action == mOrderAction)
            {
                ClearOrder();
            }
            return false;
        }
    }
    // Start runs on the prototype itself. When it fails, nothing has been sent, ended or cloned
    // yet.
    if (!action->Start(this, target))
    {
        return false;
    }
    if (onServer)
    {
        const ActionTarget& started = action->mTarget;
        // Either the action's own kind or the target it was started with can make it an area
        // action. The two cases below that aim at the target then leave the creature's current
        // target alone.
        const bool area = action->mTargetKind == TARGET_AREA || started.mKind == TARGET_AREA;
        WorldObject* aimedAt = started.GetCreature();
        if (aimedAt == nullptr)
        {
            aimedAt = started.GetObject();
        }
        switch (action->mTargetChange)
        {
        case TARGET_CHANGE_CLEAR_ATTACK:
            SetTarget(nullptr, true);
            break;
        case TARGET_CHANGE_KEEP:
            // Passing the current target back changes only the attack flag.
            SetTarget(mTarget.Get(), false);
            break;
        case TARGET_CHANGE_KEEP_ATTACK:
            SetTarget(mTarget.Get(), true);
            break;
        case TARGET_CHANGE_TARGET:
        case TARGET_CHANGE_TARGET_ATTACK:
            if (!area)
            {
                SetTarget(aimedAt, action->mTargetChange == TARGET_CHANGE_TARGET_ATTACK);
            }
            break;
        default:
            break;
        }
        // The number is raised before the message and before the clone is made, so both carry the
        // same one. A prototype at 4 sends 5, and a later stop for instance 5 finds the right
        // clone.
        ++action->mInstanceId;
        if (ServerInterface* server = mWorld->GetServer())
        {
            server->SendStartAction(this, action, target);
        }
    }
    // Skills cancel a running swing. Clones that have ended already are left
    // alone, so that a refund an interruption queued is kept.
    const bool attack = IsAttack(action);
    for (unsigned i = 0; i < mPlayingActions.Size(); ++i)
    {
        Action* playing = mPlayingActions[i];
        if (playing->HasEnded())
        {
            continue;
        }
        // The new clone is not in the list yet, so an action cannot end itself here. A swing does
        // not cancel another swing unless that one is marked to end on other actions.
        if ((!attack && IsAttack(playing)) || playing->mEndsOnOtherAction)
        {
            playing->End(END_DONE);
        }
    }
    for (Effect* effect : mEffects)
    {
        if (effect->mEndsOnAction)
        {
            // The effect is only marked; the list is not changed while it is being walked.
            effect->mFinished = true;
        }
    }
    if (action == mOrderAction)
    {
        // ClearOrder empties mOrderTarget, which target may refer to, so target must not be read
        // after this point.
        ClearOrder();
    }

    Action* clone = action->Clone();
    assert(clone && "Failed to clone action");
    if (instanceId != -1)
    {
        clone->mInstanceId = instanceId;
    }
    // The prototype outlives this use and would otherwise hold on to the target. This has to wait
    // until the clone has been made.
    action->mTarget.mObject.Release();
    action->mTarget.mCreature.Release();
    // The list takes over the reference that came with the clone, so there is no AddRef; whoever
    // removes the clone must release it.
    mPlayingActions.Add(clone);
    NotifyActionModifiers(MODIFIER_ACTION_STARTED, clone, nullptr);
    if (action->mCooldownOnUse)
    {
        // The clone's cooldown is read after the modifiers were told, so a change they make to the
        // clone counts.
        action->mRemainingCooldown = clone->mCooldown;
        action->mShownCooldown = clone->mCooldown;
    }
    return true;
}

bool Creature::UseActionByName(const char* name, const ActionTarget& target, int instanceId)
{
    Action* action = GetAction(name);
    return action != nullptr && UseAction(action, target, instanceId);
}

bool Creature::UseActionByCrc(uint32_t nameCrc, const ActionTarget& target, int instanceId)
{
    Action* action = GetActionByCrc(nameCrc);
    return action != nullptr && UseAction(action, target, instanceId);
}

Action* Creature::GetAction(const char* name)
{
    // The first match wins, and the creature's own two actions come before those of its skills.
    for (Action* action : mOwnActions)
    {
        if (String::TextEqualsNoCase(action->GetName(), name))
        {
            return action;
        }
    }
    return nullptr;
}

Action* Creature::GetActionByCrc(uint32_t nameCrc)
{
    for (Action* action : mOwnActions)
    {
        // The checksum is computed again for each entry on every lookup.
        if (Crc32(action->GetName()) == nameCrc)
        {
            return action;
        }
    }
    return nullptr;
}

Action* Creature::GetPlayingAction(const char* name, int instanceId)
{
    for (Action* action : mPlayingActions)
    {
        // Clones that have ended but are not yet removed by an update are still found.
        if (std::strcmp(action->GetName(), name) == 0 && (instanceId == -1 || action->mInstanceId == instanceId))
        {
            return action;
        }
    }
    return nullptr;
}

bool Creature::HasPlayingAction(const char* name)
{
    return GetPlayingAction(name, -1) != nullptr;
}

void Creature::StopPlayingActionByCrc(uint32_t nameCrc, int instanceId)
{
    assert(IsRunningOnClient() && "IsRunningOnClient()");
    for (unsigned i = 0; i < mPlayingActions.Size();)
    {
        Action* clone = mPlayingActions[i];
        if (Crc32(clone->GetName()) != nameCrc || (instanceId != -1 && clone->mInstanceId != instanceId))
        {
            ++i;
            continue;
        }
        if (clone->mCooldownOnEnd)
        {
            // The cooldown is restarted even if one is running, whereas UpdateActions leaves a
            // running one alone.
            StartCooldown(clone);
        }
        // A dead creature's buttons are ready again when it comes back.
        if (!IsAlive())
        {
            if (Action* prototype = clone->GetPrototype())
            {
                prototype->mRemainingCooldown = 0.0f;
                prototype->mShownCooldown = clone->mCooldown;
            }
        }
        clone->End(END_DONE);
        // An update without elapsed time lets the clone finish its end before it is taken out. Its
        // answer is ignored, as the clone is removed either way.
        clone->Update(0.0f);
        mPlayingActions.RemoveAt(i);
        clone->Release();
    }
}

// The tick.

void Creature::AdvanceActionAndEffectTimes(float dt)
{
    for (Action* clone : mPlayingActions)
    {
        // The pair gives the span covered by this tick. With 0.48 before and a dt of 0.05, the
        // span is 0.48 to 0.53, and a moment at 0.5 falls into this tick alone.
        clone->mPreviousElapsed = clone->mElapsed;
        clone->mElapsed += dt;
    }
    AdvanceEffectTimes(dt);
}

void Creature::UpdateActions(float dt)
{
    mActionLockTime -= dt;
    // The lock must land on exactly 0, because UseAction compares it with 0. A lock of 0.03 less a
    // dt of 0.05 would stay at -0.02 and keep refusing.
    if (mActionLockTime < 0.0f)
    {
        mActionLockTime = 0.0f;
    }
    mAttackLockTime -= dt;
    if (mAttackLockTime < 0.0f)
    {
        mAttackLockTime = 0.0f;
    }
    for (Action* prototype : mOwnActions)
    {
        prototype->mRemainingCooldown -= dt;
        if (prototype->mRemainingCooldown < 0.0f)
        {
            prototype->mRemainingCooldown = 0.0f;
        }
    }
    // The size is read on every pass because an update may add clones through UseAction. The index
    // stays put after a removal, since the next clone has moved into its place.
    for (unsigned i = 0; i < mPlayingActions.Size();)
    {
        Action* clone = mPlayingActions[i];
        const uint64_t start = Timer::ReadCounter();
        const bool keep = clone->Update(dt);
        if (!keep)
        {
            Action* prototype = clone->GetPrototype();
            // A cooldown that is already running, for instance from a newer use of the same
            // action, is not started over by an older clone's end.
            if (clone->mCooldownOnEnd && prototype != nullptr && prototype->mRemainingCooldown <= 0.0f)
            {
                StartCooldown(clone);
            }
            mPlayingActions.RemoveAt(i);
        }
        else
        {
            ++i;
        }
        const double seconds = Timer::TicksToSeconds(Timer::ReadCounter() - start);
        if (seconds > kSlowUpdateSeconds)
        {
            WarnSlowUpdate("Action", clone->GetName(), seconds, !keep);
        }
        // The release waits until after the warning, which still reads the clone's name.
        if (!keep)
        {
            clone->Release();
        }
    }
}

void Creature::RefundInterruptedActions()
{
    // Most creatures have nothing queued on most ticks: no copy is made then.
    if (mInterruptedActions.IsEmpty())
    {
        return;
    }
    // Refunds may end or interrupt nothing further, but a callback could; the
    // queue is taken over first so that it is drained exactly once.
    Array<Action*> queued = mInterruptedActions;
    // The copy takes over the queue's references, one per clone, which the loop gives back.
    // Whatever is queued during the loop lands in the emptied member and waits for the next call.
    mInterruptedActions.Clear();
    for (Action* clone : queued)
    {
        clone->PartiallyRefundCooldownAndPools();
        clone->Release();
    }
}

bool Creature::InterruptActions(const char* sourceName)
{
    GameMode* mode = mWorld != nullptr ? mWorld->mGameMode : nullptr;
    // The game mode is asked before the resistance, so its refusal costs neither a callback nor a
    // roll.
    if (mode != nullptr && !mode->CancelInteraction(this))
    {
        return false;
    }
    if (ResistsInterrupt(sourceName))
    {
        return false;
    }
    for (unsigned i = 0; i < mPlayingActions.Size(); ++i)
    {
        Action* clone = mPlayingActions[i];
        // A cast of 1.5 seconds is still casting at 0.9 and no longer at exactly 1.5. After that
        // only clones marked interruptible after casting can be hit.
        const bool casting = clone->mCastingTime > clone->mElapsed;
        if ((!casting && !clone->mInterruptibleAfterCasting) || clone->HasEnded() ||
            !clone->IsInterruptedBy(sourceName))
        {
            continue;
        }
        LogDebugLine("InterruptActions(), Interrupted \"%s\" on \"%s\"", clone->GetName(),
                     mName != nullptr ? mName : "");
        // An interruption during the cast or within the refund window ends the clone as
        // interrupted. A later one counts as a normal end.
        const bool refund = clone->mElapsed < kRefundWindow || clone->mElapsed < clone->mCastingTime;
        clone->End(refund ? END_INTERRUPTED : END_DONE);

        AnimationScript* script = nullptr;
        if (mAnimationScripts != nullptr)
        {
            script = mAnimationScripts->Find("CastingInterrupted", true);
        }
        else
        {
            LogWarning("No AnimationScript with name \"CastingInterrupted\" exists on creature \"%s\"",
                       mId != nullptr ? mId : "");
        }
        bool playing = false;
        // While the interruption script is already playing, further interrupted clones still end
        // but bring neither another text nor a replay. A script that was not found never counts as
        // playing.
        for (AnimationScript* running : mPlayingScripts)
        {
            playing = playing || (script != nullptr && running->GetNameHash() == script->GetNameHash());
        }
        if (playing)
        {
            continue;
        }
        if (mIsPlayer && IsRunningOnServer() && mWorld->GetServer() != nullptr)
        {
            mWorld->GetServer()->SendCombatText(this, this, 0, "Interrupted", false);
        }
        PlayAnimationScript(script, 1.0f);
    }
    // True means the attempt was neither refused nor resisted; it does not mean that a clone was
    // ended.
    return true;
}

namespace
{
bool Resists(Creature* creature, int event, const char* sourceName, float resistance)
{
    ResistQuery query;
    // Callbacks get an empty text instead of null when there is no source.
    query.source = sourceName != nullptr ? sourceName : "";
    creature->CallCreatureCallbacks(event, &query);
    // A callback can force the resistance, and then no random number is drawn.
    if (query.resisted)
    {
        return true;
    }
    // The division turns the roll into a fraction below 1. With a resistance of 0.25, rolls under
    // 8192 resist; the strict comparison means a resistance of 0 never does.
    return float(Rand15()) / 32768.0f < resistance;
}
} // namespace

bool Creature::ResistsInterrupt(const char* sourceName)
{
    return Resists(this, CALLBACK_INTERRUPT_QUERY, sourceName, mBonuses.interruptResistance);
}

bool Creature::ResistsStun(const char* sourceName)
{
    return Resists(this, CALLBACK_STUN_QUERY, sourceName, mBonuses.stunResistance);
}

void Creature::ClearOrder()
{
    // The order does not own its action, so there is nothing to release. The creature's target and
    // its playing clones are left alone.
    mOrderAction = nullptr;
    mOrderTarget = ActionTarget();
    if (IsRunningOnClient())
    {
        // The range markers of a queued skill.
        StopAnimationScript("Range");
        StopAnimationScript("MinRange");
    }
    else if (mIsPlayer && mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendUnqueueAction(this);
    }
}

void Creature::EndActionsAndEffects()
{
    // Actions end first, while the creature's effects are still in place.
    EndPlayingActions();
    EndEffects();
}

void Creature::EndPlayingActions()
{
    // Playing clones end as their executor leaves; one that refuses is
    // released all the same, since nothing will update it again.
    for (unsigned i = 0; i < mPlayingActions.Size();)
    {
        Action* clone = mPlayingActions[i];
        clone->End(END_REMOVED);
        // False means the clone has finished. One that still wants to run is skipped so that the
        // others get their proper end, and the loop below releases it.
        if (clone->Update(0.0f))
        {
            LogError("Playing action \"%s\" did not Terminate on request", clone->GetName());
            ++i;
            continue;
        }
        mPlayingActions.RemoveAt(i);
        clone->Release();
    }
    while (!mPlayingActions.IsEmpty())
    {
        Action* clone = mPlayingActions[mPlayingActions.Size() - 1];
        mPlayingActions.RemoveAt(mPlayingActions.Size() - 1);
        clone->Release();
    }
}

void Creature::ReleaseActionsAndHooks()
{
    // The clones must end first, while modifiers and callbacks are still attached to hear of it.
    // Anything this adds to the refund queue is then covered by the releases below.
    EndPlayingActions();
    auto releaseAll = [](auto& array)
    {
        while (!array.IsEmpty())
        {
            auto* element = array[array.Size() - 1];
            // The element leaves the array before its release, so code run by the release does not
            // find a dying entry there.
            array.RemoveAt(array.Size() - 1);
            element->Release();
        }
    };
    // A refund still queued is dropped with its executor.
    releaseAll(mInterruptedActions);
    // Here the own "Attack" and "Interact" go too, so GetAction finds nothing afterwards. Skill
    // actions are released once for each of the two lists because each list holds its own
    // reference.
    releaseAll(mOwnActions);
    releaseAll(mSkillActions);
    releaseAll(mActionModifiers);
    releaseAll(mCreatureCallbacks);
    // The attributes are not recalculated, so the totals keep the values they had with these
    // modifiers.
    releaseAll(mBonusModifiers);
}
