/*
 * Carries a melee strike from its start to its single blow: Start records where the target stands,
 * and Update calls the derived class's Land when the blow's moment passes, then ends the strike.
 * The helpers serve such strikes in judging a dodge or a facing and in building mDamage.
 */
#include "skills/shadowblade/shadowbladeBlow.h"

#include "creatures/creature.h"
#include "creatures/item.h"
#include "skills/skillRules.h"
#include "util/mathHelpers.h"

ShadowbladeBlow::ShadowbladeBlow(const char* name) : Attack(name)
{
    mTargetKind = TARGET_ENEMY;
}

bool ShadowbladeBlow::Start(Creature* executor, const ActionTarget& target)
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
    if (executor->GetAnimationScript(GetName(), true) != nullptr)
    {
        executor->PlayAnimationScriptByName(GetName(), 1.0f);
    }
    return true;
}

float ShadowbladeBlow::GetBlowMoment()
{
    return mCastingTime;
}

bool ShadowbladeBlow::Update(float)
{
    Creature* executor = BeginBlowUpdate(*this);
    if (executor == nullptr)
    {
        return false;
    }
    if (!mEnded && HasPassed(GetBlowMoment()))
    {
        // If the target is gone by now, nothing lands but the strike still ends below.
        if (Creature* victim = mTarget.GetCreature())
        {
            Land(executor, victim);
        }
        // A blow that was turned aside keeps the interruption it ended with,
        // and so its refund.
        if (!mEnded)
        {
            End(END_DONE);
        }
    }
    return !mEnded;
}

float ShadowbladeBlow::HitFactorWithin(Creature* victim, float distance) const
{
    Vector3 moved = victim->mPosition - mRecordedPosition;
    // With a distance of 3.5, a victim that moved 3.4 is hit and one that moved exactly 3.5 is
    // not.
    return Vec3Length(&moved) < distance ? 1.0f : 0.0f;
}

float ShadowbladeBlow::FacingAngle(Creature* executor, Creature* victim)
{
    return AngleBetween(victim->GetDirection(), executor->GetDirection());
}

void ShadowbladeBlow::TakeWeaponDamage(Creature* executor)
{
    // Replaces mDamage as a whole, so AddPhysical has to come afterwards.
    mDamage = executor->GetWeaponDamage(executor->GetActiveWeapons().first);
}

void ShadowbladeBlow::AddPhysical(float amount)
{
    const float third = amount / 3.0f;
    mDamage.mPhysical = mDamage.mPhysical + Vector3(third, third, third);
}
