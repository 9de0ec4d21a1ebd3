#include "skills/seeker/seekerBlow.h"

#include "creatures/creature.h"
#include "skills/seeker/seekerRules.h"
#include "skills/skillRules.h"

SeekerBlow::SeekerBlow(const char* name) : Attack(name)
{
    mTargetKind = TARGET_ENEMY;
}

bool SeekerBlow::Start(Creature* executor, const ActionTarget& target)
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
    executor->PlayAnimationScriptByName(GetName(), 1.0f);
    return true;
}

MarkingSeekerBlow::MarkingSeekerBlow(const char* name) : SeekerBlow(name) {}

bool MarkingSeekerBlow::CanUse(Creature* creature)
{
    return IsUsableWithMeleeWeapon(this, creature);
}

bool MarkingSeekerBlow::Update(float)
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
            MarkVictim(victim);
        }
        End(END_DONE);
    }
    return !mEnded;
}

void MarkingSeekerBlow::CopyBlowTo(MarkingSeekerBlow& clone) const
{
    CopyTo(clone);
    clone.mDamageBonus = mDamageBonus;
}
