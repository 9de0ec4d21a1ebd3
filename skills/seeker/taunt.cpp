/*
 * A taunt puts a pair of effects on two creatures: TauntEffect on the executor and TauntedEffect
 * on its target, each pointing at the other creature and finishing when that one is gone or dead.
 * Set attaches a bonus modifier and raises counters on the bearer; Detach takes both back once,
 * called from Update or from the destructor, with mBonusModifier as the mark that something is
 * attached. When the taunter's side ends it also finishes the enemy's side, but not the other way
 * round. The skill copies its level's numbers into the action, which passes them to both effects.
 */
#include "skills/seeker/taunt.h"

#include "creatures/attributeBonuses.h"
#include "creatures/botController.h"
#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "skills/speedBonusModifier.h"

namespace
{
// Makes sure at least duration seconds remain from now, and never shortens an effect. At 3 seconds
// elapsed with an end at 5, a duration of 4 moves the end to 7, while a duration of 1 leaves it at
// 5.
void Lengthen(Effect& effect, float duration)
{
    if (effect.mElapsed + duration > effect.mDuration)
    {
        effect.mDuration = effect.mElapsed + duration;
    }
}

// Ends the creature's effect of that name at once, so that its clean-up
// runs before a new one takes its place.
void EndAtOnce(Creature* creature, const char* name)
{
    if (Effect* effect = creature->GetEffect(name, nullptr))
    {
        effect->mFinished = true;
        // The direct call makes Update take its finishing branch now instead of at the next tick.
        // For a "Taunt" that branch also finishes the matching "Taunted" on the creature it had
        // been taunting.
        effect->Update(0.0f);
    }
}
} // namespace

TauntEffectBonusModifier::TauntEffectBonusModifier(float penalty, float block, float absorb)
    : BonusModifier("TauntEffectBonusModifier"), mPenalty(penalty), mBlock(block), mAbsorb(absorb)
{
}

void TauntEffectBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    // The penalty is stored as a positive number and subtracted; the two shield values are added.
    bonuses->movementSpeedPercent -= mPenalty;
    bonuses->blockChanceFixed += mBlock;
    bonuses->shieldAbsorbFixed += mAbsorb;
}

TauntEffect::TauntEffect(Creature* creature, Action* source)
    : Effect("Taunt", creature, source), mBonusModifier(nullptr)
{
    mEndsOnAction = true;
}

TauntEffect::~TauntEffect()
{
    // Covers an effect that is destroyed without a finishing Update, which would otherwise leave
    // its bearer disarmed for good.
    Detach();
}

void TauntEffect::Detach()
{
    if (mBonusModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    if (creature != nullptr)
    {
        if (creature->HasBonusModifier(mBonusModifier))
        {
            creature->RemoveBonusModifier(mBonusModifier);
        }
        // Lowered even if the modifier has already left the creature, because Set raised the
        // counter in any case.
        --creature->mDisarmed;
    }
    mBonusModifier->Release();
    // The null makes a later call, such as the one from the destructor, return early, so the
    // counter is not lowered twice.
    mBonusModifier = nullptr;
}

void TauntEffect::Set(float penalty, float block, float absorb, float duration)
{
    // Just the first call with a living pointer to the bearer attaches anything. Later calls keep
    // the first penalty, block and absorb and can only lengthen the effect.
    if (mBonusModifier == nullptr && mCreature.Get() != nullptr)
    {
        mBonusModifier = new TauntEffectBonusModifier(penalty, block, absorb);
        mCreature->AddBonusModifier(mBonusModifier);
        // A counter rather than a flag, so that another cause of disarming survives the end of
        // this one.
        ++mCreature->mDisarmed;
    }
    Lengthen(*this, duration);
}

bool TauntEffect::Update(float)
{
    if (!IsRunningOnServer())
    {
        return !mFinished;
    }
    Creature* taunted = mTaunted.Get();
    if (taunted == nullptr || !taunted->IsAlive())
    {
        mFinished = true;
    }
    // The modifier test keeps the clean-up from running again if the effect is updated once more
    // after it finished.
    if (mFinished && mBonusModifier != nullptr)
    {
        Detach();
        if (taunted != nullptr && mSource.Get() != nullptr)
        {
            // The lookup asks for this effect's own source action, which both halves of a pair
            // share. A "Taunted" that came from another taunt is therefore left alone.
            if (Effect* pair = taunted->GetEffect("Taunted", mSource.Get()))
            {
                pair->mFinished = true;
            }
        }
    }
    return !mFinished;
}

TauntedEffect::TauntedEffect(Creature* creature, Action* source)
    : Effect("Taunted", creature, source), mBonusModifier(nullptr)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("TauntedEffect", 1.0f);
    }
}

TauntedEffect::~TauntedEffect()
{
    Detach();
}

void TauntedEffect::Detach()
{
    if (mBonusModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    if (creature != nullptr)
    {
        if (creature->HasBonusModifier(mBonusModifier))
        {
            creature->RemoveBonusModifier(mBonusModifier);
        }
        // Both counters were raised together in Set and have to go down together.
        --creature->mSilenced;
        --creature->mExhausted;
    }
    mBonusModifier->Release();
    mBonusModifier = nullptr;
}

void TauntedEffect::Set(float bonus, float duration)
{
    if (mBonusModifier == nullptr && mCreature.Get() != nullptr)
    {
        mBonusModifier = new SpeedBonusModifier("TauntedEffectBonusModifier", bonus);
        mCreature->AddBonusModifier(mBonusModifier);
        ++mCreature->mSilenced;
        ++mCreature->mExhausted;
    }
    Lengthen(*this, duration);
}

bool TauntedEffect::Update(float)
{
    if (!IsRunningOnServer())
    {
        return !mFinished;
    }
    Creature* creature = mCreature.Get();
    Creature* taunter = mTaunter.Get();
    if (taunter == nullptr || !taunter->IsAlive())
    {
        mFinished = true;
    }
    // A dead bearer is no longer steered, though the effect may stay on it until its time is up or
    // the taunter is gone.
    if (!mFinished && creature->IsAlive())
    {
        // Repeated at each server update, so that a bearer who picks another target or gives a new
        // order is turned back to the taunter.
        creature->SetTarget(taunter, true);
        if (creature->mOrderAction != nullptr)
        {
            creature->ClearOrder();
        }
        auto* bot = creature->mIsBot ? dynamic_cast<BotController*>(creature->mController) : nullptr;
        // A bot already attacking this taunter is left alone, so its attack is not ordered anew at
        // each update.
        if (bot != nullptr && !(bot->mOrder == BOT_ATTACK && bot->mGoal.Get() == taunter))
        {
            bot->SetAttack(taunter);
        }
    }
    if (mFinished && mBonusModifier != nullptr)
    {
        Detach();
        creature->StopAnimationScript("TauntedEffect");
    }
    return !mFinished;
}

TauntAction::TauntAction()
    : Action("Taunt"), mPercentMovementSpeedPenalty(0.0f), mTargetPercentMovementSpeedBonus(0.0f),
      mShieldBlockChanceBonus(0.0f), mShieldDamageAbsorbBonus(0.0f), mDuration(0.0f)
{
    mTargetKind = TARGET_ENEMY;
}

Action* TauntAction::Clone()
{
    auto* clone = new TauntAction();
    CopyTo(*clone);
    // A value added to this action has to be copied here too, or clones would run with the
    // constructor's zero.
    clone->mPercentMovementSpeedPenalty = mPercentMovementSpeedPenalty;
    clone->mTargetPercentMovementSpeedBonus = mTargetPercentMovementSpeedBonus;
    clone->mShieldBlockChanceBonus = mShieldBlockChanceBonus;
    clone->mShieldDamageAbsorbBonus = mShieldDamageAbsorbBonus;
    clone->mDuration = mDuration;
    return clone;
}

bool TauntAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

bool TauntAction::Update(float)
{
    Creature* executor = GetExecutor();
    // Off the server this action does nothing and reports itself over at its first update.
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    if (mEnded || mElapsed <= mCastingTime)
    {
        return !mEnded;
    }
    Creature* target = mTarget.GetCreature();
    // A target that died or vanished during the cast ends the action before either effect is made.
    if (target == nullptr || !target->IsAlive())
    {
        End(END_DONE);
        return false;
    }
    // A taunter that gets taunted stops taunting.
    EndAtOnce(target, "Taunt");
    auto* taunt = new TauntEffect(executor, this);
    // The partner has to be set before the effect's first Update, which takes a null partner for a
    // lost one and finishes at once.
    taunt->mTaunted = target;
    taunt->Set(mPercentMovementSpeedPenalty, mShieldBlockChanceBonus, mShieldDamageAbsorbBonus, mDuration);
    executor->AddEffect(taunt);
    // Drops the reference held since creation; from here on the executor's effect list keeps the
    // effect.
    taunt->Release();
    // A second taunt replaces the first.
    EndAtOnce(target, "Taunted");
    auto* taunted = new TauntedEffect(target, this);
    taunted->mTaunter = executor;
    taunted->Set(mTargetPercentMovementSpeedBonus, mDuration);
    target->AddEffect(taunted);
    taunted->Release();
    ReportSupport(1);
    End(END_DONE);
    return false;
}

std::span<const LevelKey<Taunt::Level>> Taunt::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentMovementSpeedPenalty", &Level::percentMovementSpeedPenalty},
        {"targetPercentMovementSpeedBonus", &Level::targetPercentMovementSpeedBonus},
        {"shieldBlockChanceBonus", &Level::shieldBlockChanceBonus},
        {"shieldDamageAbsorbBonus", &Level::shieldDamageAbsorbBonus},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void Taunt::SetLevel(int level)
{
    // The base call goes first, since the values read below are those of the level it stores.
    Skill::SetLevel(level);
    if (auto* action = BindAction<TauntAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mPercentMovementSpeedPenalty = values.percentMovementSpeedPenalty;
        action->mTargetPercentMovementSpeedBonus = values.targetPercentMovementSpeedBonus;
        action->mShieldBlockChanceBonus = values.shieldBlockChanceBonus;
        action->mShieldDamageAbsorbBonus = values.shieldDamageAbsorbBonus;
        action->mDuration = values.duration;
    }
}
