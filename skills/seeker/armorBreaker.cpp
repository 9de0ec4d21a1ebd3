#include "skills/seeker/armorBreaker.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/seeker/seekerRules.h"
#include "skills/skillRules.h"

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
    : Attack("ArmorBreaker"), mDamageBonus(0.0f), mArmorReductionDuration(0.0f), mArmorReductionPercent(0.0f)
{
    mTargetKind = TARGET_ENEMY;
}

Action* ArmorBreakerAction::Clone()
{
    auto* clone = new ArmorBreakerAction();
    CopyTo(*clone);
    clone->mDamageBonus = mDamageBonus;
    clone->mArmorReductionDuration = mArmorReductionDuration;
    clone->mArmorReductionPercent = mArmorReductionPercent;
    return clone;
}

bool ArmorBreakerAction::CanUse(Creature* creature)
{
    return IsUsableWithMeleeWeapon(this, creature);
}

bool ArmorBreakerAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    mRecordedPosition = mTarget.GetPosition();
    executor->PlayAnimationScriptByName("ArmorBreaker", 1.0f);
    return true;
}

bool ArmorBreakerAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    if (!mEnded && mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        Creature* victim = mTarget.GetCreature();
        GetDamage();
        AddPhysicalThirds(mDamage, mDamageBonus);
        mDamage.mCritical = true;
        mHitFactor = SeekerBlowFactor(*this, victim);
        if (victim != nullptr)
        {
            DeliverAttack(this, victim);
        }
        if (mHitFactor != 0.0f && victim != nullptr && victim->IsAlive())
        {
            auto* effect = FindOrAddEffect<ArmorBreakEffect>(victim, "ArmorBreak", this, this);
            if (effect != nullptr)
            {
                effect->Extend(effect->mReduction + mArmorReductionPercent, mArmorReductionDuration);
            }
        }
        End(END_DONE);
    }
    return !mEnded;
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
