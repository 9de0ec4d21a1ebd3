/*
 * A marking blow lowers its victim's armor through an effect that carries a bonus modifier.
 * MarkVictim finds or adds the effect and passes the numbers to Extend; the effect's next server
 * update then creates the modifier, which subtracts the reduction from the armor percent bonus.
 * When the effect finishes or is destroyed, Detach gives the armor back.
 */
#include "skills/seeker/armorBreaker.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"

ArmorBreakBonusModifier::ArmorBreakBonusModifier(float value) : BonusModifier("ArmorBreak"), mValue(value) {}

void ArmorBreakBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->armorPercent -= mValue;
}

ArmorBreakEffect::ArmorBreakEffect(Creature* creature, Action* source)
    : Effect("ArmorBreak", creature, source), mReduction(0.0f), mBonusModifier(nullptr)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("ArmorBreakEffect", 1.0f);
    }
}

ArmorBreakEffect::~ArmorBreakEffect()
{
    Detach();
}

void ArmorBreakEffect::Detach()
{
    if (mBonusModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    if (creature != nullptr && creature->HasBonusModifier(mBonusModifier))
    {
        creature->RemoveBonusModifier(mBonusModifier);
    }
    // The effect's own reference is released even if the creature is already gone.
    mBonusModifier->Release();
    mBonusModifier = nullptr;
}

void ArmorBreakEffect::Extend(float reduction, float duration)
{
    if (duration > mDuration)
    {
        mDuration = duration;
    }
    if (reduction > mReduction)
    {
        mReduction = reduction;
    }
    // Attributes are recalculated because an attached modifier's value has changed. Before the
    // first server update there is no modifier, and Update will build it from mReduction.
    if (mBonusModifier != nullptr)
    {
        mBonusModifier->mValue = mReduction;
        mCreature->RecalculateAttributes();
    }
}

bool ArmorBreakEffect::Update(float)
{
    if (!IsRunningOnServer())
    {
        return !mFinished;
    }
    if (mBonusModifier == nullptr && !mFinished)
    {
        mBonusModifier = new ArmorBreakBonusModifier(mReduction);
        mCreature->AddBonusModifier(mBonusModifier);
    }
    if (mFinished && mBonusModifier != nullptr)
    {
        Detach();
        mCreature->StopAnimationScript("ArmorBreakEffect");
    }
    return !mFinished;
}

ArmorBreakerAction::ArmorBreakerAction()
    : MarkingSeekerBlow("ArmorBreaker"), mArmorReductionDuration(0.0f), mArmorReductionPercent(0.0f)
{
}

Action* ArmorBreakerAction::Clone()
{
    // A new field of this action must be copied here too, or clones would keep the constructor's
    // value.
    auto* clone = new ArmorBreakerAction();
    CopyBlowTo(*clone);
    clone->mArmorReductionDuration = mArmorReductionDuration;
    clone->mArmorReductionPercent = mArmorReductionPercent;
    return clone;
}

void ArmorBreakerAction::MarkVictim(Creature* victim)
{
    if (auto* effect = FindOrAddEffect<ArmorBreakEffect>(victim, "ArmorBreak", this, this))
    {
        // The old reduction is added before Extend takes the larger one, so a repeated mark on the
        // same effect accumulates: at 0.1 per blow, a fresh effect gets 0.1 and the next mark
        // makes it 0.2. The duration is not added up.
        effect->Extend(effect->mReduction + mArmorReductionPercent, mArmorReductionDuration);
    }
}

std::span<const LevelKey<ArmorBreaker::Level>> ArmorBreaker::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"armorReductionDuration", &Level::armorReductionDuration},
        {"armorReductionPercent", &Level::armorReductionPercent},
    };
    return kKeys;
}

void ArmorBreaker::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<ArmorBreakerAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageBonus = values.damageBonus;
        action->mArmorReductionDuration = values.armorReductionDuration;
        action->mArmorReductionPercent = values.armorReductionPercent;
    }
}
