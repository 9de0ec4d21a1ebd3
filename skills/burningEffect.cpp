/*
 * The server starts the animation script in the constructor and stops it at the first finished
 * update; mPlaying makes that stop happen once.
 */
#include "skills/burningEffect.h"

#include "creatures/creature.h"

BurningEffect::BurningEffect(Creature* creature, Action* source) : Effect("Burning", creature, source), mPlaying(false)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("Burning", 1.0f);
        mPlaying = true;
    }
}

bool BurningEffect::Update(float)
{
    if (mFinished && mPlaying)
    {
        mPlaying = false;
        mCreature->StopAnimationScript("Burning");
    }
    return !mFinished;
}
