/*
 * Poisons a victim so that it moves and attacks more slowly and is hurt when it starts actions
 * that cost stamina. The blow runs in PoisonBlow::Land, which asks for the poison bonus and calls
 * Poison on a living victim that was hit; Poison finds or adds the effect and refreshes it. The
 * effect holds the strongest values it was given and passes them to two modifiers on the creature,
 * which do the actual slowing and hurting. Update and the destructor both take them off again.
 */
#include "skills/shadowblade/nervePoison.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"

#include <algorithm>
#include <cassert>

NervePoisonAction::NervePoisonAction()
    : PoisonBlow("NervePoison"), mDamageBonus(0.0f), mPercentSlow(0.0f), mPercentDamage(0.0f),
      mPercentAttackSpeedSlow(0.0f), mDuration(0.0f)
{
}

Action* NervePoisonAction::Clone()
{
    auto* clone = new NervePoisonAction();
    CopyTo(*clone);
    clone->mDamageBonus = mDamageBonus;
    clone->mPercentSlow = mPercentSlow;
    clone->mPercentDamage = mPercentDamage;
    clone->mPercentAttackSpeedSlow = mPercentAttackSpeedSlow;
    clone->mDuration = mDuration;
    return clone;
}

bool NervePoisonAction::CanUse(Creature* creature)
{
    // Unlike PoisonedStrikeAction, this asks for no melee weapon here.
    return creature != nullptr && CanUseBase(creature);
}

float NervePoisonAction::GetPoisonBonus()
{
    return mDamageBonus;
}

void NervePoisonAction::Poison(Creature* victim)
{
    // Passing this action as the one to look for keeps the poisons of different strikes apart.
    if (auto* effect = FindOrAddEffect<NervePoisonEffect>(victim, "NervePoison", this, this))
    {
        effect->Refresh(this, mPercentDamage, mPercentSlow, mPercentAttackSpeedSlow, mDuration);
    }
}

std::span<const LevelKey<NervePoison::Level>> NervePoison::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},     {"percentSlow", &Level::percentSlow},
        {"percentDamage", &Level::percentDamage}, {"percentAttackSpeedSlow", &Level::percentAttackSpeedSlow},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void NervePoison::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<NervePoisonAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageBonus = values.damageBonus;
        action->mPercentSlow = values.percentSlow;
        action->mPercentDamage = values.percentDamage;
        action->mPercentAttackSpeedSlow = values.percentAttackSpeedSlow;
        action->mDuration = values.duration;
    }
}

NervePoisonBonusModifier::NervePoisonBonusModifier()
    : BonusModifier("NervePoisonBonusModifier"), mSlow(0.0f), mAttackSpeedSlow(0.0f)
{
}

void NervePoisonBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    // Subtracted from the running totals, so several poisons on one creature stack: slows of 0.2
    // and 0.1 take off 0.3.
    bonuses->movementSpeedPercent -= mSlow;
    bonuses->attackSpeedPercent -= mAttackSpeedSlow;
}

NervePoisonActionModifier::NervePoisonActionModifier(float staminaDamage, Action* source)
    : ActionModifier("NervePoisonActionModifier"), mStaminaDamage(staminaDamage), mSource(source)
{
}

void NervePoisonActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    // Only the start of an action counts, and a free action costs the creature nothing.
    if (event != MODIFIER_ACTION_STARTED || action == nullptr || action->mStaminaCost <= 0.0f)
    {
        return;
    }
    Creature* executor = action->GetExecutor();
    if (executor == nullptr)
    {
        return;
    }
    Damage damage;
    damage.ClearAmounts();
    // Damage per point of stamina times the cost: 2 per point and a cost of 15 give 30 poison
    // damage.
    damage.mPoison = mStaminaDamage * action->mStaminaCost;
    damage.mLethal = true;
    damage.mCritical = false;
    damage.mKind = DAMAGE_DIRECT;
    Action* source = mSource.Get();
    // The poison can outlast the action that brought it; the damage is then dealt without an
    // attacker or a source.
    executor->TakeDamage(damage, source != nullptr ? source->GetExecutor() : nullptr, source, nullptr);
    executor->PlayAnimationScriptByName("NervePoisonOnAction", 1.0f);
}

NervePoisonEffect::NervePoisonEffect(Creature* creature, Action* source)
    : Effect("NervePoison", creature, source), mStaminaDamage(0.0f), mSlow(0.0f), mAttackSpeedSlow(0.0f),
      mActionModifier(nullptr), mBonusModifier(nullptr)
{
    // Needs no server check of its own, since Raise makes one.
    mMark.Raise(*this);
}

NervePoisonEffect::~NervePoisonEffect()
{
    Undo();
}

// Called when the poison ends and again on destruction. The mark remembers whether it is raised,
// so the creature's counter drops only once.
void NervePoisonEffect::Undo()
{
    Creature* creature = mCreature.Get();
    DropModifier(creature, mActionModifier);
    DropModifier(creature, mBonusModifier);
    mMark.Lower(*this);
}

void NervePoisonEffect::Refresh(Action* source, float staminaDamage, float slow, float attackSpeedSlow, float duration)
{
    Creature* creature = mCreature.Get();
    if (creature == nullptr)
    {
        return;
    }
    mSource = source;
    // Each value keeps the greater of old and new, so a weaker strike cannot soften the poison;
    // only the source is replaced outright.
    mDuration = std::max(mDuration, duration);
    mStaminaDamage = std::max(mStaminaDamage, staminaDamage);
    mSlow = std::max(mSlow, slow);
    mAttackSpeedSlow = std::max(mAttackSpeedSlow, attackSpeedSlow);
    // A poison without stamina damage gets no action modifier. This step comes before the
    // animation is started, because the choice of animation depends on whether the modifier
    // exists.
    if (mActionModifier == nullptr && mStaminaDamage != 0.0f)
    {
        mActionModifier = new NervePoisonActionModifier(mStaminaDamage, source);
        creature->AddActionModifier(mActionModifier);
    }
    if (mBonusModifier == nullptr)
    {
        creature->PlayAnimationScriptByName(mActionModifier != nullptr ? "NervePoisonEffect8" : "NervePoisonEffect",
                                            1.0f);
        mBonusModifier = new NervePoisonBonusModifier();
        creature->AddBonusModifier(mBonusModifier);
    }
    if (mActionModifier != nullptr)
    {
        mActionModifier->mStaminaDamage = mStaminaDamage;
        mActionModifier->mSource = source;
    }
    // The modifier may already have been on the creature with older values, so they are written
    // first and the attributes recalculated afterwards.
    mBonusModifier->mSlow = mSlow;
    mBonusModifier->mAttackSpeedSlow = mAttackSpeedSlow;
    creature->RecalculateAttributes();
    mFinished = false;
}

bool NervePoisonEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (mFinished)
    {
        // Must come before Undo: the name to stop is chosen by the action modifier, which Undo
        // drops.
        creature->StopAnimationScript(mActionModifier != nullptr ? "NervePoisonEffect8" : "NervePoisonEffect");
        Undo();
    }
    return !mFinished;
}
