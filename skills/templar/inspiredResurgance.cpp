/*
 * Speeds up stamina and mana regeneration for the creatures an aura reaches and turns the
 * Templar's damage into mana and stamina for them. The two halves are separate: AddAffected keeps
 * a timed effect with a bonus modifier on the creature, while GiveFromDamage writes straight into
 * its pools and needs no effect. The effect's modifier lives on the server, is renewed by Raise
 * and is taken off by Detach. InspiredResurgance::SetLevel hands the level's figures to the action
 * that both halves read.
 */
#include "skills/templar/inspiredResurgance.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"

#include <cassert>

namespace
{
// Adds to a pool and keeps the result between zero and its maximum: 90 of 100 plus 25 ends at 100.
// The check against zero comes last, so the pool is not left negative even if its maximum is.
void AddToPool(Pool& pool, float amount)
{
    pool.current += amount;
    if (pool.current > pool.maximum)
    {
        pool.current = pool.maximum;
    }
    if (pool.current < 0.0f)
    {
        pool.current = 0.0f;
    }
}
} // namespace

InspiredResurganceBonusModifier::InspiredResurganceBonusModifier()
    : BonusModifier("InspiredResurganceBonusModifier"), mFirst(0.0f), mSecond(0.0f)
{
}

// Adds to the percentages already gathered in bonuses, so other modifiers' shares are kept.
void InspiredResurganceBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->staminaRegenerationPercent += mFirst;
    bonuses->manaRegenerationPercent += mSecond;
}

InspiredResurganceEffect::InspiredResurganceEffect(Creature* creature, Action* source)
    : Effect("InspiredResurgance", creature, source), mModifier(nullptr)
{
    // Without the server's modifier, Raise has nothing to write to and leaves the effect's
    // duration alone.
    if (IsRunningOnServer())
    {
        mModifier = new InspiredResurganceBonusModifier();
        creature->AddBonusModifier(mModifier);
        creature->PlayAnimationScriptByName("InspiredResurganceEffect", 1.0f);
    }
}

// The effect can be destroyed without a last Update, and its modifier must not stay on the
// creature.
InspiredResurganceEffect::~InspiredResurganceEffect()
{
    Detach();
}

void InspiredResurganceEffect::Detach()
{
    if (mModifier == nullptr)
    {
        return;
    }
    // The creature is looked up again because it may no longer exist. Removal from the creature
    // and the release of the effect's own reference are separate steps, and the release happens in
    // both cases.
    Creature* creature = mCreature.Get();
    if (creature != nullptr && creature->HasBonusModifier(mModifier))
    {
        creature->RemoveBonusModifier(mModifier);
    }
    mModifier->Release();
    mModifier = nullptr;
}

void InspiredResurganceEffect::Raise(float first, float second)
{
    if (mModifier == nullptr)
    {
        return;
    }
    // Values do not add up: with 20 in place, a second aura giving 15 changes nothing and one
    // giving 30 replaces it. A stronger value stays until the effect ends, even if weaker pulses
    // are what keep it going.
    mModifier->mFirst = first > mModifier->mFirst ? first : mModifier->mFirst;
    mModifier->mSecond = second > mModifier->mSecond ? second : mModifier->mSecond;
    mCreature->RecalculateAttributes();
    mFinished = false;
    // Each pulse leaves one second from the present moment, so pulses must come more often than
    // that for the bonus to hold without a gap.
    mDuration = mElapsed + 1.0f;
}

bool InspiredResurganceEffect::Update(float)
{
    // On a client this reports whether the effect is over and touches nothing; taking down the
    // modifier and the animation script is the server's part.
    if (!IsRunningOnServer() || !mFinished)
    {
        return !mFinished;
    }
    if (mModifier != nullptr)
    {
        Detach();
        mCreature->StopAnimationScript("InspiredResurganceEffect");
    }
    return false;
}

InspiredResurganceActionModifier::InspiredResurganceActionModifier(AuraAction* action)
    : AuraActionModifier("InspiredResurganceActionModifier", action)
{
}

void InspiredResurganceActionModifier::OnAction(Creature*, int event, Action*, void* data)
{
    // The check is gone in builds that define NDEBUG, so the modifier must not outlive its link to
    // the action.
    assert(mAction &&
           "InspiredResurganceActionModifier's OnAction was called without a reference to the InspiredResurgance");
    Feed(event, data);
}

InspiredResurganceAction::InspiredResurganceAction()
    : AuraAction("InspiredResurgance"), mStaminaRegenerationBonus(0.0f), mManaRegenerationBonus(0.0f),
      mPercentDamageGivenAsMana(0.0f), mPercentDamageGivenAsStamina(0.0f)
{
}

Action* InspiredResurganceAction::Clone()
{
    auto* clone = new InspiredResurganceAction();
    // The shared aura settings go through CopyAuraTo; the four fields below belong to this class
    // and are copied by hand.
    CopyAuraTo(*clone);
    clone->mStaminaRegenerationBonus = mStaminaRegenerationBonus;
    clone->mManaRegenerationBonus = mManaRegenerationBonus;
    clone->mPercentDamageGivenAsMana = mPercentDamageGivenAsMana;
    clone->mPercentDamageGivenAsStamina = mPercentDamageGivenAsStamina;
    return clone;
}

void InspiredResurganceAction::AddAffected(Creature* creature)
{
    auto* effect = FindOrAddEffect<InspiredResurganceEffect>(creature, "InspiredResurgance", nullptr, this);
    if (effect != nullptr)
    {
        // Each value raises the regeneration of its own pool, as the skill's
        // text promises.
        effect->Raise(mStaminaRegenerationBonus, mManaRegenerationBonus);
    }
}

void InspiredResurganceAction::GiveFromDamage(Creature* creature, float total, float factor)
{
    // A total of 200 with a mana share of 0.1 and a factor of 0.5 gives 10 mana. The effect's
    // duration is not touched, so damage alone does not prolong the regeneration bonus.
    AddToPool(creature->mMana, factor * total * mPercentDamageGivenAsMana);
    AddToPool(creature->mStamina, factor * total * mPercentDamageGivenAsStamina);
}

ActionModifier* InspiredResurganceAction::CreateModifier()
{
    return new InspiredResurganceActionModifier(this);
}

std::span<const LevelKey<InspiredResurgance::Level>> InspiredResurgance::LevelKeys()
{
    // Pairs each attribute name of the skill's data with the Level field it fills; a value missing
    // here keeps its default of zero.
    static constexpr LevelKey<Level> kKeys[] = {
        {"staminaRegenerationBonus", &Level::staminaRegenerationBonus},
        {"manaRegenerationBonus", &Level::manaRegenerationBonus},
        {"percentDamageGivenAsMana", &Level::percentDamageGivenAsMana},
        {"percentDamageGivenAsStamina", &Level::percentDamageGivenAsStamina},
        {"duration", &Level::duration},
        {"percentOfActiveEffectForSelf", &Level::percentOfActiveEffectForSelf},
    };
    return kKeys;
}

void InspiredResurgance::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<InspiredResurganceAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mStaminaRegenerationBonus = values.staminaRegenerationBonus;
        action->mManaRegenerationBonus = values.manaRegenerationBonus;
        action->mPercentDamageGivenAsMana = values.percentDamageGivenAsMana;
        action->mPercentDamageGivenAsStamina = values.percentDamageGivenAsStamina;
        action->mDuration = values.duration;
        action->mPercentOfActiveEffectForSelf = values.percentOfActiveEffectForSelf;
    }
}
