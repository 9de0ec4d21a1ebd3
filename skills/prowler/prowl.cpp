/*
 * Keeps a toggled stance on its executor: Start changes the animations at once, and after the
 * casting time Update takes the stance by adding two modifiers and a marker and replacing the
 * weapon's range. While it lasts, Update also imposes the per-shot costs on the plain "Attack"
 * action and watches stamina. LeaveStance undoes all of this from the saved values, called by
 * Update at the end or by the destructor. A non-null mActionModifier is the sign that the stance
 * is in place.
 */
#include "skills/prowler/prowl.h"

#include "creatures/creature.h"
#include "creatures/item.h"
#include "skills/namedEffect.h"
#include "skills/prowler/prowlActionModifier.h"
#include "skills/prowler/prowlBonusModifier.h"
#include "skills/skillRules.h"
#include "world/serverInterface.h"

#include <cassert>

ProwlAction::ProwlAction()
    : Action("Prowl"), mAttackRange(0.0f), mAttackSpeedBonus(0.0f), mManaCostPerShot(0.0f), mStaminaCostPerShot(0.0f),
      mDamageBonus(0.0f), mKnockbackDistance(0.0f), mMovementSpeedPenalty(0.0f), mBonusModifier(nullptr),
      mActionModifier(nullptr), mMarker(nullptr), mWeapon(nullptr), mSavedRange(0.0f), mSavedManaCost(0.0f),
      mSavedStaminaCost(0.0f)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mCooldownOnUse = false;
    // The cooldown is tied to the end of the stance, not to its beginning.
    mCooldownOnEnd = true;
}

ProwlAction::~ProwlAction()
{
    // Covers an action destroyed without a last Update. If the stance was never taken, or was left
    // already, this does nothing.
    LeaveStance(GetExecutor());
}

Action* ProwlAction::Clone()
{
    // The stance pointers and saved values are not copied: they belong to the instance that took
    // the stance, and a copy would release and restore them a second time.
    auto* clone = new ProwlAction();
    CopyTo(*clone);
    clone->mAttackRange = mAttackRange;
    clone->mAttackSpeedBonus = mAttackSpeedBonus;
    clone->mManaCostPerShot = mManaCostPerShot;
    clone->mStaminaCostPerShot = mStaminaCostPerShot;
    clone->mDamageBonus = mDamageBonus;
    clone->mKnockbackDistance = mKnockbackDistance;
    clone->mMovementSpeedPenalty = mMovementSpeedPenalty;
    return clone;
}

bool ProwlAction::IsActiveOn(Creature* creature)
{
    // Asks by name, so any playing "Prowl" counts, not just this object.
    return creature != nullptr && creature->HasPlayingAction("Prowl");
}

bool ProwlAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool ProwlAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    StartBase(executor, target);
    executor->PlayAnimationScriptByName("Prowl", 1.0f);
    executor->SetMoveAnimationScript("MoveProwl");
    executor->SetIdleAnimationScript("IdleProwl");
    return true;
}

void ProwlAction::TakeStance(Creature* executor)
{
    // The costs must be saved before Update overwrites them, which is why Update calls this first.
    // Taken later, the stance's own costs would be saved as the originals.
    if (Action* attack = executor->GetAction("Attack"))
    {
        mSavedManaCost = attack->mManaCost;
        mSavedStaminaCost = attack->mStaminaCost;
    }
    // Both modifiers receive their numbers as they are now; later changes to this action's fields
    // do not reach them.
    mActionModifier = new ProwlActionModifier(mManaCostPerShot, mStaminaCostPerShot, mDamageBonus);
    executor->AddActionModifier(mActionModifier);
    mBonusModifier = new ProwlBonusModifier(mMovementSpeedPenalty, mAttackSpeedBonus);
    executor->AddBonusModifier(mBonusModifier);
    mMarker = new NamedEffect("Prowl", executor, true);
    mMarker->mSource = this;
    executor->AddEffect(mMarker);
    // Without a weapon in hand mWeapon stays null, and leaving the stance then has no range to
    // restore.
    if (Weapon* weapon = AsWeapon(executor->GetActiveWeapons().first))
    {
        mWeapon = weapon;
        mSavedRange = weapon->mRange;
        weapon->mRange = mAttackRange;
    }
}

void ProwlAction::LeaveStance(Creature* executor)
{
    // The modifiers and the marker are created together, so this one pointer answers for all
    // three.
    if (mActionModifier == nullptr)
    {
        return;
    }
    if (executor != nullptr)
    {
        if (Action* attack = executor->GetAction("Attack"))
        {
            attack->mManaCost = mSavedManaCost;
            attack->mStaminaCost = mSavedStaminaCost;
        }
        executor->StopAnimationScript("Prowl");
        // The range goes back to the weapon it was taken from, wherever it
        // is now, as long as the creature still has it.
        if (mWeapon != nullptr && executor->mItems.Contains(mWeapon))
        {
            static_cast<Weapon*>(mWeapon)->mRange = mSavedRange;
        }
        // Reset only if the stance's script is still set, so a script chosen by something else in
        // the meantime stays.
        if (executor->mMoveScriptName.Equals("MoveProwl"))
        {
            executor->SetMoveAnimationScript("Move");
        }
        if (executor->mIdleScriptName.Equals("IdleProwl"))
        {
            executor->SetIdleAnimationScript("Idle");
        }
        // Each piece may have been removed from the creature already, so each is checked before
        // removal.
        if (executor->HasActionModifier(mActionModifier))
        {
            executor->RemoveActionModifier(mActionModifier);
        }
        if (executor->HasBonusModifier(mBonusModifier))
        {
            executor->RemoveBonusModifier(mBonusModifier);
        }
        if (executor->HasEffect(mMarker))
        {
            executor->RemoveEffect(mMarker);
        }
    }
    // These are the action's own references, given up even when the executor is gone. Clearing the
    // pointers makes a second call, such as the destructor's after Update, return at the top.
    mActionModifier->Release();
    mActionModifier = nullptr;
    mBonusModifier->Release();
    mBonusModifier = nullptr;
    mMarker->Release();
    mMarker = nullptr;
    mWeapon = nullptr;
}

bool ProwlAction::Update(float)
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
    if (!mEnded && mElapsed > mCastingTime)
    {
        if (mActionModifier == nullptr)
        {
            TakeStance(executor);
        }
        Action* attack = executor->GetAction("Attack");
        if (attack != nullptr)
        {
            // Written on each tick, so a cost changed elsewhere during the stance lasts only until
            // the next one.
            attack->mManaCost = mManaCostPerShot;
            attack->mStaminaCost = mStaminaCostPerShot;
        }
        // With a cost of 5, stamina of exactly 5 keeps the stance and 4.9 ends it. Mana is not
        // tested here; running low on it only costs a shot its damage bonus.
        if (executor->mStamina.current < (attack != nullptr ? attack->mStaminaCost : mStaminaCostPerShot))
        {
            End(END_DONE);
        }
    }
    if (!mEnded)
    {
        return true;
    }
    // Has to come before LeaveStance, which clears mActionModifier and would make each ending look
    // like this case.
    if (mActionModifier == nullptr)
    {
        // Ended while still casting: only the looks were changed.
        executor->StopAnimationScript("Prowl");
        if (executor->mMoveScriptName.Equals("MoveProwl"))
        {
            executor->SetMoveAnimationScript("Move");
        }
        if (executor->mIdleScriptName.Equals("IdleProwl"))
        {
            executor->SetIdleAnimationScript("Idle");
        }
    }
    LeaveStance(executor);
    if (ServerInterface* server = executor->GetServer())
    {
        server->SendActionEnded(executor, this);
    }
    return false;
}

Prowl::~Prowl() = default;

std::span<const LevelKey<Prowl::Level>> Prowl::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"attackRange", &Level::attackRange},
        {"attackSpeedBonus", &Level::attackSpeedBonus},
        {"manaCostPerShot", &Level::manaCostPerShot},
        {"staminaCostPerShot", &Level::staminaCostPerShot},
        {"damageBonus", &Level::damageBonus},
        {"knockbackDistance", &Level::knockbackDistance},
        {"movementSpeedPenalty", &Level::movementSpeedPenalty},
    };
    return kKeys;
}

void Prowl::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<ProwlAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mAttackRange = values.attackRange;
        action->mAttackSpeedBonus = values.attackSpeedBonus;
        action->mManaCostPerShot = values.manaCostPerShot;
        action->mStaminaCostPerShot = values.staminaCostPerShot;
        action->mDamageBonus = values.damageBonus;
        action->mKnockbackDistance = values.knockbackDistance;
        action->mMovementSpeedPenalty = values.movementSpeedPenalty;
    }
}
