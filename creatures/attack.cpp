/*
 * Carries a weapon swing from its start to its one or two blows. Start plays the swing's script
 * and sets the blow times; the first Update of a clone rolls a hit factor for each hand, and later
 * ones deliver each blow through DeliverAttack as its time passes. Both blows go through the same
 * mDamage and mHitFactor, so these are set for the hand in question just before delivery. The work
 * is done on the server: on a client Start returns true without doing anything, and a clone's
 * Update returns false.
 */
#include "creatures/attack.h"

#include "creatures/actionModifier.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creature.h"
#include "creatures/item.h"
#include "creatures/prowlerPetController.h"
#include "util/log.h"
#include "util/string.h"
#include "world/serverInterface.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265f;
// How far a melee target may have moved from where it stood at the start
// and still be hit, for the first and the second blow.
constexpr float kMeleeTolerance = 3.0f;
constexpr float kSecondBlowTolerance = 2.5f;
constexpr float kRangedTolerance = 5.0f;
// The facing the swing needs, whatever the action's own tolerance.
constexpr float kFacingTolerance = 0.1f;

// The angle is unsigned, from 0 to pi, and ignores height. A zero-length direction on either side
// gives 0, which also avoids dividing by zero.
float HorizontalAngle(const Vector3& forward, float dx, float dz)
{
    const float length = std::sqrt(dx * dx + dz * dz);
    const float forwardLength = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    if (length == 0.0f || forwardLength == 0.0f)
    {
        return 0.0f;
    }
    float cosine = (forward.x * dx + forward.z * dz) / (length * forwardLength);
    // Rounding can push the cosine slightly past 1 or -1, where acos would give NaN.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    return std::acos(cosine);
}

float DistanceBetween(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool IsOfType(Item* item, int type)
{
    const Weapon* weapon = AsWeapon(item);
    return weapon != nullptr && weapon->mType == type;
}
} // namespace

Attack::Attack(const char* name)
    : Action(name), mUsesFrontArc(true), mAttackRating(-1.0f), mHitTime(0.5f), mSecondHitTime(-1.0f), mHitFactor(0.0f),
      mSecondHitFactor(0.0f), mRecordedPosition(0.0f, 0.0f, 0.0f), mRolled(false)
{
    mTargetKind = TARGET_ENEMY;
    mTargetChange = TARGET_CHANGE_TARGET_ATTACK;
    // The three parts add up to about -1. A negative sum marks damage that has not been set yet,
    // which GetDamage looks for.
    const float third = -1.0f / 3.0f;
    mDamage.mPhysical = Vector3(third, third, third);
}

bool Attack::IsA(const char* typeName) const
{
    return typeName != nullptr && (std::strcmp(typeName, "Attack") == 0 || std::strcmp(typeName, "Action") == 0);
}

Action* Attack::Clone()
{
    Attack* clone = new Attack(mName);
    CopyTo(*clone);
    return clone;
}

// mRolled is not copied, so a clone starts with it false and rolls its own hit factors.
void Attack::CopyTo(Attack& clone) const
{
    Action::CopyTo(clone);
    clone.mAttackRating = mAttackRating;
    clone.mRange = mRange;
    clone.mDamage = mDamage;
    clone.mHitTime = mHitTime;
    clone.mSecondHitTime = mSecondHitTime;
    clone.mUsesFrontArc = mUsesFrontArc;
    clone.mHitFactor = mHitFactor;
    clone.mSecondHitFactor = mSecondHitFactor;
    clone.mRecordedPosition = mRecordedPosition;
}

// The first weapon's damage is filled in at the first request and then kept, until Update
// overwrites it for a blow. Without an executor the negative mark itself is returned.
Damage& Attack::GetDamage()
{
    if (mDamage.mPhysical.x + mDamage.mPhysical.y + mDamage.mPhysical.z < 0.0f && GetExecutor() != nullptr)
    {
        mDamage = GetExecutor()->GetWeaponDamage(GetExecutor()->GetActiveWeapons().first);
    }
    return mDamage;
}

// The exact comparison works because -1 is stored as a literal, not computed. Update sets the
// rating for each hand before rolling, so there the value is used as it stands.
float Attack::GetAttackRating()
{
    if (mAttackRating == -1.0f && GetExecutor() != nullptr)
    {
        mAttackRating = GetExecutor()->GetAttackRating(GetExecutor()->GetActiveWeapons().first);
    }
    return mAttackRating;
}

bool Attack::Start(Creature* executor, const ActionTarget& target)
{
    if (executor->IsRunningOnClient())
    {
        return true;
    }
    mExecutionTime = executor->GetAttackTime();
    StartBase(executor, target);
    // A quick weapon strikes again before the last swing's script has ended
    // (its sounds outlast the blow): the new swing replaces it, or it would
    // not be played, nor sent to the clients.
    if (executor->IsAnimationScriptPlaying("Attack"))
        executor->StopAnimationScript("Attack");
    executor->PlayAnimationScriptByName("Attack", 1.0f);
    mHitTime = 0.5f;
    mSecondHitTime = -1.0f;
    if (IsProwlerPet(executor))
    {
        mHitTime = 0.25f;
    }
    // Two weapons, or bare hands, strike twice; one weapon in both hands
    // strikes once.
    if (executor->mAmbidextrous && (executor->HasSeparateHands() || executor->IsUnarmed()))
    {
        // This case comes last and overrides the pet's time: a pet that strikes twice uses 0.3 and
        // 0.6, not 0.25.
        mHitTime = 0.3f;
        mSecondHitTime = 0.6f;
    }
    return true;
}

// An mRange of 0 means the executor's own attack range. Any other value is measured from the
// executor's edge, so its radius is added.
float Attack::GetRange()
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return mRange;
    }
    return mRange == 0.0f ? executor->GetAttackRange() : executor->GetRadius() + mRange;
}

bool Attack::IsInRange(const ActionTarget& target)
{
    if (mTargetKind == TARGET_SELF)
    {
        return true;
    }
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    const Vector3 p = executor->GetPosition();
    const Vector3 q = target.GetPosition();
    const float radius = target.GetCreature() != nullptr ? target.GetCreature()->GetRadius() : target.mRadius;
    // With an executor radius of 0.5, an mRange of 2 and a target radius of 0.5, the reach is 3.
    const float reach = GetRange() + radius;
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float dz = q.z - p.z;
    // The squares are compared to save a root, and a target at exactly the reach is out of range.
    // Written as a negated greater-than, the test also refuses a distance that is NaN.
    if (!(reach * reach > dx * dx + dy * dy + dz * dz))
    {
        return false;
    }
    // A target on the executor's own spot counts as straight ahead.
    return HorizontalAngle(executor->GetDirection(), dx, dz) < kFacingTolerance;
}

// Leaves its result in mHitFactor, so a caller that needs an earlier factor has to save it first.
void Attack::RollDamageFactor(Attack* attack, Creature* defender)
{
    if (defender == nullptr)
    {
        attack->mHitFactor = 0.0f;
        return;
    }
    const float rating = attack->GetAttackRating();
    float defence = defender->GetEffectiveDefence();
    Creature* attacker = attack->GetExecutor();
    if (attack->mUsesFrontArc && attacker != nullptr)
    {
        const Vector3 forward = attacker->GetDirection();
        const Vector3 defenderForward = defender->GetDirection();
        // The sign is flipped so that two creatures facing each other give 1, an angle of 0, and a
        // blow from behind gives -1, an angle of pi. Only the facings count, not the positions,
        // and both directions are taken to be of unit length.
        float cosine = -(forward.x * defenderForward.x + forward.y * defenderForward.y + forward.z * defenderForward.z);
        cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
        const float outside = std::acos(cosine) - defender->mFrontArc;
        // An arc of pi covers every side; testing for it also keeps the division below from having
        // a zero divisor.
        if (outside > 0.0f && defender->mFrontArc < kPi)
        {
            // The loss grows evenly from nothing at the edge of the arc to three quarters directly
            // behind. With an arc of pi / 2 and a defence of 100, an angle of 3 pi / 4 is halfway
            // and leaves 62.5, and an angle of pi leaves 25.
            defence -= defence * (outside / (kPi - defender->mFrontArc)) * 0.75f;
        }
    }
    attack->mHitFactor = ::RollDamageFactor(rating, defence);
}

bool Attack::Update(float dt)
{
    // The prototype only counts its cooldown down.
    if (mClonedFrom == nullptr)
    {
        return Action::Update(dt);
    }
    Creature* executor = GetExecutor();
    if (executor == nullptr || executor->IsRunningOnClient())
    {
        return false;
    }
    Creature* defender = mTarget.GetCreature();
    // The weapons are read again at each Update but the factors are rolled once, so a weapon
    // changed during the swing deals its own damage with the factor rolled before the change.
    const Creature::ActiveWeapons weapons = executor->GetActiveWeapons();
    if (!mRolled)
    {
        mRolled = true;
        mAttackRating = executor->GetAttackRating(weapons.first);
        RollDamageFactor(this, defender);
        // The roll for the second hand below overwrites mHitFactor, so the first result is set
        // aside here and put back afterwards.
        const float firstFactor = mHitFactor;
        if (IsOfType(weapons.first, WEAPON_RANGED))
        {
            // The flight can only bring the blow forward. With mHitTime at 0.5, a target 4 units
            // away is hit at 0.2, while from 10 units on the time stays 0.5.
            const float flight = 0.05f * DistanceBetween(executor->GetPosition(), mTarget.GetPosition());
            mHitTime = flight < mHitTime ? flight : mHitTime;
            // The projectile's flight belongs to the creature's
            // "AttackProjectile" script, which flies at the attack's target.
            AnimationScript* projectile = executor->GetAnimationScript("AttackProjectile", true);
            if (projectile != nullptr)
            {
                projectile->SetTarget(mTarget);
                executor->PlayAnimationScript(projectile, 1.0f);
            }
        }
        mAttackRating = executor->GetAttackRating(weapons.second);
        RollDamageFactor(this, defender);
        mSecondHitFactor = mHitFactor;
        mHitFactor = firstFactor;
    }

    if (HasPassed(mHitTime))
    {
        mDamage = executor->GetWeaponDamage(weapons.first);
        float tolerance = kMeleeTolerance;
        if (IsOfType(weapons.first, WEAPON_RANGED))
        {
            // A well-aimed shot follows a target that moves; the closer the
            // aim, the farther.
            tolerance = kRangedTolerance;
            const Vector3 p = executor->GetPosition();
            const float dx = mTarget.mPosition.x - p.x;
            const float dz = mTarget.mPosition.z - p.z;
            const float flat = std::sqrt(dx * dx + dz * dz);
            const float angle = HorizontalAngle(executor->GetDirection(), dx, dz);
            // The allowed angle shrinks with distance: 0.1 radians at 5 units, 0.05 at 10. Perfect
            // aim gives a tolerance of 10 and an angle of 0.05 gives 9.75; outside the limit it
            // stays 5. Testing flat first avoids dividing by zero.
            if (flat > 0.0f && angle < 0.5f / flat)
            {
                const float clamped = angle < 0.0f ? 0.0f : (angle > 1.0f ? 1.0f : angle);
                tolerance = 5.0f * (2.0f - clamped);
            }
        }
        // A target that has moved too far is still passed to DeliverAttack with a factor of 0, so
        // that both sides are notified of the miss.
        if (defender != nullptr && DistanceBetween(defender->GetPosition(), mTarget.mPosition) > tolerance)
        {
            mHitFactor = 0.0f;
        }
        if (defender != nullptr)
        {
            DeliverAttack(this, defender);
        }
        if (mSecondHitTime == -1.0f)
        {
            End(END_DONE);
        }
    }

    // If one long step passes both times, both blows are dealt in the same Update, the first one
    // first.
    if (mSecondHitTime != -1.0f && HasPassed(mSecondHitTime))
    {
        // Only a weapon strikes a second blow; a shield or a bow in the
        // other hand does not.
        const Weapon* second = AsWeapon(weapons.second);
        if (second == nullptr || second->mType == WEAPON_MELEE)
        {
            mDamage = executor->GetWeaponDamage(weapons.second);
            // The second factor has waited in its own field because modifiers may have changed
            // mHitFactor during the first blow; a dodge of that one does not carry over.
            mHitFactor = mSecondHitFactor;
            if (defender != nullptr &&
                DistanceBetween(defender->GetPosition(), mTarget.mPosition) > kSecondBlowTolerance)
            {
                mHitFactor = 0.0f;
            }
            if (defender != nullptr)
            {
                DeliverAttack(this, defender);
            }
        }
        // The attack ends here even when the second hand has nothing to strike with, or it would
        // never finish.
        End(END_DONE);
    }

    // Cut short before its last blow: the swing stops where it is.
    const float lastHit = mSecondHitTime == -1.0f ? mHitTime : mSecondHitTime;
    // For a swing of two blows the limit is the second time, so one ended between 0.3 and 0.6
    // still counts as cut short.
    if (mEnded && mElapsed <= lastHit)
    {
        executor->StopAnimationScript("Attack");
        executor->mMovementLock = 0.0f;
    }
    return !mEnded;
}

// The attack must have an executor and the defender must not be null, as both are used unchecked.
// The modifiers are told first and the damage is worked out afterwards, so that they can still
// change the outcome.
void DeliverAttack(Attack* attack, Creature* defender)
{
    assert(defender->IsRunningOnServer() && "Deliver Attack Was Not Running On Server");
    Creature* attacker = attack->GetExecutor();
    if (attack->mHitFactor == 0.0f)
    {
        attacker->NotifyActionModifiers(MODIFIER_ATTACK_MISSED, attack, nullptr);
        defender->NotifyActionModifiers(MODIFIER_MISS_TAKEN, attack, nullptr);
    }
    else
    {
        attacker->NotifyActionModifiers(MODIFIER_ATTACK_HIT, attack, nullptr);
        defender->NotifyActionModifiers(MODIFIER_HIT_TAKEN, attack, nullptr);
    }
    // A modifier may have turned the blow (a dodge sets the factor to 0).
    const float factor = attack->mHitFactor;
    // A pet's blows count for its master: the damage numbers and the kill go
    // to the master its controller follows.
    Creature* credited = nullptr;
    if (attacker->mId != nullptr && String::TextEquals(attacker->mId, "ProwlerPet"))
    {
        // Another kind of controller, or none, makes the cast give null, and then no master is
        // credited.
        if (auto* pet = dynamic_cast<ProwlerPetController*>(attacker->mController))
            credited = pet->mMaster.Get();
    }
    if (factor != 0.0f)
    {
        // Scaling works on a copy, so the attack's own damage keeps its unscaled value for later
        // readers.
        Damage damage = attack->GetDamage();
        damage.Scale(factor);
        defender->TakeDamage(damage, attacker, attack, credited);
        defender->mDefenceFatigue += 10.0f;
    }
    else if (attacker->mIsPlayer && attacker->IsRunningOnServer() && attacker->GetServer() != nullptr)
    {
        // A blow that a modifier turned to 0 also ends up here, although both sides were notified
        // of a hit.
        attacker->GetServer()->SendCombatText(attacker, defender, 0, "Miss", false);
    }
}

bool IsProwlerPet(Creature* creature)
{
    return creature != nullptr && creature->mId != nullptr && String::TextEqualsNoCase(creature->mId, "ProwlerPet");
}
