/*
 * Hits a cone of enemies once, on the first server tick after the casting time. Update calls
 * Spread, which gathers creatures within mRange, filters them by state and angle, and gives each
 * one damage, a push and possibly a knockdown. A single fall-off factor, computed from the flat
 * distance, drives both damage and push. MultiShot fills in the numbers per level, converting the
 * cone angle from degrees as it reads them.
 */
#include "skills/prowler/multishot.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "skills/prowler/prowlerRules.h"
#include "skills/skillRules.h"
#include "util/mathHelpers.h"
#include "world/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
// Beyond this distance only the inner half of the cone is hit.
constexpr float kNearConeDistance = 3.0f;
// The time is the same for each push, so a longer knockback distance means a faster one.
constexpr float kPushSeconds = 1.0f;
} // namespace

MultishotAction::MultishotAction()
    : Attack("Multishot"), mMinPercentDamage(0.0f), mMaxPercentDamage(0.0f), mMinKnockbackDistance(0.0f),
      mMaxKnockbackDistance(0.0f), mKnockdownRange(0.0f), mKnockdownDuration(0.0f), mMinEffectRange(0.0f),
      mMaxEffectRange(0.0f), mAngle(0.0f), mMaxTargets(0)
{
    mTargetKind = TARGET_ENEMY;
}

Action* MultishotAction::Clone()
{
    // Each level number is copied by hand, so a new one has to be added here as well as in
    // SetLevel, or clones would run with 0.
    auto* clone = new MultishotAction();
    CopyTo(*clone);
    clone->mMinPercentDamage = mMinPercentDamage;
    clone->mMaxPercentDamage = mMaxPercentDamage;
    clone->mMinKnockbackDistance = mMinKnockbackDistance;
    clone->mMaxKnockbackDistance = mMaxKnockbackDistance;
    clone->mKnockdownRange = mKnockdownRange;
    clone->mKnockdownDuration = mKnockdownDuration;
    clone->mMinEffectRange = mMinEffectRange;
    clone->mMaxEffectRange = mMaxEffectRange;
    clone->mAngle = mAngle;
    clone->mMaxTargets = mMaxTargets;
    return clone;
}

bool MultishotAction::CanUse(Creature* creature)
{
    // Names Action explicitly, so the check does not go through Attack.
    return Action::CanUse(creature);
}

bool MultishotAction::IsInRange(const ActionTarget& target)
{
    return IsInArcRange(this, target, GetRange());
}

float MultishotAction::GetRange()
{
    return GetArcRange(this);
}

bool MultishotAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

void MultishotAction::Spread(Creature* executor)
{
    // The weapon damage is read once and copied for each creature below, so scaling for one does
    // not carry over to the next.
    const Damage base = executor->GetWeaponDamage(executor->GetActiveWeapons().first);
    Vector3 facing = executor->GetDirection();
    facing.y = 0.0f;
    Vec3Normalize(&facing, &facing);
    int hits = 0;
    // The list holds references, so a creature that dies from the damage can still be given its
    // script and push later in the same pass.
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*executor->mWorld, Sphere(executor->mPosition, mRange), nullptr))
    {
        Creature* creature = held.Get();
        if (!executor->IsEnemy(creature) || !creature->IsAlive() || IsIdlePet(creature) || creature->mInanimate)
        {
            continue;
        }
        // Height is left out of the angle and the fall-off, so an enemy on a slope counts as if it
        // stood on level ground.
        Vector3 flat = creature->mPosition - executor->mPosition;
        flat.y = 0.0f;
        const float d = Vec3Length(&flat);
        Vector3 toward = flat;
        if (d > 0.0f)
        {
            toward = flat * (1.0f / d);
        }
        // Rounding can push the dot product slightly past 1, for which acos would return NaN.
        const float cosine = std::clamp(Vec3Dot(&toward, &facing), -1.0f, 1.0f);
        // A creature on the very spot of the executor has no direction; it counts as straight
        // ahead and is hit.
        const float a = d > 0.0f ? std::acos(cosine) : 0.0f;
        // mAngle is measured to either side of the facing, so the full cone is twice as wide. With
        // mAngle at 0.6, an enemy 0.5 off centre is hit at distance 2 but missed at distance 5,
        // where the limit is 0.3.
        if (a > mAngle || (d > kNearConeDistance && a > mAngle * 0.5f))
        {
            continue;
        }
        // Equal ranges make the fall-off a step at that distance instead of
        // a division by 0.
        const float f = std::clamp(
            SafeDivide(d - mMinEffectRange, mMaxEffectRange - mMinEffectRange, d < mMinEffectRange ? 0.0f : 1.0f), 0.0f,
            1.0f);
        Damage damage = base;
        // The factor f is 0 up to mMinEffectRange and 1 from mMaxEffectRange on. With ranges 2 and
        // 10 and a distance of 4, f is 0.25; percentages of 1.0 at most and 0.5 at least then give
        // 0.875 of the weapon damage.
        damage.Scale((1.0f - f) * mMaxPercentDamage + f * mMinPercentDamage);
        damage.mCritical = true;
        creature->TakeDamage(damage, executor, this, nullptr);
        if (AnimationScript* hit = creature->GetAnimationScript("MultishotHit", false))
        {
            ActionTarget from;
            from.mKind = TARGET_ENEMY;
            from.mCreature = executor;
            hit->SetTarget(from);
            creature->PlayAnimationScript(hit, 1.0f);
        }
        // Unlike the cone test, the push direction and the knockdown distance include height.
        Vector3 away = creature->mPosition - executor->mPosition;
        const float length = Vec3Length(&away);
        PushParameters push;
        // Without a distance to normalize, the push follows the facing instead of dividing by 0.
        push.direction = length > 0.0f ? away * (1.0f / length) : facing;
        push.distance = (1.0f - f) * mMaxKnockbackDistance + f * mMinKnockbackDistance;
        push.duration = kPushSeconds;
        push.easing = &Ease::QuartOut;
        auto* pushed = new PushEffect(creature, this, push);
        creature->AddEffect(pushed);
        pushed->Release();
        if (length < mKnockdownRange && !creature->ResistsStun("Multishot"))
        {
            KnockDown(creature, this, mKnockdownDuration);
        }
        ++hits;
        // Tested after counting, so a limit of 0 or less never matches. Which enemies count
        // towards a limit depends on the order of the list, as nothing here sorts it by distance.
        if (hits == mMaxTargets)
        {
            break;
        }
    }
}

bool MultishotAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    if (mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    if (!mEnded && mElapsed > mCastingTime)
    {
        // Ending right after the spread keeps a later tick from firing it again.
        Spread(executor);
        End(END_DONE);
    }
    return !mEnded;
}

std::span<const LevelKey<MultiShot::Level>> MultiShot::LevelKeys()
{
    // The angle has no entry because it needs converting; ReadLevelRest handles it.
    static constexpr LevelKey<Level> kKeys[] = {
        {"minPercentDamage", &Level::minPercentDamage},
        {"maxPercentDamage", &Level::maxPercentDamage},
        {"minKnockbackDistance", &Level::minKnockbackDistance},
        {"maxKnockbackDistance", &Level::maxKnockbackDistance},
        {"knockdownRange", &Level::knockdownRange},
        {"knockdownDuration", &Level::knockdownDuration},
        {"minEffectRange", &Level::minEffectRange},
        {"maxEffectRange", &Level::maxEffectRange},
        {"maxTargets", &Level::maxTargets},
    };
    return kKeys;
}

void MultiShot::ReadLevelRest(XMLNode& element, Level& level, int)
{
    // An angle of 45 in the file becomes about 0.785, the unit that acos in Spread yields.
    level.angle = element.GetAttributeFloat("angle") * kDegreesToRadians;
}

void MultiShot::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<MultishotAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mMinPercentDamage = values.minPercentDamage;
        action->mMaxPercentDamage = values.maxPercentDamage;
        action->mMinKnockbackDistance = values.minKnockbackDistance;
        action->mMaxKnockbackDistance = values.maxKnockbackDistance;
        action->mKnockdownRange = values.knockdownRange;
        action->mKnockdownDuration = values.knockdownDuration;
        action->mMinEffectRange = values.minEffectRange;
        action->mMaxEffectRange = values.maxEffectRange;
        action->mAngle = values.angle;
        action->mMaxTargets = values.maxTargets;
    }
}
