#include "skills/seeker/kneecapBuster.h"

#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/seeker/seekerRules.h"
#include "skills/skillRules.h"
#include "skills/speedBonusModifier.h"

KneecapBusterEffect::KneecapBusterEffect(Creature* creature, Action* source)
    : Effect("KneecapBuster", creature, source), mBonusModifier(nullptr)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("KneecapBusterEffect", 1.0f);
    }
}

KneecapBusterEffect::~KneecapBusterEffect()
{
    Detach();
}

void KneecapBusterEffect::Detach()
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

void KneecapBusterEffect::Extend(float percent, float duration)
{
    mFinished = false;
    if (mElapsed + duration > mDuration)
    {
        mDuration = mElapsed + duration;
    }
    if (mBonusModifier != nullptr)
    {
        mBonusModifier->mValue -= percent;
        mCreature->RecalculateAttributes();
        return;
    }
    mBonusModifier = new SpeedBonusModifier("KneecapBusterBonusModifier", -percent);
    mCreature->AddBonusModifier(mBonusModifier);
}

bool KneecapBusterEffect::Update(float)
{
    if (IsRunningOnServer() && mFinished && mBonusModifier != nullptr)
    {
        Detach();
        mCreature->StopAnimationScript("KneecapBusterEffect");
    }
    return !mFinished;
}

KneecapBusterAction::KneecapBusterAction()
    : Attack("KneecapBuster"), mDamageBonus(0.0f), mSlowDuration(0.0f), mSlowPercent(0.0f)
{
    mTargetKind = TARGET_ENEMY;
}

Action* KneecapBusterAction::Clone()
{
    auto* clone = new KneecapBusterAction();
    CopyTo(*clone);
    clone->mDamageBonus = mDamageBonus;
    clone->mSlowDuration = mSlowDuration;
    clone->mSlowPercent = mSlowPercent;
    return clone;
}

bool KneecapBusterAction::CanUse(Creature* creature)
{
    return IsUsableWithMeleeWeapon(this, creature);
}

bool KneecapBusterAction::Start(Creature* executor, const ActionTarget& target)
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
    executor->PlayAnimationScriptByName("KneecapBuster", 1.0f);
    return true;
}

bool KneecapBusterAction::Update(float)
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
            auto* effect = FindOrAddEffect<KneecapBusterEffect>(victim, "KneecapBuster", this, this);
            if (effect != nullptr)
            {
                effect->Extend(mSlowPercent, mSlowDuration);
            }
        }
        End(END_DONE);
    }
    return !mEnded;
}

std::span<const LevelKey<KneecapBuster::Level>> KneecapBuster::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"slowDuration", &Level::slowDuration},
        {"slowPercent", &Level::slowPercent},
    };
    return kKeys;
}

void KneecapBuster::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<KneecapBusterAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageBonus = values.damageBonus;
        action->mSlowDuration = values.slowDuration;
        action->mSlowPercent = values.slowPercent;
    }
}
