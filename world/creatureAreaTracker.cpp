/*
 * Keeps three lists of creatures in step with a range query on the world. Each Update turns the
 * previous arrivals into insiders, then compares the creatures found with that list, using Accepts
 * for both arrivals and departures. A creature therefore leaves by failing the filter as well as
 * by walking out.
 */
#include "world/creatureAreaTracker.h"

#include "creatures/creature.h"
#include "creatures/team.h"
#include "util/string.h"
#include "world/world.h"

namespace
{
bool TeamNamed(const Creature* creature, const char* name)
{
    return creature->mTeam != nullptr && String::TextEqualsNoCase(creature->mTeam->GetName(), name);
}
} // namespace

bool CreatureAreaTracker::Accepts(Creature* creature) const
{
    if (creature->mRemovedTime != -1.0f)
    {
        return false;
    }
    if (creature->mInanimate && !mIncludeInanimate)
    {
        return false;
    }
    const bool dead = creature->mState == STATE_DEAD;
    if (mOnlyDead && !dead)
    {
        return false;
    }
    if (mOnlyLiving && dead)
    {
        return false;
    }
    // A creature without a team matches no name, so it fails a required team but passes an
    // excluded one.
    if (mRequiredTeam != nullptr && !TeamNamed(creature, mRequiredTeam))
    {
        return false;
    }
    if (mExcludedTeam != nullptr && TeamNamed(creature, mExcludedTeam))
    {
        return false;
    }
    return true;
}

void CreatureAreaTracker::Update(World* world, float radius, float x, float y, float z)
{
    for (Creature* creature : mEntered)
    {
        mInside.Add(creature);
    }
    mEntered.Clear();
    mLeft.Clear();
    // Without a world everyone inside, last update's arrivals included, is reported as having
    // left.
    if (world == nullptr)
    {
        for (Creature* creature : mInside)
        {
            mLeft.Add(creature);
        }
        mInside.Clear();
        return;
    }
    Array<Creature*>& found = world->GetCreaturesInRange(Sphere(Vector3(x, y, z), radius), nullptr);
    for (Creature* creature : found)
    {
        if (Accepts(creature) && !mInside.Contains(creature))
        {
            mEntered.Add(creature);
        }
    }
    // The index stays put after a removal, because another creature then occupies that slot.
    for (unsigned i = 0; i < mInside.Size();)
    {
        Creature* creature = mInside[i];
        if (found.Contains(creature) && Accepts(creature))
        {
            ++i;
            continue;
        }
        mLeft.Add(creature);
        mInside.RemoveAt(i);
    }
}
