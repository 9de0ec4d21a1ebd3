/*
 * Poisons a victim so that it loses a share of its maximum health over time and grows more
 * sensitive to damage. PoisonBlow::Land calls Poison, which turns the level's total share into a
 * rate per second and gives it to the effect with the boost and the duration. The effect puts a
 * bonus modifier on the creature for the boost and deals the damage itself in Update. Both the end
 * of the effect and its destruction go through Undo.
 */
#include "skills/shadowblade/poisonedStrike.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"

#include <algorithm>
#include <cassert>

namespace
{
const PoisonedStrike::Level* LevelOf(Action& action)
{
    // The level record linked to the action heads the skill's own record.
    return reinterpret_cast<const PoisonedStrike::Level*>(action.mLevel);
}
} // namespace

PoisonedStrikeAction::PoisonedStrikeAction() : PoisonBlow("PoisonedStrike") {}

Action* PoisonedStrikeAction::Clone()
{
    auto* clone = new PoisonedStrikeAction();
    CopyTo(*clone);
    return clone;
}

bool PoisonedStrikeAction::CanUse(Creature* creature)
{
    return IsUsableWithMeleeWeapon(this, creature);
}

float PoisonedStrikeAction::GetPoisonBonus()
{
    const PoisonedStrike::Level* level = LevelOf(*this);
    // Without a linked level the blow still lands, with the weapon's damage alone.
    return level != nullptr ? level->damageBonus : 0.0f;
}

void PoisonedStrikeAction::Poison(Creature* victim)
{
    const PoisonedStrike::Level* level = LevelOf(*this);
    if (level == nullptr)
    {
        return;
    }
    // The percentage covers the whole duration: 0.3 over 10 seconds becomes a rate of 0.03 per
    // second.
    if (auto* effect = FindOrAddEffect<PoisonEffect>(victim, "Poison", this, this))
    {
        // A poison of no duration deals nothing instead of an endless rate.
        effect->Set(SafeDivide(level->percentDamage, level->duration), level->percentSensitivityBoost, level->duration);
    }
}

std::span<const LevelKey<PoisonedStrike::Level>> PoisonedStrike::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"duration", &Level::duration},
        {"percentDamage", &Level::percentDamage},
        {"percentSensitivityBoost", &Level::percentSensitivityBoost},
    };
    return kKeys;
}

void PoisonedStrike::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<PoisonedStrikeAction>(mAction);
}

PoisonBonusModifier::PoisonBonusModifier() : BonusModifier("PoisonBonusModifier"), mSensitivityBoost(0.0f) {}

void PoisonBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    // Taken off once for each poison on the creature, as each effect brings its own modifier.
    bonuses->healthRegenerationPercent -= 1.0f;
    bonuses->coldSensitivity += mSensitivityBoost;
    bonuses->fireSensitivity += mSensitivityBoost;
    bonuses->magicSensitivity += mSensitivityBoost;
    bonuses->lightningSensitivity += mSensitivityBoost;
    bonuses->physicalSensitivity += mSensitivityBoost;
}

PoisonEffect::PoisonEffect(Creature* creature, Action* source)
    : Effect("Poison", creature, source), mRate(0.0f), mBonusModifier(nullptr)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("Poisoned", 1.0f);
        mMark.Raise(*this);
    }
}

PoisonEffect::~PoisonEffect()
{
    Undo();
}

void PoisonEffect::Undo()
{
    Creature* creature = mCreature.Get();
    DropModifier(creature, mBonusModifier);
    mMark.Lower(*this);
}

// Restarts the poison at full length but keeps the stronger rate and boost. A rate of 0.03 struck
// again with 0.02 for 15 seconds goes on at 0.03 for those 15 seconds.
void PoisonEffect::Set(float rate, float boost, float duration)
{
    Creature* creature = mCreature.Get();
    if (creature == nullptr)
    {
        return;
    }
    if (mBonusModifier == nullptr)
    {
        mBonusModifier = new PoisonBonusModifier();
        creature->AddBonusModifier(mBonusModifier);
    }
    mBonusModifier->mSensitivityBoost = std::max(mBonusModifier->mSensitivityBoost, boost);
    // Needed after the boost changes, since the modifier may have been on the creature already
    // with a smaller one.
    creature->RecalculateAttributes();
    mDuration = duration;
    mFinished = false;
    // The duration is set without adding the elapsed time, so the clock has to go back to 0 with
    // it.
    mElapsed = 0.0f;
    mPreviousElapsed = 0.0f;
    mRate = std::max(mRate, rate);
}

bool PoisonEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    // Scales with maximum health, not with what is left: 200 health at a rate of 0.03 loses 3 in
    // half a second.
    const float amount = creature->mHealth.maximum * mRate * dt;
    if (amount > 0.0f)
    {
        Damage damage;
        damage.ClearAmounts();
        damage.mPoison = amount;
        // Not lethal, unlike the damage of the nerve and paralyzing poisons.
        damage.mLethal = false;
        damage.mCritical = false;
        damage.mKind = DAMAGE_PURE;
        creature->TakeDamage(damage, nullptr, mSource.Get(), nullptr);
    }
    // Comes after the damage, so the last update still hurts.
    if (mFinished)
    {
        creature->StopAnimationScript("Poisoned");
        Undo();
    }
    return !mFinished;
}
