/*
 * Silences a creature by raising its mSilenced counter on creation and lowering it once in Undo,
 * called from Update at the end or from the destructor.
 */
#include "skills/prowler/silencedEffect.h"

#include "creatures/creature.h"

SilencedEffect::SilencedEffect(Creature* creature, Action* source)
    : Effect("Silenced", creature, source), mApplied(false)
{
    mEndsOnDeath = true;
    if (creature == nullptr || !IsRunningOnServer())
    {
        return;
    }
    ++creature->mSilenced;
    mApplied = true;
    creature->PlayAnimationScriptByName("ShriekEffect", 1.0f);
}

SilencedEffect::~SilencedEffect()
{
    Undo();
}

void SilencedEffect::Undo()
{
    // Stays false where the constructor raised nothing, so the counter is never lowered without
    // cause.
    if (!mApplied)
    {
        return;
    }
    mApplied = false;
    if (Creature* creature = mCreature.Get())
    {
        --creature->mSilenced;
        creature->StopAnimationScript("ShriekEffect");
    }
}

bool SilencedEffect::Update(float)
{
    if (mFinished)
    {
        Undo();
    }
    return !mFinished;
}
