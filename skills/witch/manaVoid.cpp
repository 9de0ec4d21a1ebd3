/*
 * Deals one burst of magic damage for the mana an enemy lacks, then leaves an effect that punishes
 * regaining and spending mana. ManaVoidAction::Update waits out the casting, strikes, and finds or
 * adds a ManaVoidEffect, whose Refresh receives the rates and the duration. The effect checks for
 * regained mana in its own Update and hangs an action modifier on the victim to catch the actions
 * it starts. It owns that modifier and drops it when it finishes or is destroyed.
 */
#include "skills/witch/manaVoid.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"
#include "skills/witch/witchRules.h"

#include <algorithm>

ManaVoidEffectActionModifier::ManaVoidEffectActionModifier(Action* source, float damagePerManaOnAction)
    : ActionModifier("ManaVoidEffectActionModifier"), mSource(source), mDamagePerManaOnAction(damagePerManaOnAction)
{
}

void ManaVoidEffectActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    // Actions that cost no mana do no harm. For the others the damage grows with the cost: a rate
    // of 0.5 and a cost of 40 give 20.
    if (event != MODIFIER_ACTION_STARTED || action == nullptr || action->mManaCost <= 0.0f)
    {
        return;
    }
    Creature* victim = action->GetExecutor();
    if (victim == nullptr || !victim->IsRunningOnServer())
    {
        return;
    }
    Action* source = mSource.Get();
    Damage damage;
    damage.mMagic = mDamagePerManaOnAction * action->mManaCost;
    damage.mLethal = true;
    damage.mKind = DAMAGE_DIRECT;
    victim->TakeDamage(damage, source != nullptr ? source->GetExecutor() : nullptr, source, nullptr);
}

ManaVoidEffect::ManaVoidEffect(Creature* creature, Action* source) : Effect("ManaVoid", creature, source)
{
    // The mana held at this moment is the starting mark, cut to a whole number; what the victim
    // already has is not charged.
    mReferenceMana = int(creature->mMana.current);
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("ManaVoidEffect", 1.0f);
    }
}

ManaVoidEffect::~ManaVoidEffect()
{
    DropModifier();
}

void ManaVoidEffect::DropModifier()
{
    // Update and the destructor both come here, and the null pointer turns the second call into a
    // no-op.
    if (mModifier == nullptr)
    {
        return;
    }
    if (Creature* creature = mCreature.Get())
    {
        creature->RemoveActionModifier(mModifier);
    }
    mModifier->Release();
    mModifier = nullptr;
}

void ManaVoidEffect::Refresh(float damagePerRegeneratedMana, float damagePerManaOnAction, float duration)
{
    mDamagePerRegeneratedMana = std::max(mDamagePerRegeneratedMana, damagePerRegeneratedMana);
    mDamagePerManaOnAction = std::max(mDamagePerManaOnAction, damagePerManaOnAction);
    mDuration = std::max(mDuration, duration);
    // The modifier has its own copy of the rate, so a raised rate must be passed on to it. If
    // there is no modifier yet, Update makes one with the new rate.
    if (mModifier != nullptr)
    {
        mModifier->mDamagePerManaOnAction = mDamagePerManaOnAction;
    }
    // A void that was flagged as finished but is still on the creature carries on after a new
    // cast.
    mFinished = false;
}

bool ManaVoidEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (mFinished)
    {
        DropModifier();
        creature->StopAnimationScript("ManaVoidEffect");
        return false;
    }
    Action* source = mSource.Get();
    // The modifier is made here and not in the constructor because the rates are still 0 until
    // Refresh has run.
    if (mDamagePerManaOnAction > 0.0f && mModifier == nullptr)
    {
        mModifier = new ManaVoidEffectActionModifier(source, mDamagePerManaOnAction);
        creature->AddActionModifier(mModifier);
    }
    if (mDamagePerRegeneratedMana > 0.0f)
    {
        // Only mana above the highest held so far counts: spending and
        // winning back the same mana does no harm.
        const int mana = int(creature->mMana.current);
        // With the mark at 50, a drop to 30 and a climb to 54 count as 4 points, which at a rate
        // of 2 make 8 damage. Slow regeneration is not lost to the whole numbers: from 100, the
        // steps 100.4 and 100.8 do nothing, and 101.2 counts as 1.
        if (mana - mReferenceMana > 0)
        {
            Damage damage;
            damage.mMagic = float(mana - mReferenceMana) * mDamagePerRegeneratedMana;
            damage.mLethal = true;
            damage.mCritical = true;
            damage.mKind = DAMAGE_PURE;
            // The mark is raised before the damage is dealt, so the same gain cannot be charged
            // again.
            mReferenceMana = mana;
            creature->TakeDamage(damage, source != nullptr ? source->GetExecutor() : nullptr, source, nullptr);
        }
    }
    return true;
}

ManaVoidAction::ManaVoidAction() : Action("ManaVoid")
{
    mTargetKind = TARGET_ENEMY;
}

Action* ManaVoidAction::Clone()
{
    auto* clone = new ManaVoidAction();
    CopyTo(*clone);
    clone->mConvertedToDamage = mConvertedToDamage;
    clone->mMaxDamage = mMaxDamage;
    clone->mDamagePerRegeneratedMana = mDamagePerRegeneratedMana;
    clone->mDamagePerManaOnAction = mDamagePerManaOnAction;
    clone->mDuration = mDuration;
    return clone;
}

bool ManaVoidAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

bool ManaVoidAction::Update(float)
{
    if (!IsRunningOnServer() || GetExecutor() == nullptr)
    {
        return false;
    }
    if (mEnded)
    {
        return false;
    }
    // Until the casting time is over the target is merely watched, and losing it can end the
    // action without a strike.
    if (mElapsed <= mCastingTime)
    {
        CheckTargetLost();
        return !mEnded;
    }
    Creature* target = mTarget.GetCreature();
    if (target != nullptr && target->IsAlive())
    {
        target->PlayAnimationScriptByName("ManaVoided", 1.0f);
        const float missing = std::max(0.0f, target->mMana.maximum - target->mMana.current);
        Damage damage;
        // Lacking 150 mana at a rate of 0.6 would give 90, but a mDamage cap of 80 holds it to 80.
        // Mana above the maximum counts as nothing missing, not as negative damage.
        damage.mMagic = std::min(missing * mConvertedToDamage, mMaxDamage);
        damage.mLethal = true;
        damage.mKind = DAMAGE_WEAPON;
        target->TakeDamage(damage, nullptr, this, nullptr);
        // The burst may have killed the target, so its life is checked a second time. The void
        // also needs a duration and at least one rate above 0.
        if ((mDamagePerRegeneratedMana > 0.0f || mDamagePerManaOnAction > 0.0f) && mDuration > 0.0f &&
            target->IsAlive())
        {
            auto* effect = FindOrAddEffect<ManaVoidEffect>(target, "ManaVoid", nullptr, this);
            if (effect != nullptr)
            {
                effect->Refresh(mDamagePerRegeneratedMana, mDamagePerManaOnAction, mDuration);
            }
        }
    }
    End(END_DONE);
    return false;
}

ManaVoid::~ManaVoid() = default;

std::span<const LevelKey<ManaVoid::Level>> ManaVoid::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"convertedToDamage", &Level::convertedToDamage},
        {"maxDamage", &Level::maxDamage},
        {"damagePerRegeneratedMana", &Level::damagePerRegeneratedMana},
        {"damagePerManaOnAction", &Level::damagePerManaOnAction},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void ManaVoid::SetLevel(int level)
{
    Skill::SetLevel(level);
    // With no prototype bound there is nothing to fill. A new level value also has to be added to
    // LevelKeys and to Clone.
    if (auto* action = BindAction<ManaVoidAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mConvertedToDamage = values.convertedToDamage;
        action->mMaxDamage = values.maxDamage;
        action->mDamagePerRegeneratedMana = values.damagePerRegeneratedMana;
        action->mDamagePerManaOnAction = values.damagePerManaOnAction;
        action->mDuration = values.duration;
    }
}
