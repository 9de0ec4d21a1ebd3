/*
 * Slows a creature through one speed modifier whose penalty shrinks to nothing as mSlowElapsed
 * approaches mSlowDuration. The first server Update adds the modifier, later ones change its
 * value, and the last takes it off through Detach. EntangleAction restarts the slow by setting
 * mSlowElapsed back to 0.
 */
#include "skills/prowler/entangleEffect.h"

#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "skills/speedBonusModifier.h"

EntangleEffect::EntangleEffect(Creature* creature, Action* source)
    : Effect("Entangle", creature, source), mSlowDuration(0.0f), mSlowElapsed(0.0f), mModifier(nullptr)
{
    mEndsOnDeath = true;
    mTimed = false;
    if (creature != nullptr && IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("EntangleEffect", 1.0f);
    }
}

EntangleEffect::~EntangleEffect()
{
    Detach();
}

// Runs when the slow finishes and again from the destructor, so it has to bear a second call.
void EntangleEffect::Detach()
{
    Creature* creature = mCreature.Get();
    DropModifier(creature, mModifier);
    if (creature != nullptr && IsRunningOnServer())
    {
        creature->StopAnimationScript("EntangleEffect");
    }
}

bool EntangleEffect::Update(float dt)
{
    if (IsRunningOnServer() && !mFinished)
    {
        mSlowElapsed += dt;
        if (mSlowElapsed > mSlowDuration)
        {
            mSlowElapsed = mSlowDuration;
            mFinished = true;
        }
        // A level without a slow duration lets go at once instead of
        // dividing by 0.
        const float value = -(1.0f - SafeDivide(mSlowElapsed, mSlowDuration, 1.0f));
        Creature* creature = mCreature.Get();
        if (mModifier != nullptr)
        {
            mModifier->mValue = value;
            // Changing mValue alone is not enough; the creature has to work out its attributes
            // again.
            creature->RecalculateAttributes();
        }
        else if (creature != nullptr)
        {
            mModifier = new SpeedBonusModifier("EntangleBonusModifier", value);
            creature->AddBonusModifier(mModifier);
        }
    }
    if (mFinished)
    {
        Detach();
    }
    return !mFinished;
}
