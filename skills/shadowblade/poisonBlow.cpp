/*
 * Runs the blow shared by the poison skills and keeps each poison effect's share of the creature's
 * poisoned counter.
 */
#include "skills/shadowblade/poisonBlow.h"

#include "creatures/creature.h"
#include "creatures/effect.h"

PoisonBlow::PoisonBlow(const char* name) : ShadowbladeBlow(name) {}

void PoisonBlow::Land(Creature* executor, Creature* victim)
{
    TakeWeaponDamage(executor);
    mDamage.mPoison += GetPoisonBonus();
    mDamage.mCritical = true;
    mHitFactor = HitFactorWithin(victim, kEscapeDistance);
    DeliverAttack(this, victim);
    // Checked after the delivery, so a victim killed by the blow gets no poison.
    if (mHitFactor != 0.0f && victim->IsAlive())
    {
        Poison(victim);
    }
}

// Raising twice counts once, and off the server nothing is counted.
void PoisonedMark::Raise(Effect& effect)
{
    Creature* creature = effect.mCreature.Get();
    if (mRaised || creature == nullptr || !effect.IsRunningOnServer())
    {
        return;
    }
    ++creature->mPoisoned;
    mRaised = true;
}

void PoisonedMark::Lower(Effect& effect)
{
    Creature* creature = effect.mCreature.Get();
    // A mark that was not raised here has nothing to take back.
    if (!mRaised || creature == nullptr)
    {
        return;
    }
    --creature->mPoisoned;
    mRaised = false;
}
