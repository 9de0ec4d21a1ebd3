/*
 * Drives a charge at one target, on the server, from run-up to impact. Start refuses a target that
 * is too close; once the casting time has passed, Update calls BeginCharge on one tick and Charge
 * on the ones after, tests for contact, and then calls either Hit or Brush. mDistanceTravelled
 * ties the parts together: Charge adds to it, and RunFraction turns it into the share of the
 * build-up that sets speed, damage and push. A non-null mBonusModifier means that the charge has
 * begun and its changes to the executor are still in force; EndCharge undoes them.
 */
#include "skills/seeker/bullrush.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "skills/skillRules.h"
#include "skills/speedBonusModifier.h"
#include "util/math/matrix.h"
#include "util/mathHelpers.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cmath>

namespace
{
// Contact: the two bodies and this much room between them.
constexpr float kContactMargin = 1.0f;
// Creatures this far beyond the Seeker's body are brushed aside.
constexpr float kBrushReach = 0.5f;
constexpr float kBrushPushDistance = 1.5f;
constexpr float kBrushPushSeconds = 0.5f;
constexpr float kHitPushSeconds = 1.0f;
// After the charge the Seeker needs a moment before its next action.
constexpr float kRecoverySeconds = 0.5f;
// The charge aims just past the target's centre, so that it runs into it.
constexpr float kAimPastCentre = 0.9f;

// Height is left out, so slopes neither add to the run nor delay contact: offsets of 3 in x and 4
// in z give 5 whatever y is.
float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The horizontal part of v, of length 1, or zero when it has none.
Vector3 FlatNormal(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3(0.0f, 0.0f, 0.0f);
}
} // namespace

void BullrushLevel::Load(XMLNode& node)
{
    static constexpr LevelKey<BullrushLevel> kKeys[] = {
        {"brushDamage", &BullrushLevel::brushDamage},
        {"minDamage", &BullrushLevel::minDamage},
        {"maxDamage", &BullrushLevel::maxDamage},
        {"minKnockback", &BullrushLevel::minKnockback},
        {"maxKnockback", &BullrushLevel::maxKnockback},
        {"minKnockdown", &BullrushLevel::minKnockdown},
        {"maxKnockdown", &BullrushLevel::maxKnockdown},
        {"minMovementSpeedBonus", &BullrushLevel::minMovementSpeedBonus},
        {"maxMovementSpeedBonus", &BullrushLevel::maxMovementSpeedBonus},
        {"maxMovementSpeedRange", &BullrushLevel::maxMovementSpeedRange},
        {"duration", &BullrushLevel::duration},
    };
    ReadLevelKeys(node, *this, kKeys);
}

BullrushAction::BullrushAction()
    : Attack("Bullrush"), mBonusModifier(nullptr), mDistanceTravelled(0.0f), mSavedFollowTarget(false)
{
    mTargetKind = TARGET_ENEMY;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
}

BullrushAction::~BullrushAction()
{
    if (mBonusModifier != nullptr)
    {
        Creature* executor = GetExecutor();
        if (executor != nullptr && executor->HasBonusModifier(mBonusModifier))
        {
            executor->RemoveBonusModifier(mBonusModifier);
        }
        mBonusModifier->Release();
    }
}

Action* BullrushAction::Clone()
{
    auto* clone = new BullrushAction();
    CopyTo(*clone);
    // The run state is not copied here: a clone starts with no distance, no modifier and nobody
    // brushed.
    clone->mValues = mValues;
    clone->mLastPosition = mLastPosition;
    return clone;
}

bool BullrushAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

float BullrushAction::GetRange()
{
    // The skill's own range, not the weapon's reach an attack would take.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    return Action::GetRange();
}

bool BullrushAction::Start(Creature* executor, const ActionTarget& target)
{
    // Only the server checks the distance and starts the base action; elsewhere the start is
    // simply accepted.
    if (!IsRunningOnServer())
    {
        return true;
    }
    const Vector3 aim = target.GetPosition();
    const Vector3 offset = aim - executor->mPosition;
    if (std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) < mMinRange)
    {
        // No run-up: refused before anything is paid.
        executor->ClearOrder();
        executor->SetDestination(executor->mPosition, false);
        if (ServerInterface* server = executor->GetServer())
        {
            server->SendActionEnded(executor, this);
            server->SendRemainingCooldown(this, 0.0f);
            server->SendCreatureMessage(executor, 0xFFFF0000u, "%game.ui.targetTooClose%");
        }
        return false;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    // Charge measures its first stretch from here.
    mLastPosition = executor->mPosition;
    return true;
}

// The share of the build-up distance already run, capped at 1: 6 units out of 8 give 0.75, and 10
// out of 8 give 1.
float BullrushAction::RunFraction() const
{
    // A build-up over no distance is complete at once.
    const float fraction = SafeDivide(mDistanceTravelled, mValues.maxMovementSpeedRange, 1.0f);
    return fraction < 1.0f ? fraction : 1.0f;
}

void BullrushAction::BeginCharge(Creature* executor)
{
    if (ServerInterface* server = GetServer())
    {
        // The time left is what remains of casting time plus duration: with 0.5 and 3 seconds, and
        // 0.6 elapsed, it is 2.9 of 3.
        server->SendActionCooldown(this, mCastingTime + mValues.duration - mElapsed, mValues.duration);
    }
    mBonusModifier = new SpeedBonusModifier("BullrushBonusModifier", mValues.minMovementSpeedBonus);
    executor->AddBonusModifier(mBonusModifier);
    executor->SetMoveAnimationScript("BullrushMove");
    executor->mNoCreatureCollision = true;
    // These are counters, so a restriction from another source outlasts the charge. Each increment
    // needs its matching decrement in EndCharge, or the executor stays restricted.
    ++executor->mSilenced;
    ++executor->mDisarmed;
    ++executor->mExhausted;
    // Charge passes false for this argument of SetTarget on each update; EndCharge passes the
    // saved value back.
    mSavedFollowTarget = executor->mAttackTarget;
}

void BullrushAction::Charge(Creature* executor, Creature* target)
{
    mDistanceTravelled += HorizontalDistance(mLastPosition, executor->mPosition);
    executor->SetTarget(executor->mTarget.Get(), false);
    const Vector3 past = target->mPosition + executor->GetDirection() * (kAimPastCentre * target->GetRadius());
    executor->SetDestination(past, false);
    mLastPosition = executor->mPosition;
    // Unlike the values in Hit, the bonus is not blended from minimum to maximum: it is the run's
    // fraction of the maximum, raised to the minimum if lower. With bonuses of 0.2 and 1.0 and a
    // range of 10, a run of 1 gives 0.1 and so 0.2, and a run of 5 gives 0.5.
    float bonus = mValues.maxMovementSpeedBonus;
    if (!(mDistanceTravelled > mValues.maxMovementSpeedRange))
    {
        bonus = RunFraction() * mValues.maxMovementSpeedBonus;
        if (bonus < mValues.minMovementSpeedBonus)
        {
            bonus = mValues.minMovementSpeedBonus;
        }
        if (bonus > mValues.maxMovementSpeedBonus)
        {
            bonus = mValues.maxMovementSpeedBonus;
        }
    }
    mBonusModifier->mValue = bonus;
    executor->RecalculateAttributes();
}

void BullrushAction::Hit(Creature* executor, Creature* target)
{
    executor->PlayAnimationScriptByName("BullrushHit", 1.0f);
    // The amounts are blended between minimum and maximum by the run: damage from 10 to 50 at a
    // fraction of 0.5 is 30, or 10 for each physical component.
    const float f = RunFraction();
    const float damage = mValues.minDamage + (mValues.maxDamage - mValues.minDamage) * f;
    const float knockdown = mValues.minKnockdown + (mValues.maxKnockdown - mValues.minKnockdown) * f;
    const float knockback = mValues.minKnockback + (mValues.maxKnockback - mValues.minKnockback) * f;
    mDamage.ClearAmounts();
    const float third = damage / 3.0f;
    mDamage.mPhysical = Vector3(third, third, third);
    mDamage.mKind = DAMAGE_WEAPON;
    // Starts as a full hit; if the factor is 0 after DeliverAttack, push and knock-down are
    // skipped. The charge ends either way.
    mHitFactor = 1.0f;
    DeliverAttack(this, target);
    if (mHitFactor != 0.0f)
    {
        PushParameters push;
        push.direction = executor->GetDirection();
        push.distance = knockback;
        push.duration = kHitPushSeconds;
        push.easing = &Ease::QuartOut;
        auto* effect = new PushEffect(target, this, push);
        target->AddEffect(effect);
        effect->Release();
        // Resistance blocks only the knock-down; the push has already been applied. An existing
        // knock-down is renewed rather than doubled.
        if (!target->ResistsStun("Bullrush") && RenewExistingEffect(target, "Knockdown", nullptr, knockdown) == nullptr)
        {
            auto* down = new KnockdownEffect(target, this);
            down->mDuration = knockdown;
            target->AddEffect(down);
            down->Release();
        }
    }
    End(END_DONE);
    executor->SetDestination(executor->mPosition, false);
}

// Handles each creature in reach once per charge: mBrushed remembers those already pushed, so one
// that stays close over several updates is not hurt and pushed again. Allies are moved but take no
// damage.
void BullrushAction::Brush(Creature* executor, Creature* target)
{
    const Matrix& rotation = executor->mPosition3D.mOrientationPart.GetRotationMatrix();
    const Vector3 right(rotation._11, 0.0f, rotation._13);
    const Vector3 left(-rotation._11, 0.0f, -rotation._13);
    for (const SmartPointer<Creature>& held : CopyCreaturesInRange(
             *executor->mWorld, Sphere(executor->mPosition, executor->GetRadius() + kBrushReach), nullptr))
    {
        Creature* creature = held.Get();
        if (creature == target || creature == executor || !creature->IsAlive() || IsIdlePet(creature) ||
            mBrushed.Contains(creature))
        {
            continue;
        }
        if (!executor->IsAlly(creature))
        {
            Damage damage;
            damage.ClearAmounts();
            const float third = mValues.brushDamage / 3.0f;
            damage.mPhysical = Vector3(third, third, third);
            damage.mKind = DAMAGE_DIRECT;
            creature->TakeDamage(damage, nullptr, this, nullptr);
        }
        Vector3 away = FlatNormal(creature->mPosition - executor->mPosition);
        // A creature exactly on the executor's spot gives no direction to push in, so right is
        // used.
        if (away.x == 0.0f && away.z == 0.0f)
        {
            away = right;
        }
        const float toRight = away.x * right.x + away.z * right.z;
        const float toLeft = away.x * left.x + away.z * left.z;
        // The push goes outwards and to the nearer side, out of the path. With axes right and
        // forward, a creature at (0.6, 0.8) gets (1.6, 0.8), which becomes about (0.89, 0.45). One
        // straight ahead is a tie and goes right.
        const Vector3& side = toRight >= toLeft ? right : left;
        PushParameters push;
        push.direction = FlatNormal(away + side);
        push.distance = kBrushPushDistance;
        push.duration = kBrushPushSeconds;
        push.easing = &Ease::QuartOut;
        auto* effect = new PushEffect(creature, this, push);
        creature->AddEffect(effect);
        effect->Release();
        creature->PlayAnimationScriptByName("BullrushBrush", 1.0f);
        mBrushed.Add(creature);
    }
}

void BullrushAction::EndCharge(Creature* executor)
{
    if (mElapsed > mCastingTime)
    {
        executor->SetTarget(executor->mTarget.Get(), mSavedFollowTarget);
    }
    ServerInterface* server = GetServer();
    // Null when the action ended before the charge began. Nothing was changed then, and undoing it
    // anyway would take the counters below their true value.
    if (mBonusModifier != nullptr)
    {
        if (executor->HasBonusModifier(mBonusModifier))
        {
            executor->RemoveBonusModifier(mBonusModifier);
        }
        mBonusModifier->Release();
        mBonusModifier = nullptr;
        executor->SetMoveAnimationScript("Move");
        if (server != nullptr)
        {
            server->SendActionCooldown(this, 0.0f, 0.0f);
        }
        executor->mNoCreatureCollision = false;
        --executor->mSilenced;
        --executor->mDisarmed;
        --executor->mExhausted;
        executor->mActionLockTime = kRecoverySeconds;
        executor->mAttackLockTime = kRecoverySeconds;
    }
    if (server != nullptr)
    {
        server->SendActionEnded(executor, this);
    }
}

bool BullrushAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        return MirrorChannelOnClient(this, executor);
    }
    if (!mEnded)
    {
        CheckTargetLost();
    }
    Creature* target = mTarget.GetCreature();
    if (!mEnded && mElapsed > mCastingTime && target != nullptr)
    {
        if (mBonusModifier == nullptr)
        {
            BeginCharge(executor);
        }
        else
        {
            Charge(executor, target);
        }
        // Tested on the tick that begins the charge too, so a target already within reach is
        // struck before any distance is counted. Radii of 1 and 0.5 give a contact distance of
        // 2.5.
        const float contact = target->GetRadius() + executor->GetRadius() + kContactMargin;
        if (HorizontalDistance(target->mPosition, executor->mPosition) < contact)
        {
            Hit(executor, target);
        }
        if (!mEnded)
        {
            Brush(executor, target);
        }
    }
    if (!mEnded && mCastingTime + mValues.duration < mElapsed)
    {
        End(END_DONE);
    }
    // An ending by impact, by timeout or from elsewhere is cleaned up here in the same update,
    // before false is returned.
    if (mEnded)
    {
        EndCharge(executor);
    }
    return !mEnded;
}

void Bullrush::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.rush.Load(element);
}

void Bullrush::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<BullrushAction>(mAction))
    {
        // Levels count from 1 and the array from 0, so level 1 reads mLevels[0].
        action->mValues = mLevels[mLevel - 1].rush;
    }
}
