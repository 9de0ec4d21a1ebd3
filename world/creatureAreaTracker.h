#pragma once

#include "util/array.h"

class Creature;
class World;

// Follows which creatures are inside a circle and pass a filter: those found
// inside at earlier updates, those that came in and those that went out at
// the last one. The lists hold plain pointers: a creature marked removed
// stops passing the filter and moves to mLeft at the next update, before it
// can go.
class CreatureAreaTracker
{
public:
    CreatureAreaTracker() = default;
    CreatureAreaTracker(const CreatureAreaTracker&) = delete;
    CreatureAreaTracker& operator=(const CreatureAreaTracker&) = delete;

    // Recomputes the three lists; afterwards the creatures inside are mInside
    // and mEntered.
    void Update(World* world, float radius, float x, float y, float z);
    bool Accepts(Creature* creature) const;

    Array<Creature*> mInside;
    Array<Creature*> mEntered;
    Array<Creature*> mLeft;
    // Team names compared without case; null for no test.
    const char* mRequiredTeam = nullptr;
    const char* mExcludedTeam = nullptr;
    bool mOnlyLiving = false;
    bool mOnlyDead = false;
    bool mIncludeInanimate = false;
};
