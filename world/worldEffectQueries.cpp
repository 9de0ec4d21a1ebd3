/*
 * Finds the effect areas that reach a sphere by testing each registered one, and returns them in a
 * list the world owns.
 */
#include "world/world.h"

#include "creatures/effectArea.h"

#include <cstring>

Array<EffectArea*>& World::GetEffectsInRange(const Sphere& sphere, float minimumValue, const char* teamName)
{
    mEffectAreaResults.Clear();
    for (WorldObject* object : mEffectAreas)
    {
        EffectArea* area = static_cast<EffectArea*>(object);
        // The reach is the product of the two radii, not their sum.
        const float reach = area->mRadius * sphere.radius;
        const float dx = area->mCentre.x - sphere.centre.x;
        const float dy = area->mCentre.y - sphere.centre.y;
        const float dz = area->mCentre.z - sphere.centre.z;
        // Squares are compared to spare the root: radii 2 and 3 reach 6, so an area 5 away passes
        // (36 > 25) and one exactly 6 away does not.
        if (!(reach * reach > dx * dx + dy * dy + dz * dz))
        {
            continue;
        }
        // A missing name on either side matches any team.
        if (teamName != nullptr && area->mTeamName != nullptr && strcmp(teamName, area->mTeamName) != 0)
        {
            continue;
        }
        if (area->mValue < minimumValue)
        {
            continue;
        }
        mEffectAreaResults.Add(area);
    }
    return mEffectAreaResults;
}
