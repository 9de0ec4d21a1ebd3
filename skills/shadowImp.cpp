/*
 * Gives the owner its shadowy look through an effect and keeps the level's blinding values in a
 * modifier. SetLevel makes both once there is an owner. After that the effect runs by itself,
 * starting and stopping its scripts from Update, while the modifier is dropped when the level
 * falls to zero.
 */
#include "skills/shadowImp.h"

#include "creatures/creature.h"

ShadowImpActionModifier::ShadowImpActionModifier() : ActionModifier("ShadowImpActionModifier") {}

void ShadowImpActionModifier::OnAction(Creature*, int, Action*, void*) {}

ShadowImpEffect::ShadowImpEffect(WorldObject* worldObject) : Effect("ShadowImp", worldObject, nullptr) {}

bool ShadowImpEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (!mFinished && !mPlaying && creature->mInWorld)
    {
        creature->PlayAnimationScriptByName("ShadowImp", 1.0f);
        mPlaying = true;
    }
    // A countdown of -1 means that none is running; without the first test it would count as below
    // 1 and end the look at once. A countdown of 0.5 ends it, one of 5 does not.
    const bool lifeEnding = creature->mRemovalCountdown != -1.0f && creature->mRemovalCountdown < 1.0f;
    if (!mFinished && (lifeEnding || !creature->IsAlive()))
    {
        creature->PlayAnimationScriptByName("ShadowImpEndOfLife", 1.0f);
        // Lets the end-of-life script start once, and leads into the block below, which stops the
        // lasting script in the same update.
        mFinished = true;
    }
    if (mFinished && mPlaying)
    {
        creature->StopAnimationScript("ShadowImp");
        mPlaying = false;
    }
    return !mFinished;
}

ShadowImp::~ShadowImp()
{
    if (mModifier != nullptr)
    {
        mModifier->Release();
    }
}

std::span<const LevelKey<ShadowImp::Level>> ShadowImp::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentBlindChance", &Level::percentBlindChance},
        {"blindDuration", &Level::blindDuration},
    };
    return kKeys;
}

void ShadowImp::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (mOwner == nullptr)
    {
        return;
    }
    if (mModifier == nullptr)
    {
        mModifier = new ShadowImpActionModifier();
        // The creature keeps the look; the skill does not hold it. A level
        // taken away and given back finds the look still there and does not
        // add a second one.
        if (mOwner->GetEffect("ShadowImp", nullptr) == nullptr)
        {
            ShadowImpEffect* effect = new ShadowImpEffect(mOwner);
            mOwner->AddEffect(effect);
            effect->Release();
        }
    }
    // At level 0 there is no entry to read, as the index would be -1, so the modifier is released
    // again, even one made just above.
    if (mLevel > 0)
    {
        mModifier->mPercentBlindChance = mLevels[mLevel - 1].percentBlindChance;
        mModifier->mBlindDuration = mLevels[mLevel - 1].blindDuration;
        return;
    }
    mModifier->Release();
    mModifier = nullptr;
}
