/*
 * A shot in three phases, run by the server's Update: aiming until mCastingTime, a launch that
 * records the target's position and the shooter's facing, and an impact once mFlightTime has
 * passed too. Hit compares the target's position with the recorded one to decide between hit and
 * miss, then pushes and perhaps knocks down. The damage comes from the skill's level, not from the
 * weapon.
 */
#include "skills/prowler/aimedShot.h"

#include "creatures/creature.h"
#include "creatures/effect.h"
#include "skills/prowler/prowlerRules.h"
#include "util/mathHelpers.h"

#include <cassert>

namespace
{
// A target this far from where it stood at the launch is missed.
constexpr float kMissDistance = 7.0f;
constexpr float kPushSeconds = 1.0f;
} // namespace

AimedShotAction::AimedShotAction()
    : Attack("AimedShot"), mDamageAmount(0.0f), mPercentArmorPenetration(0.0f), mKnockbackDistance(0.0f),
      mKnockdownDurationWhenDazed(0.0f), mFlightTime(0.0f), mLaunched(false)
{
    mTargetKind = TARGET_ENEMY;
}

Action* AimedShotAction::Clone()
{
    // mLaunched is not copied; the constructor leaves it false, so each clone launches for itself.
    auto* clone = new AimedShotAction();
    CopyTo(*clone);
    clone->mDamageAmount = mDamageAmount;
    clone->mPercentArmorPenetration = mPercentArmorPenetration;
    clone->mKnockbackDistance = mKnockbackDistance;
    clone->mKnockdownDurationWhenDazed = mKnockdownDurationWhenDazed;
    clone->mFlightTime = mFlightTime;
    return clone;
}

bool AimedShotAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!PassesCompanionCheck(this, executor, target, false) || !StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName("AimedShot", 1.0f);
    return true;
}

void AimedShotAction::Hit(Creature* target)
{
    mDamage = Damage();
    // The amount is shared by the three components: 90 becomes (30, 30, 30).
    const float third = mDamageAmount * (1.0f / 3.0f);
    mDamage.mPhysical = Vector3(third, third, third);
    mDamage.mArmorPenetration = mPercentArmorPenetration;
    mDamage.mCritical = true;
    const Vector3 moved = target->mPosition - mLaunchTargetPosition;
    // Only the two end points count: a target that runs off and is back within 7 units at the
    // impact is hit, and one at exactly 7 is missed.
    mHitFactor = Vec3Length(&moved) < kMissDistance ? 1.0f : 0.0f;
    DeliverAttack(this, target);
    // Tested after the delivery, so a factor changed to 0 on the way also stops the push and the
    // knockdown.
    if (mHitFactor == 0.0f)
    {
        return;
    }
    PushParameters push;
    push.immobilizes = false;
    // The push follows the facing at the launch, even if the shooter has turned since.
    push.direction = mLaunchFacing;
    push.distance = mKnockbackDistance;
    push.duration = kPushSeconds;
    push.easing = &Ease::QuartOut;
    auto* pushed = new PushEffect(target, this, push);
    target->AddEffect(pushed);
    // Drops the reference from new; the creature holds the effect from here on.
    pushed->Release();
    if (mKnockdownDurationWhenDazed > 0.0f && target->HasEffect("Dazed") && !target->ResistsStun("AimedShot"))
    {
        KnockDown(target, this, mKnockdownDurationWhenDazed);
    }
}

bool AimedShotAction::Update(float)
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
    // A lost target matters only while aiming; a launched arrow flies on.
    if (mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    // With a casting time of 1 and a flight time of 0.5, the launch comes after 1 second and the
    // impact after 1.5. An update that jumps from 0.9 to 1.6 does both at once, and the target
    // then counts as unmoved.
    if (!mEnded && !mLaunched && mElapsed > mCastingTime)
    {
        if (executor->GetAnimationScript("AimedShotProjectile", false) != nullptr)
        {
            executor->PlayAnimationScriptByName("AimedShotProjectile", 1.0f);
        }
        mLaunched = true;
        mLaunchTargetPosition = mTarget.GetPosition();
        mLaunchFacing = executor->GetDirection();
    }
    if (!mEnded && mLaunched && mCastingTime + mFlightTime < mElapsed)
    {
        if (Creature* target = mTarget.GetCreature())
        {
            Hit(target);
        }
        // The shot ends at the impact even when there is no target left to hit.
        End(END_DONE);
    }
    if (mEnded && mElapsed < mCastingTime)
    {
        // Stopped while aiming: the Prowler is free at once.
        executor->StopAnimationScript("AimedShot");
        executor->mActionLockTime = 0.0f;
        executor->mAttackLockTime = 0.0f;
    }
    return !mEnded;
}

AimedShot::~AimedShot() = default;

std::span<const LevelKey<AimedShot::Level>> AimedShot::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damage", &Level::damage},
        {"percentArmorPenetration", &Level::percentArmorPenetration},
        {"knockbackDistance", &Level::knockbackDistance},
        {"knockdownDurationWhenDazed", &Level::knockdownDurationWhenDazed},
        {"flightTime", &Level::flightTime},
    };
    return kKeys;
}

void AimedShot::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<AimedShotAction>(mAction))
    {
        // The level's values are read only when there is a prototype to receive them.
        const auto& values = GetCurrentLevel();
        action->mDamageAmount = values.damage;
        action->mPercentArmorPenetration = values.percentArmorPenetration;
        action->mKnockbackDistance = values.knockbackDistance;
        action->mKnockdownDurationWhenDazed = values.knockdownDurationWhenDazed;
        action->mFlightTime = values.flightTime;
    }
}
