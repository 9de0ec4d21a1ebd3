/*
 * Deals the skill's own physical damage, read from the level record linked to the action at the
 * moment of the blow, not from copies made by SetLevel. GetBlowMoment gives the time of the blow;
 * Land builds the damage, scales it by the facing angle and passes it to DeliverAttack. Without a
 * linked level the casting time is the blow moment and Land does nothing.
 */
#include "skills/shadowblade/daggerStrike.h"

#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "util/log.h"

#include <algorithm>
#include <cassert>

namespace
{
constexpr float kRadiansPerDegree = 0.017453292f;

// The cast holds only while common stays the first member of Level.
const DaggerStrike::Level* LevelOf(Action& action)
{
    // The level record linked by SkillLevel::ApplyToAction heads the
    // skill's own record.
    return reinterpret_cast<const DaggerStrike::Level*>(action.mLevel);
}
} // namespace

DaggerStrikeAction::DaggerStrikeAction() : ShadowbladeBlow("DaggerStrike") {}

Action* DaggerStrikeAction::Clone()
{
    auto* clone = new DaggerStrikeAction();
    CopyTo(*clone);
    return clone;
}

bool DaggerStrikeAction::CanUse(Creature* creature)
{
    return creature != nullptr && CanUseBase(creature);
}

float DaggerStrikeAction::GetRange()
{
    return Action::GetRange();
}

bool DaggerStrikeAction::IsInRange(const ActionTarget& target)
{
    return Action::IsInRange(target);
}

float DaggerStrikeAction::GetBlowMoment()
{
    const DaggerStrike::Level* level = LevelOf(*this);
    return level != nullptr ? level->damageTime : mCastingTime;
}

void DaggerStrikeAction::Land(Creature* executor, Creature* victim)
{
    const DaggerStrike::Level* level = LevelOf(*this);
    if (level == nullptr)
    {
        return;
    }
    mHitFactor = HitFactorWithin(victim, kEscapeDistance);
    // A miss leaves the damage unbuilt but still goes through DeliverAttack, with a hit factor of
    // 0.
    if (mHitFactor != 0.0f)
    {
        const float third = level->damage / 3.0f;
        mDamage.ClearAmounts();
        mDamage.mPhysical = Vector3(third, third, third);
        mDamage.mCritical = true;
        const float angle = FacingAngle(executor, victim);
        const float full = level->fullDamageAngle;
        float fraction = level->percentDamageBonusFromBehind;
        // Up to the full angle the whole bonus counts; beyond it the bonus shrinks in a straight
        // line. With damage 30, bonus 0.5, full angle 1 and angle 2, falloff is 1 / 2.15 = 0.465,
        // the fraction 0.267, and each third goes from 10 to 12.67.
        if (angle > full)
        {
            // A full angle at or past the widest one leaves no falloff to
            // divide by: past it the bonus is gone.
            const float falloff = std::clamp(SafeDivide(angle - full, kWidestAngle - full, 1.0f), 0.0f, 1.0f);
            fraction *= 1.0f - falloff;
        }
        mDamage.mPhysical = mDamage.mPhysical * (1.0f + fraction);
        // A bonus of -1 or lower would cancel the damage or turn it negative, so the blow falls
        // back to its plain thirds.
        if (mDamage.Total() <= 0.0f)
        {
            mDamage.ClearAmounts();
            mDamage.mPhysical = Vector3(third, third, third);
            LogLine("DAGGERSTRIKE", "0 damage corrected");
        }
    }
    DeliverAttack(this, victim);
}

std::span<const LevelKey<DaggerStrike::Level>> DaggerStrike::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damage", &Level::damage},
        {"damageTime", &Level::damageTime},
        {"percentDamageBonusFromBehind", &Level::percentDamageBonusFromBehind},
    };
    return kKeys;
}

void DaggerStrike::ReadLevelRest(XMLNode& element, Level& level, int)
{
    // The XML gives degrees: 90 becomes about 1.571. The test below also reads keyed fields, so
    // they must be filled before this runs.
    level.fullDamageAngle = element.GetAttributeFloat("fullDamageAngle") * kRadiansPerDegree;
    if (level.damage == 0.0f || level.percentDamageBonusFromBehind == 0.0f || level.fullDamageAngle == 0.0f)
    {
        LogLine("DAGGERSTRIKE", "One or more 0 params found, Damage: %f, Damage Bonus: %f, Damage Angle: %f",
                double(level.damage), double(level.percentDamageBonusFromBehind), double(level.fullDamageAngle));
    }
}

void DaggerStrike::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<DaggerStrikeAction>(mAction);
}
