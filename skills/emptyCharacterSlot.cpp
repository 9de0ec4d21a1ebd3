#include "skills/emptyCharacterSlot.h"

#include "creatures/creature.h"

EmptyCharacterSlotEffect::EmptyCharacterSlotEffect(WorldObject* worldObject)
    : Effect("EmptyCharacterSlot", worldObject, nullptr)
{
}

bool EmptyCharacterSlotEffect::Update(float)
{
    if (IsRunningOnClient())
    {
        mShown = !mFinished;
    }
    return !mFinished;
}

void EmptyCharacterSlot::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (mOwner == nullptr)
    {
        return;
    }
    if (!mMade)
    {
        // The creature holds the mark until its own end. The skill keeps no
        // reference: the effect counts its creature, which owns the skill,
        // so one would keep the creature alive for ever.
        mMade = true;
        EmptyCharacterSlotEffect* effect = new EmptyCharacterSlotEffect(mOwner);
        mOwner->AddEffect(effect);
        effect->Release();
    }
}
