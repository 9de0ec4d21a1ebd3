#include "creatures/pathPlanning.h"

#include "creatures/creature.h"
#include "creatures/walkableGrid.h"
#include "util/timer.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cmath>

bool IsStraightWalkable(World* world, Vector3 from, Vector3 to)
{
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (!(distance >= 1.0f))
        return true; // also a NaN distance: nothing to step through
    // A distance from outside input could be huge, even beyond a float: no
    // level is that large, and off the level every point is blocked.
    constexpr float kLongestWalk = 1.0e6f;
    if (!(distance <= kLongestWalk))
        return false;
    const Vector3 direction(dx / distance, 0.0f, dz / distance);
    const unsigned steps = static_cast<unsigned>(distance);
    for (unsigned k = 1; k <= steps; ++k)
    {
        const Vector3 point(from.x + direction.x * float(k), from.y, from.z + direction.z * float(k));
        if (!world->IsWalkable(point))
            return false;
    }
    return true;
}

void DropPathRequest(Creature* creature)
{
    WalkableGrid* grid = creature->mWorld != nullptr ? creature->mWorld->mWalkableGrid : nullptr;
    if (grid != nullptr)
        grid->DropRequest(creature->mPathTicket);
    creature->mPathTicket = 0;
}

bool Creature::PlanPath(Creature* creature, const Vector3& target, bool coarse)
{
    World* world = creature->mWorld;
    const uint64_t start = Timer::ReadCounter();
    if (coarse && IsStraightWalkable(world, creature->mPosition, target))
    {
        DropPathRequest(creature);
        world->mProfileCounters[0] += uint32_t(Timer::ReadCounter() - start);
        creature->mWaypoints.Clear();
        creature->mDestination = target;
        return true;
    }

    bool found = false;
    // Without a grid there is nothing to wait for.
    if (world->mWalkableGrid == nullptr)
        creature->mPathTicket = 0;
    uint32_t startColumn = 0, startRow = 0, goalColumn = 0, goalRow = 0;
    if (world->mTerrain != nullptr && world->mWalkableGrid != nullptr)
    {
        // Off the grid both samples are still written (clamped or not); the
        // grid refuses cells outside itself.
        world->mTerrain->WorldToSample(creature->mPosition, &startColumn, &startRow);
        world->mTerrain->WorldToSample(target, &goalColumn, &goalRow);
        PathResult result;
        const WalkableGrid::Progress progress = world->mWalkableGrid->RequestPath(
            result, creature->mPathTicket, startColumn, startRow, goalColumn, goalRow, world->mFrameCounter);
        if (progress == WalkableGrid::kRunning)
        {
            // The creature waits rather than walk a way it no longer wants.
            creature->mWaypoints.Clear();
            creature->mPathCoarse = coarse;
            world->mProfileCounters[0] += uint32_t(Timer::ReadCounter() - start);
            return false;
        }
        found = progress == WalkableGrid::kFound;
        if (found)
        {
            Array<Vector3>& waypoints = creature->mWaypoints;
            waypoints.Clear();
            for (unsigned i = 0; i < result.mCells.Size(); ++i)
            {
                const PathCell& cell = result.mCells[i];
                waypoints.Add(Vector3(2.0f * float(cell.mColumn) + 1.0f, 0.0f, -2.0f * float(cell.mRow) - 1.0f));
            }
            if (waypoints.Size() == 0)
                waypoints.Add(target);
            else
                waypoints[waypoints.Size() - 1] = target;

            // Thin out the cell centres where walking straight allows.
            unsigned a = 0;
            while (coarse && a + 2 < waypoints.Size())
            {
                if (IsStraightWalkable(world, waypoints[a], waypoints[a + 2]))
                    waypoints.RemoveAt(a + 1);
                else
                    ++a;
            }
        }
    }
    world->mProfileCounters[0] += uint32_t(Timer::ReadCounter() - start);
    return found;
}
