/*
 * Carries a blow from start to impact. Start records where the target stands, and at the end of
 * casting the hit factor is judged against that spot. A marking blow then calls MarkVictim, which
 * derived blows fill in.
 */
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

// Sets mHitFactor, which the caller reads afterwards. A victim 3.4 units from the recorded spot
// gives 1, one at 3.5 gives 0, as does a null victim.
void SeekerBlow::LandWeaponBlow(Creature* victim, float bonus)
{
    GetDamage();
    AddPhysicalThirds(mDamage, bonus);
    mDamage.mCritical = true;
    mHitFactor = SeekerBlowFactor(*this, victim);
    if (victim != nullptr)
    {
        DeliverAttack(this, victim);
    }
}

MarkingSeekerBlow::MarkingSeekerBlow(const char* name) : SeekerBlow(name) {}

bool MarkingSeekerBlow::CanUse(Creature* creature)
{
    return IsUsableWithMeleeWeapon(this, creature);
}

bool MarkingSeekerBlow::Update(float)
{
    Creature* executor = BeginBlowUpdate(*this);
    if (executor == nullptr)
    {
        return false;
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        Creature* victim = mTarget.GetCreature();
        LandWeaponBlow(victim, mDamageBonus);
        // Checked after the damage is dealt, so a victim killed by the blow gets no mark.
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
