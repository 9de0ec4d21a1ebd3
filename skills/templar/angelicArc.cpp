/*
 * Deals one sweeping blow when the casting time has passed, then ends. SetLevel puts the level's
 * values on the bound action, Clone carries them to its copies, and Update calls Sweep on the
 * server. Sweep works out the weapon damage once, converts it through an active seraphim blade,
 * and gives a scaled copy to each enemy it accepts inside a two-part arc.
 */
#include "skills/templar/angelicArc.h"

#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "world/world.h"

#include <cmath>

namespace
{
// The arc is wide next to the Templar and narrows beyond its reach.
constexpr float kNearHalfAngle = 1.68f;
constexpr float kFarHalfAngle = 0.785f;
} // namespace

AngelicArcAction::AngelicArcAction()
    : Attack("AngelicArc"), mPercentDamagePerTarget(0.0f), mPercentArmorPenetration(0.0f)
{
    mTargetKind = TARGET_ENEMY;
}

Action* AngelicArcAction::Clone()
{
    auto* clone = new AngelicArcAction();
    CopyTo(*clone);
    clone->mPercentDamagePerTarget = mPercentDamagePerTarget;
    clone->mPercentArmorPenetration = mPercentArmorPenetration;
    clone->mBlade = mBlade;
    return clone;
}

bool AngelicArcAction::CanUse(Creature* creature)
{
    return creature != nullptr && CanUseBase(creature);
}

bool AngelicArcAction::IsInRange(const ActionTarget& target)
{
    return IsInArcRange(this, target, GetRange());
}

float AngelicArcAction::GetRange()
{
    return GetArcRange(this);
}

bool AngelicArcAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

void AngelicArcAction::Sweep(Creature* executor)
{
    Damage damage = executor->GetWeaponDamage(executor->GetActiveWeapons().first);
    // Reach bounds the wide near arc and radius the whole query. With an attack range of 3 and
    // mRange of 10, the near arc ends at 6 and the narrow one runs on to 10; with mRange of 5 the
    // query still covers 6.
    const float reach = 2.0f * executor->GetAttackRange();
    const float radius = reach > mRange ? reach : mRange;
    if (SeraphimBladeEffect* blade = FindSeraphimBlade(executor))
    {
        blade->ConvertDamage(damage);
    }
    const Vector3 facing = executor->GetDirection();
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*executor->mWorld, Sphere(executor->mPosition, radius), nullptr))
    {
        Creature* creature = held.Get();
        if (creature == executor || !executor->IsEnemy(creature) || !creature->IsAlive() || IsIdlePet(creature))
        {
            continue;
        }
        Vector3 offset = creature->mPosition - executor->mPosition;
        const float distance = Vec3Length(&offset);
        // A creature at the very same position has no direction and counts as straight ahead.
        float angle = 0.0f;
        if (distance > 0.0f)
        {
            Vector3 direction;
            Vec3Normalize(&direction, &offset);
            float cosine = Vec3Dot(&direction, &facing);
            cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
            angle = std::acos(cosine);
        }
        // At 60 degrees off the facing, about 1.05 rad, a creature within reach is hit and one
        // beyond it is passed over, since 1.05 exceeds the far half angle of 0.785.
        if (angle > kNearHalfAngle || (distance > reach && angle > kFarHalfAngle))
        {
            continue;
        }
        // Starts again from the unscaled damage; scaling mDamage in place would compound, 0.5
        // becoming 0.25 on the second target.
        mDamage = damage;
        mDamage.Scale(mPercentDamagePerTarget);
        mDamage.mArmorPenetration = mPercentArmorPenetration;
        mDamage.mCritical = true;
        creature->TakeDamage(mDamage, executor, this, nullptr);
        GrantSeraphimBlade(mBlade, executor);
    }
}

bool AngelicArcAction::Update(float)
{
    Creature* executor = BeginBlowUpdate(*this);
    if (executor == nullptr)
    {
        return false;
    }
    // Sweep and End share one update, so mEnded keeps the blow from landing twice.
    if (!mEnded && HasPassed(mCastingTime))
    {
        Sweep(executor);
        End(END_DONE);
    }
    return !mEnded;
}

std::span<const LevelKey<AngelicArc::Level>> AngelicArc::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentDamagePerTarget", &Level::percentDamagePerTarget},
        {"percentArmorPenetration", &Level::percentArmorPenetration},
    };
    return kKeys;
}

void AngelicArc::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.blade.Load(element);
}

void AngelicArc::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<AngelicArcAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mPercentDamagePerTarget = values.percentDamagePerTarget;
        action->mPercentArmorPenetration = values.percentArmorPenetration;
        action->mBlade = values.blade;
    }
}
