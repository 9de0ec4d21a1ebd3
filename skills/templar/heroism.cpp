/*
 * Gives the creatures an aura reaches bonuses to attack and movement speed, which the Templar's
 * damage pushes higher. AddAffected finds or creates the effect on a creature and lifts both
 * bonuses to the aura's base, while GiveFromDamage adds a share of the damage to an effect already
 * there. Both go through HeroismEffect::Raise, which writes into the modifier attached to the
 * creature and moves the effect's end back. That modifier exists on the server alone, so on a
 * client the effect carries no numbers.
 */
#include "skills/templar/heroism.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"

#include <cassert>

// With base 10, maximum 30 and current 25, an add of 8 gives 33, which is cut to 30. Zeros for the
// first two arguments leave a positive base and ceiling as they are, which is how damage adds to a
// bonus without knowing its limits.
void RaisedBonus::Raise(float newBase, float newMaximum, float add)
{
    maximum = newMaximum > maximum ? newMaximum : maximum;
    base = newBase > base ? newBase : base;
    current = (current > base ? current : base) + add;
    if (current > maximum)
    {
        current = maximum;
    }
}

HeroismBonusModifier::HeroismBonusModifier() : BonusModifier("HeroismBonusModifier") {}

void HeroismBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->attackSpeedPercent += mAttackSpeed.current;
    bonuses->movementSpeedPercent += mMovementSpeed.current;
}

HeroismEffect::HeroismEffect(Creature* creature, Action* source)
    : Effect("Heroism", creature, source), mModifier(nullptr)
{
    // A client leaves mModifier null, and Raise and Detach return at once on that.
    if (IsRunningOnServer())
    {
        mModifier = new HeroismBonusModifier();
        creature->AddBonusModifier(mModifier);
        creature->PlayAnimationScriptByName("HeroismEffect", 1.0f);
    }
}

HeroismEffect::~HeroismEffect()
{
    Detach();
}

// Can run twice, from the last Update and again from the destructor: the pointer is cleared at the
// end, so the second call does nothing. The creature may be gone by then, but the effect's own
// reference is released either way.
void HeroismEffect::Detach()
{
    if (mModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    if (creature != nullptr && creature->HasBonusModifier(mModifier))
    {
        creature->RemoveBonusModifier(mModifier);
    }
    mModifier->Release();
    mModifier = nullptr;
}

void HeroismEffect::Raise(float attackSpeedBase, float attackSpeedMaximum, float attackSpeedAdd,
                          float movementSpeedBase, float movementSpeedMaximum, float movementSpeedAdd)
{
    if (mModifier == nullptr)
    {
        return;
    }
    mModifier->mAttackSpeed.Raise(attackSpeedBase, attackSpeedMaximum, attackSpeedAdd);
    mModifier->mMovementSpeed.Raise(movementSpeedBase, movementSpeedMaximum, movementSpeedAdd);
    // The modifier's numbers changed in place while it was attached, so the creature's attributes
    // have to be worked out again.
    mCreature->RecalculateAttributes();
    // An effect that has run out but not yet had its last Update is taken up again here. The new
    // end counts from now: at 7.3 seconds elapsed it becomes 8.3.
    mFinished = false;
    mDuration = mElapsed + 1.0f;
}

bool HeroismEffect::Update(float)
{
    if (!IsRunningOnServer() || !mFinished)
    {
        return !mFinished;
    }
    // Detach clears the pointer, so the animation script is stopped once even if Update is called
    // again.
    if (mModifier != nullptr)
    {
        Detach();
        mCreature->StopAnimationScript("HeroismEffect");
    }
    return false;
}

HeroismActionModifier::HeroismActionModifier(AuraAction* action) : AuraActionModifier("HeroismActionModifier", action)
{
}

void HeroismActionModifier::OnAction(Creature*, int event, Action*, void* data)
{
    assert(mAction && "HeroismActionModifier's OnAction was called without a reference to the Heroism");
    Feed(event, data);
}

HeroismAction::HeroismAction()
    : AuraAction("Heroism"), mPercentDamageGivenAsAttackSpeedBonus(0.0f), mPercentDamageGivenAsMovementSpeedBonus(0.0f),
      mMaxMovementSpeedBonus(0.0f), mMaxAttackSpeedBonus(0.0f), mMovementSpeedBonus(0.0f), mAttackSpeedBonus(0.0f)
{
}

Action* HeroismAction::Clone()
{
    // CopyAuraTo does not know this class's own six fields, so a new one has to be copied here as
    // well.
    auto* clone = new HeroismAction();
    CopyAuraTo(*clone);
    clone->mPercentDamageGivenAsAttackSpeedBonus = mPercentDamageGivenAsAttackSpeedBonus;
    clone->mPercentDamageGivenAsMovementSpeedBonus = mPercentDamageGivenAsMovementSpeedBonus;
    clone->mMaxMovementSpeedBonus = mMaxMovementSpeedBonus;
    clone->mMaxAttackSpeedBonus = mMaxAttackSpeedBonus;
    clone->mMovementSpeedBonus = mMovementSpeedBonus;
    clone->mAttackSpeedBonus = mAttackSpeedBonus;
    return clone;
}

void HeroismAction::AddAffected(Creature* creature)
{
    auto* effect = FindOrAddEffect<HeroismEffect>(creature, "Heroism", nullptr, this);
    if (effect != nullptr)
    {
        // The add is zero, so a repeated pulse renews the time without stacking: a bonus at 15
        // over a base of 10 stays at 15.
        effect->Raise(mAttackSpeedBonus, mMaxAttackSpeedBonus, 0.0f, mMovementSpeedBonus, mMaxMovementSpeedBonus, 0.0f);
    }
}

void HeroismAction::GiveFromDamage(Creature* creature, float total, float factor)
{
    // Damage never creates the effect; a creature no pulse has reached gets nothing. The cast
    // relies on the name belonging to HeroismEffect.
    if (auto* effect = static_cast<HeroismEffect*>(creature->GetEffect("Heroism", nullptr)))
    {
        // A total of 50 with a share of 0.1 and a factor of 1 adds 5 to the bonus, up to its
        // ceiling.
        effect->Raise(0.0f, 0.0f, total * mPercentDamageGivenAsAttackSpeedBonus * factor, 0.0f, 0.0f,
                      total * mPercentDamageGivenAsMovementSpeedBonus * factor);
    }
}

ActionModifier* HeroismAction::CreateModifier()
{
    return new HeroismActionModifier(this);
}

std::span<const LevelKey<Heroism::Level>> Heroism::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentDamageGivenAsAttackSpeedBonus", &Level::percentDamageGivenAsAttackSpeedBonus},
        {"percentDamageGivenAsMovementSpeedBonus", &Level::percentDamageGivenAsMovementSpeedBonus},
        {"maxMovementSpeedBonus", &Level::maxMovementSpeedBonus},
        {"maxAttackSpeedBonus", &Level::maxAttackSpeedBonus},
        {"movementSpeedBonus", &Level::movementSpeedBonus},
        {"attackSpeedBonus", &Level::attackSpeedBonus},
        {"duration", &Level::duration},
        {"percentOfActiveEffectForSelf", &Level::percentOfActiveEffectForSelf},
    };
    return kKeys;
}

void Heroism::SetLevel(int level)
{
    Skill::SetLevel(level);
    // The action carries its own copy of the level's values, so they are written again at each
    // level change.
    if (auto* action = BindAction<HeroismAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mPercentDamageGivenAsAttackSpeedBonus = values.percentDamageGivenAsAttackSpeedBonus;
        action->mPercentDamageGivenAsMovementSpeedBonus = values.percentDamageGivenAsMovementSpeedBonus;
        action->mMaxMovementSpeedBonus = values.maxMovementSpeedBonus;
        action->mMaxAttackSpeedBonus = values.maxAttackSpeedBonus;
        action->mMovementSpeedBonus = values.movementSpeedBonus;
        action->mAttackSpeedBonus = values.attackSpeedBonus;
        action->mDuration = values.duration;
        action->mPercentOfActiveEffectForSelf = values.percentOfActiveEffectForSelf;
    }
}
