/*
 * Raises the creature's mInvulnerable counter on the server and lowers it when the effect finishes
 * or is destroyed. Being a counter, it lets several such effects overlap; mApplied makes each give
 * back only its own count, once.
 */
#include "skills/invulnerableEffect.h"

#include "creatures/creature.h"

InvulnerableEffect::InvulnerableEffect(Creature* creature, Action* source)
    : Effect("Invulnerable", creature, source), mApplied(false)
{
    if (!IsRunningOnServer())
    {
        return;
    }
    ++creature->mInvulnerable;
    mApplied = true;
    creature->PlayAnimationScriptByName("Invulnerable", 1.0f);
}

InvulnerableEffect::~InvulnerableEffect()
{
    Lower();
}

void InvulnerableEffect::Lower()
{
    Creature* creature = mCreature.Get();
    if (mApplied && creature != nullptr)
    {
        --creature->mInvulnerable;
        mApplied = false;
    }
}

bool InvulnerableEffect::Update(float)
{
    if (mFinished && mApplied)
    {
        Lower();
        mCreature->StopAnimationScript("Invulnerable");
    }
    return !mFinished;
}
