/*
 * Holds one modifier, made on the first SetLevel call, and feeds it the current level's return
 * values; it is attached to the owner while the level is not 0 and detached at 0.
 */
#include "skills/thorns.h"

#include "creatures/creature.h"
#include "skills/thornsActionModifier.h"

Thorns::~Thorns()
{
    if (mModifier != nullptr)
    {
        mModifier->Release();
    }
}

std::span<const LevelKey<Thorns::Level>> Thorns::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"fixedDamageReturned", &Level::fixedDamageReturned},
        {"percentDamageReturned", &Level::percentDamageReturned},
    };
    return kKeys;
}

void Thorns::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (mModifier == nullptr)
    {
        mModifier = new ThornsActionModifier("ThornsActionModifier", nullptr);
    }
    if (mOwner == nullptr)
    {
        return;
    }
    if (mLevel == 0)
    {
        mOwner->RemoveActionModifier(mModifier);
        return;
    }
    if (!mOwner->HasActionModifier(mModifier))
    {
        mOwner->AddActionModifier(mModifier);
    }
    // Levels count from 1, so level 3 reads mLevels[2]; level 0 has already returned above.
    mModifier->mFixedReturned = mLevels[mLevel - 1].fixedDamageReturned;
    mModifier->mPercentReturned = mLevels[mLevel - 1].percentDamageReturned;
}
