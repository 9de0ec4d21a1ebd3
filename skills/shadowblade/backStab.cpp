/*
 * A melee blow that starts from the weapon's damage, adds a bonus for standing behind the victim,
 * and always pierces armor and counts as critical. Land has to finish all changes to mDamage and
 * mHitFactor before DeliverAttack, which comes last. The skill loads the values and copies them
 * into the action at each level change.
 */
#include "skills/shadowblade/backStab.h"

#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "world/serverInterface.h"

#include <cassert>

namespace
{
constexpr float kRadiansPerDegree = 0.017453292f;
}

BackStabAction::BackStabAction()
    : ShadowbladeBlow("Backstab"), mDamageBonusAngle(0.0f), mDamageBonus(0.0f), mPercentArmorPenetration(0.0f)
{
}

Action* BackStabAction::Clone()
{
    auto* clone = new BackStabAction();
    CopyTo(*clone);
    clone->mDamageBonusAngle = mDamageBonusAngle;
    clone->mDamageBonus = mDamageBonus;
    clone->mPercentArmorPenetration = mPercentArmorPenetration;
    return clone;
}

bool BackStabAction::CanUse(Creature* creature)
{
    return IsUsableWithMeleeWeapon(this, creature);
}

void BackStabAction::Land(Creature* executor, Creature* victim)
{
    TakeWeaponDamage(executor);
    const float angle = FacingAngle(executor, victim);
    if (angle < mDamageBonusAngle)
    {
        // The bonus falls off evenly with the angle. With a limit of 60 degrees and a bonus of 30,
        // an angle of 0 adds 30, 15 degrees add 22.5, and from 60 degrees on nothing is added.
        AddPhysical(mDamageBonus * (1.0f - SafeDivide(angle, mDamageBonusAngle)));
    }
    mDamage.mArmorPenetration = mPercentArmorPenetration;
    mDamage.mCritical = true;
    mHitFactor = HitFactorWithin(victim, kEscapeDistance);
    // A spinning victim turns the blade aside: part of the costs come back.
    if (victim->HasPlayingAction("Whirlwind"))
    {
        if (ServerInterface* server = GetServer())
        {
            server->SendCombatText(executor, victim, 0, "Resisted", false);
        }
        End(END_INTERRUPTED);
        // Overrides the factor worked out above. The attack is still delivered below, but with a
        // hit factor of 0.
        mHitFactor = 0.0f;
    }
    DeliverAttack(this, victim);
}

std::span<const LevelKey<BackStab::Level>> BackStab::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"percentArmorPenetration", &Level::percentArmorPenetration},
    };
    return kKeys;
}

void BackStab::ReadLevelRest(XMLNode& element, Level& level, int)
{
    // Read apart from the key table because the file gives degrees: 45 becomes about 0.785.
    level.damageBonusAngle = element.GetAttributeFloat("damageBonusAngle") * kRadiansPerDegree;
}

void BackStab::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<BackStabAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageBonusAngle = values.damageBonusAngle;
        action->mDamageBonus = values.damageBonus;
        action->mPercentArmorPenetration = values.percentArmorPenetration;
    }
}
