/*
 * Holds the rules common to creature actions: whether one may be used, what starting it costs,
 * which targets it accepts and how it ends. A use is checked with CanUseBase, then StartBase takes
 * the target, payment and locks. CopyTo ties a clone to its prototype, where the cooldown is kept.
 * End marks the finish once, tells the executor's callbacks and, for an interruption, puts the
 * action on the executor's list for a partial refund. Most of these steps reach the world through
 * mExecutor, so it has to be set first.
 */
#include "creatures/action.h"

#include "app/language.h"
#include "creatures/creature.h"
#include "creatures/creatureCallback.h"
#include "creatures/icon.h"
#include "creatures/skillIcons.h"
#include "world/compoundObject.h"
#include "world/gameEventLog.h"
#include "world/gameMode.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cassert>
#include <cmath>
#include <cstring>

Action::Action(const char* name)
    : mName(name), mInstanceId(-1), mCastingTime(0.0f), mExecutionTime(0.0f), mElapsed(0.0f), mPreviousElapsed(0.0f),
      mCooldown(0.0f), mRemainingCooldown(0.0f), mShownCooldown(0.0f), mManaCost(0.0f), mStaminaCost(0.0f),
      mHealthCost(0.0f), mMinRange(0.0f), mRange(0.0f), mFacingTolerance(0.1f), mTargetKind(TARGET_ANY_CREATURE),
      mTargetChange(TARGET_CHANGE_NONE), mEnded(false), mEndsOnHarmlessHit(false), mEndsOnDeath(false),
      mEndsOnDamage(false), mEndsOnOtherAction(false), mInterruptibleAfterCasting(false), mEndReason(END_DONE),
      mCooldownOnUse(true), mCooldownOnEnd(false), mIcon(nullptr), mClonedFrom(nullptr), mSkill(nullptr),
      mLevel(nullptr)
{
    // The display name is looked up by the key name plus ".name", so "Attack" asks for
    // "Attack.name".
    String id(name);
    id.Append(".name");
    mDisplayName.Set(Language::Translate(id.GetText()));
}

Action::~Action()
{
    // Has to come before the executor is released, because End finds the callbacks through it.
    // END_DONE also keeps the dying object off the refund list.
    if (!mEnded)
    {
        End(END_DONE);
    }
    if (mIcon != nullptr)
    {
        mIcon->ReleaseTexture();
        delete mIcon;
        mIcon = nullptr;
    }
    mTarget.mCreature.Release();
    mTarget.mObject.Release();
    mExecutor.Release();
}

bool Action::IsA(const char* typeName) const
{
    return typeName != nullptr && std::strcmp(typeName, "Action") == 0;
}

Icon* Action::GetIcon()
{
    if (mIcon == nullptr)
    {
        // The cell is scaled by 512 and truncated: (0.25, 0.5) gives
        // "system/textures/icons.dds,128,256,48,48".
        const Vector2 cell = GetSkillIconRect(mName);
        String text("system/textures/icons.dds,");
        text.AppendInt(int(cell.x * 512.0f));
        text.Append(",");
        text.AppendInt(int(cell.y * 512.0f));
        text.Append(",48,48");
        mIcon = new Icon(text.GetText());
    }
    return mIcon;
}

bool Action::Update(float dt)
{
    // With 0.5 left and steps of 0.25, two calls return true, the second at exactly 0; the third
    // falls below, is set back to 0 and returns false. The reset matters because CanUseBase
    // accepts only a cooldown of exactly 0.
    mRemainingCooldown -= dt;
    if (mRemainingCooldown < 0.0f)
    {
        mRemainingCooldown = 0.0f;
        return false;
    }
    return true;
}

// The default accepts without taking the target, paying or locking; those come from StartBase.
bool Action::Start(Creature*, const ActionTarget&)
{
    return true;
}

bool Action::IsActiveOn(Creature*)
{
    return false;
}

bool Action::CanUse(Creature* creature)
{
    return CanUseBase(creature);
}

bool Action::IsAvailableTo(Creature*)
{
    return true;
}

float Action::GetRange()
{
    return mRange;
}

bool Action::IsInterruptedBy(const char*)
{
    return true;
}

// A field added to the class must be added here too, or clones keep the constructor's value. The
// elapsed times and end state are left out so that a clone begins fresh even if its prototype has
// ended.
void Action::CopyTo(Action& clone) const
{
    clone.mInstanceId = mInstanceId;
    clone.mDisplayName.Set(mDisplayName.GetText());
    clone.mCastingTime = mCastingTime;
    clone.mExecutionTime = mExecutionTime;
    clone.mCooldown = mCooldown;
    clone.mRemainingCooldown = mRemainingCooldown;
    clone.mShownCooldown = mShownCooldown;
    clone.mManaCost = mManaCost;
    clone.mStaminaCost = mStaminaCost;
    clone.mHealthCost = mHealthCost;
    clone.mMinRange = mMinRange;
    clone.mRange = mRange;
    clone.mFacingTolerance = mFacingTolerance;
    clone.mTargetKind = mTargetKind;
    clone.mTargetChange = mTargetChange;
    clone.mEndsOnHarmlessHit = mEndsOnHarmlessHit;
    clone.mEndsOnDeath = mEndsOnDeath;
    clone.mEndsOnDamage = mEndsOnDamage;
    clone.mEndsOnOtherAction = mEndsOnOtherAction;
    clone.mInterruptibleAfterCasting = mInterruptibleAfterCasting;
    clone.mExecutor = mExecutor;
    clone.mTarget = mTarget;
    // Points at this object, not at its own mClonedFrom, so a clone of a clone reports to the
    // clone. The cast is needed because refunds write the cooldown back through this pointer.
    clone.mClonedFrom = const_cast<Action*>(this);
    clone.mSkill = mSkill;
    clone.mLevel = mLevel;
}

bool Action::CanUseBase(Creature* creature)
{
    // A removal time of -1 marks a creature that has not been removed.
    if (creature->mState == STATE_DEAD || creature->mRemovedTime != -1.0f)
    {
        return false;
    }
    // A plain weapon swing is never blocked by silence or exhaustion, even
    // when a subclass gives it a cost.
    const bool isAttack = std::strcmp(mName, "Attack") == 0;
    // The lock counters matter only for an action with a cost in that pool; one without mana cost
    // can be used while silenced.
    if (mManaCost > 0.0f && (creature->mSilenced > 0 || creature->mIncapacitated > 0) && !isAttack)
    {
        return false;
    }
    if (mStaminaCost > 0.0f && (creature->mExhausted > 0 || creature->mIncapacitated > 0) && !isAttack)
    {
        return false;
    }
    if (mRemainingCooldown != 0.0f)
    {
        return false;
    }
    const AttributeBonuses& bonuses = creature->mBonuses;
    // The multipliers must match those in StartBase. A mana cost of 20 with a multiplier of 0.5
    // needs 10 mana, and having exactly 10 is enough.
    return bonuses.manaCostMultiplier * mManaCost <= creature->mMana.current &&
           bonuses.healthCostMultiplier * mHealthCost <= creature->mHealth.current &&
           bonuses.staminaCostMultiplier * mStaminaCost <= creature->mStamina.current;
}

namespace
{
// A negative amount is a gain, hence the upper limit: paying -20 from 90 of 100 ends at 100, and
// paying 30 from 10 ends at 0.
void Pay(Pool& pool, float amount)
{
    pool.current -= amount;
    if (pool.current > pool.maximum)
    {
        pool.current = pool.maximum;
    }
    if (pool.current < 0.0f)
    {
        pool.current = 0.0f;
    }
}
} // namespace

bool Action::StartBase(Creature* executor, const ActionTarget& target)
{
    mElapsed = 0.0f;
    mPreviousElapsed = 0.0f;
    mExecutor = executor;
    mTarget = target;
    if (Creature* creature = mTarget.GetCreature())
    {
        // Position and radius are recorded while the creature is still held; an area target drops
        // it just below and has only these values left.
        mTarget.mPosition = creature->GetPosition();
        mTarget.mRadius = creature->GetRadius();
        // An area aimed at a creature stays where the creature stood.
        if (mTarget.mKind == TARGET_AREA || mTargetKind == TARGET_AREA)
        {
            mTarget.mKind = TARGET_AREA;
            mTarget.mCreature.Release();
        }
    }
    // Nothing here checks that the executor can afford the costs; that is CanUseBase's part, and
    // Pay merely stops at 0.
    const AttributeBonuses& bonuses = executor->mBonuses;
    Pay(executor->mHealth, mHealthCost * bonuses.healthCostMultiplier);
    Pay(executor->mStamina, mStaminaCost * bonuses.staminaCostMultiplier);
    Pay(executor->mMana, mManaCost * bonuses.manaCostMultiplier);

    // Raised, never shortened: a longer lock from an earlier action stays in force.
    if (executor->mAttackLockTime < mExecutionTime)
    {
        executor->mAttackLockTime = mExecutionTime;
    }
    if (!String::TextEqualsNoCase(mName, "Attack"))
    {
        // Set outright, unlike the attack and movement locks: 1.5 left and an execution time of 1
        // give 1.
        executor->mActionLockTime = mExecutionTime;
    }
    if (executor->mMovementLock < mCastingTime)
    {
        executor->mMovementLock = mCastingTime;
    }
    return true;
}

bool Action::IsValidTarget(const ActionTarget& target)
{
    // Areas are accepted before the creature checks, so a dead or unseen creature does not matter
    // to them.
    if (mTargetKind == TARGET_AREA && target.mKind == TARGET_AREA)
    {
        return true;
    }
    Creature* creature = target.GetCreature();
    if (creature != nullptr)
    {
        if (!creature->IsAlive())
        {
            return false;
        }
        // Without an executor, as on a prototype not yet started, visibility is not tested.
        if (mExecutor.Get() != nullptr && !mExecutor->CanSee(creature))
        {
            return false;
        }
    }
    const bool inanimate = creature != nullptr && creature->mInanimate;
    // For matching kinds an inanimate creature is refused only as a friend; as an enemy it is
    // accepted.
    if (mTargetKind == target.mKind)
    {
        return !(target.mKind == TARGET_FRIEND && inanimate);
    }
    if (mTargetKind == TARGET_SELF_OR_FRIEND)
    {
        return !inanimate && (target.mKind == TARGET_SELF || target.mKind == TARGET_FRIEND);
    }
    // Despite its name this kind does not accept TARGET_SELF.
    if (mTargetKind == TARGET_ANY_CREATURE)
    {
        return !inanimate && (target.mKind == TARGET_FRIEND || target.mKind == TARGET_ENEMY);
    }
    return false;
}

bool Action::IsInRange(const ActionTarget& target)
{
    if (target.mKind == TARGET_SELF)
    {
        return true;
    }
    if (mExecutor.Get() == nullptr)
    {
        return false;
    }
    const Vector3 p = mExecutor->GetPosition();
    const Vector3 q = target.GetPosition();
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float dz = q.z - p.z;
    // Squared distances avoid a root. The comparison is strict, so a target exactly at mRange is
    // out of range.
    if (!(dx * dx + dy * dy + dz * dz < mRange * mRange))
    {
        return false;
    }
    const float flat = dx * dx + dz * dz;
    // Straight above or below: there is no direction to face.
    if (flat < 0.001f)
    {
        return true;
    }
    const Vector3 forward = mExecutor->GetDirection();
    const float length = std::sqrt(flat);
    float cosine = (forward.x * dx + forward.z * dz) / length;
    // Rounding can push the value just past 1, where acos gives NaN and the comparison below would
    // fail for a target straight ahead.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    // The angle is in radians and has no side, so the default 0.1 allows about 5.7 degrees to the
    // left or right.
    return std::acos(cosine) < mFacingTolerance;
}

void Action::End(int reason)
{
    Creature* executor = mExecutor.Get();
    if (!mEnded)
    {
        if (reason == END_INTERRUPTED && executor != nullptr && !executor->mInterruptedActions.Contains(this))
        {
            // The list holds its own reference, so the action survives until its refund is dealt
            // with.
            AddRef();
            executor->mInterruptedActions.Add(this);
        }
        // Set before the callbacks run, so that a callback calling End again takes the path below
        // and does not announce the end twice.
        mEnded = true;
        mEndReason = reason;
        if (executor != nullptr)
        {
            Action* self = this;
            executor->CallCreatureCallbacks(CALLBACK_ACTION_ENDED, &self);
        }
        return;
    }
    mEndReason = reason;
    // Ended again for another reason: a refund queued by an interruption is
    // withdrawn.
    if (reason != END_INTERRUPTED && executor != nullptr && executor->mInterruptedActions.Remove(this))
    {
        // Gives back the reference taken when the refund was queued. It may be the last one, so
        // nothing may touch the object afterwards.
        Release();
    }
}

void Action::CheckTargetLost()
{
    Creature* creature = mTarget.GetCreature();
    if (mEnded || creature == nullptr || mExecutor.Get() == nullptr)
    {
        return;
    }
    if (creature->IsAlive() && mExecutor->CanSee(creature))
    {
        return;
    }
    // With a casting time of 3, losing the target at 2.5 still interrupts; with a casting time of
    // 1 it is END_DONE at 2.5 but an interruption at 1.5, inside the refund window.
    End(mElapsed < kRefundWindow || mElapsed < mCastingTime ? END_INTERRUPTED : END_DONE);
}

void Action::PartiallyRefundCooldownAndPools()
{
    // Only a clone with an executor can be refunded; a prototype has no mClonedFrom.
    assert(mExecutor && mClonedFrom && "PartiallyRefundCooldownAndPools");
    Creature* executor = mExecutor.Get();
    executor->mMana.Add(0.75f * mManaCost);
    executor->mHealth.Add(0.75f * mHealthCost);
    executor->mStamina.Add(0.75f * mStaminaCost);
    // Written to the prototype because the next use is checked there: a cooldown of 8 leaves 2.
    mClonedFrom->mRemainingCooldown = 0.25f * mCooldown;
    mClonedFrom->mShownCooldown = 0.25f * mCooldown;
    if (IsRunningOnServer())
    {
        if (ServerInterface* server = GetServer())
        {
            server->SendRemainingCooldown(mClonedFrom, mClonedFrom->mShownCooldown);
        }
    }
}

// Needs an executor; the result is null while that creature is in no world.
ServerInterface* Action::GetServer() const
{
    assert(mExecutor && "Action::GetServer() called without an executor");
    World* world = mExecutor->mWorld;
    return world != nullptr ? world->GetServer() : nullptr;
}

bool Action::IsRunningOnServer() const
{
    return mExecutor.Get() != nullptr && mExecutor->mWorld != nullptr && mExecutor->mWorld->mMode == World::kServer;
}

// Not the opposite of IsRunningOnServer: without an executor both are false, and an executor
// without a world counts as client.
bool Action::IsRunningOnClient() const
{
    return mExecutor.Get() != nullptr && (mExecutor->mWorld == nullptr || mExecutor->mWorld->mMode != World::kServer);
}

void Action::ReportSupport(int score)
{
    if (score == 0 || mExecutor.Get() == nullptr || mExecutor->mWorld == nullptr)
    {
        return;
    }
    World* world = mExecutor->mWorld;
    if (world->mGameMode == nullptr || world->mGameMode->mGameLog == nullptr)
    {
        return;
    }
    world->mGameMode->mGameLog->AddSupportEvent(float(world->mTime), mExecutor->mCharacterId, mName, unsigned(score));
}
