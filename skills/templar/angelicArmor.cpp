/*
 * Grants armor that aura pulses keep alive and the Templar's damage builds up. AddAffected finds
 * or adds the effect and raises it to the level's base, while GiveFromDamage adds a share of the
 * damage dealt; both go through Raise. The effect owns a modifier that feeds the current armor
 * into the creature's bonuses. SetLevel fills the action's values, which Clone copies along with
 * the aura's own.
 */
#include "skills/templar/angelicArmor.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"

#include <cassert>

AngelicArmorBonusModifier::AngelicArmorBonusModifier()
    : BonusModifier("AngelicArmorBonusModifier"), mCurrent(0.0f), mMaximum(0.0f), mBase(0.0f)
{
}

void AngelicArmorBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->armorFixed += mCurrent;
}

AngelicArmorEffect::AngelicArmorEffect(Creature* creature, Action* source)
    : Effect("AngelicArmor", creature, source), mModifier(nullptr)
{
    // On a client mModifier stays null, which makes Raise and Detach do nothing there.
    if (IsRunningOnServer())
    {
        mModifier = new AngelicArmorBonusModifier();
        creature->AddBonusModifier(mModifier);
        creature->PlayAnimationScriptByName("AngelicArmorEffect", 1.0f);
    }
}

AngelicArmorEffect::~AngelicArmorEffect()
{
    Detach();
}

void AngelicArmorEffect::Detach()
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

// Base and maximum can grow but not shrink, so a caller passing 0 for both leaves them as they
// are. With a base of 20 and a maximum of 100, a first pulse gives 20; an add of 50 makes 70,
// another would make 120 and is held at 100. A later pulse keeps the 100.
void AngelicArmorEffect::Raise(float base, float maximum, float add)
{
    if (mModifier == nullptr)
    {
        return;
    }
    AngelicArmorBonusModifier& m = *mModifier;
    m.mMaximum = maximum > m.mMaximum ? maximum : m.mMaximum;
    m.mBase = base > m.mBase ? base : m.mBase;
    m.mCurrent = (m.mCurrent > m.mBase ? m.mCurrent : m.mBase) + add;
    if (m.mCurrent > m.mMaximum)
    {
        m.mCurrent = m.mMaximum;
    }
    mCreature->RecalculateAttributes();
    // Takes back an end already reached and sets a new one a second from now, longer than the half
    // second between pulses.
    mFinished = false;
    mDuration = mElapsed + 1.0f;
}

bool AngelicArmorEffect::Update(float)
{
    if (!IsRunningOnServer() || !mFinished)
    {
        return !mFinished;
    }
    // The null test makes the detaching and the script stop happen once, even if a finished effect
    // is updated again.
    if (mModifier != nullptr)
    {
        Detach();
        mCreature->StopAnimationScript("AngelicArmorEffect");
    }
    return false;
}

AngelicArmorActionModifier::AngelicArmorActionModifier(AuraAction* action)
    : AuraActionModifier("AngelicArmorActionModifier", action)
{
}

void AngelicArmorActionModifier::OnAction(Creature*, int event, Action*, void* data)
{
    assert(mAction && "AngelicArmorActionModifier's OnAction was called without a reference to the AngelicArmor");
    Feed(event, data);
}

AngelicArmorAction::AngelicArmorAction()
    : AuraAction("AngelicArmor"), mPercentDamageGivenAsArmorBonus(0.0f), mMaxArmorBonus(0.0f), mArmorBonus(0.0f)
{
}

Action* AngelicArmorAction::Clone()
{
    auto* clone = new AngelicArmorAction();
    CopyAuraTo(*clone);
    clone->mPercentDamageGivenAsArmorBonus = mPercentDamageGivenAsArmorBonus;
    clone->mMaxArmorBonus = mMaxArmorBonus;
    clone->mArmorBonus = mArmorBonus;
    return clone;
}

void AngelicArmorAction::AddAffected(Creature* creature)
{
    auto* effect = FindOrAddEffect<AngelicArmorEffect>(creature, "AngelicArmor", nullptr, this);
    if (effect != nullptr)
    {
        effect->Raise(mArmorBonus, mMaxArmorBonus, 0.0f);
    }
}

void AngelicArmorAction::GiveFromDamage(Creature* creature, float total, float factor)
{
    // The cast rests on the name, so another effect type must not use it. Creatures without the
    // effect gain nothing from damage.
    if (auto* effect = static_cast<AngelicArmorEffect*>(creature->GetEffect("AngelicArmor", nullptr)))
    {
        // With 200 damage, a percentage of 0.25 and a factor of 0.5, this adds 25 armor.
        effect->Raise(0.0f, 0.0f, total * mPercentDamageGivenAsArmorBonus * factor);
    }
}

ActionModifier* AngelicArmorAction::CreateModifier()
{
    return new AngelicArmorActionModifier(this);
}

std::span<const LevelKey<AngelicArmor::Level>> AngelicArmor::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentDamageGivenAsArmorBonus", &Level::percentDamageGivenAsArmorBonus},
        {"maxArmorBonus", &Level::maxArmorBonus},
        {"armorBonus", &Level::armorBonus},
        {"duration", &Level::duration},
        {"percentOfActiveEffectForSelf", &Level::percentOfActiveEffectForSelf},
    };
    return kKeys;
}

void AngelicArmor::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<AngelicArmorAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mPercentDamageGivenAsArmorBonus = values.percentDamageGivenAsArmorBonus;
        action->mMaxArmorBonus = values.maxArmorBonus;
        action->mArmorBonus = values.armorBonus;
        action->mDuration = values.duration;
        action->mPercentOfActiveEffectForSelf = values.percentOfActiveEffectForSelf;
    }
}
