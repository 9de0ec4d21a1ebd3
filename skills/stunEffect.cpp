#include "skills/stunEffect.h"

#include "creatures/creature.h"

StunEffect::StunEffect(Creature* creature, Action* source) : Effect("Stun", creature, source), mApplied(false)
{
    if (!IsRunningOnServer())
    {
        return;
    }
    ++creature->mImmobilized;
    ++creature->mSilenced;
    ++creature->mExhausted;
    ++creature->mDisarmed;
    ++creature->mIncapacitated;
    mApplied = true;
    creature->InterruptActions("Stun");
    creature->PlayAnimationScriptByName("Stunned", 1.0f);
}

StunEffect::~StunEffect()
{
    // Dropped without its last update (its creature left the world): the
    // counters still come down.
    Lower();
}

void StunEffect::Lower()
{
    Creature* creature = mCreature.Get();
    if (!mApplied || creature == nullptr)
    {
        return;
    }
    --creature->mImmobilized;
    --creature->mSilenced;
    --creature->mExhausted;
    --creature->mDisarmed;
    --creature->mIncapacitated;
    mApplied = false;
}

bool StunEffect::Update(float)
{
    // Once only: a finished effect may be updated again when it is dispelled.
    if (mFinished && mApplied)
    {
        Lower();
        mCreature->StopAnimationScript("Stunned");
    }
    return !mFinished;
}
