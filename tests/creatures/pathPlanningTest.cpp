#include "creatures/pathPlanning.h"
#include "support/flatTerrain.h"

#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/effectsTestSupport.h"
#include "creatures/walkableGrid.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace
{
// A flat server level of 2 x 2 patches, walkable everywhere, with a wall of
// blocked grid cells down column 8 (x = 16) that the tests open or close.
class PathPlanning : public testing::Test
{
protected:
    PathPlanning() : mWorld(World::kServer)
    {
        MakeFlatWalkableTerrain(mWorld, 2, 2);
        Terrain& terrain = *mWorld.mTerrain;
        mWorld.mWalkableGrid = new WalkableGrid(terrain.sizeX, terrain.sizeZ);
        mWorld.mWalkableGrid->FillAll(255);

        mWalker = new Creature(&mWorld);
        mWalker->SetPosition(Vector3(5, 0, -10));
        mWorld.AddObject(mWalker);
        mWalker->Release();
    }

    void BuildWall(int gapRow)
    {
        for (uint32_t row = 0; row < mWorld.mTerrain->sizeZ; ++row)
            mWorld.mWalkableGrid->SetWalkability(8, row, int(row) == gapRow ? 255 : 0);
    }

    World mWorld;
    Creature* mWalker;
};
} // namespace

TEST_F(PathPlanning, StraightWayNeedsNoWaypoints)
{
    mWalker->mWaypoints.Add(Vector3(1, 0, -1));
    const Vector3 target(27, 0, -10);
    ASSERT_TRUE(Creature::PlanPath(mWalker, target));
    EXPECT_EQ(mWalker->mWaypoints.Size(), 0u);
    EXPECT_EQ(mWalker->mDestination, target);
}

TEST_F(PathPlanning, WayThroughAGapEndsAtTheTargetAndEveryLegIsWalkable)
{
    BuildWall(13); // the gap lies at z = -26, well away from the straight line at z = -10
    const Vector3 target(27, 0, -10);
    ASSERT_FALSE(IsStraightWalkable(&mWorld, mWalker->GetPosition(), target));
    ASSERT_TRUE(Creature::PlanPath(mWalker, target));

    const Array<Vector3>& waypoints = mWalker->mWaypoints;
    ASSERT_GE(waypoints.Size(), 2u);
    EXPECT_EQ(waypoints[waypoints.Size() - 1], target);
    // The legs that remain walk straight: the wall is passed through the gap.
    for (unsigned i = 1; i < waypoints.Size(); ++i)
        EXPECT_TRUE(IsStraightWalkable(&mWorld, waypoints[i - 1], waypoints[i])) << "leg " << i;
    // Thinning left no waypoint that could be skipped.
    for (unsigned i = 0; i + 2 < waypoints.Size(); ++i)
        EXPECT_FALSE(IsStraightWalkable(&mWorld, waypoints[i], waypoints[i + 2])) << "waypoint " << i + 1;
}

TEST_F(PathPlanning, UnreachableTargetKeepsTheCurrentPlan)
{
    BuildWall(-1);
    const Vector3 earlier(3, 0, -3);
    mWalker->mWaypoints.Add(earlier);
    mWalker->mDestination = earlier;
    EXPECT_FALSE(Creature::PlanPath(mWalker, Vector3(27, 0, -10)));
    ASSERT_EQ(mWalker->mWaypoints.Size(), 1u);
    EXPECT_EQ(mWalker->mWaypoints[0], earlier);
    EXPECT_EQ(mWalker->mDestination, earlier);
    // A target off the level is refused by the grid the same way, however
    // far off it lies.
    for (const Vector3& far : {Vector3(-500, 0, 400), Vector3(3.0e38f, 0, -3.0e38f), Vector3(-1.0e20f, 0, 1.0e20f)})
    {
        EXPECT_FALSE(Creature::PlanPath(mWalker, far)) << far.x;
        EXPECT_EQ(mWalker->mWaypoints.Size(), 1u);
    }
}

TEST(StraightWalking, StepsOfOneUnitAndTheShortLastStretchUntested)
{
    World world(World::kServer);
    MakeFlatWalkableTerrain(world, 2, 2);
    world.mWalkableGrid = new WalkableGrid(world.mTerrain->sizeX, world.mTerrain->sizeZ);
    world.mWalkableGrid->FillAll(255);
    world.mWalkableGrid->SetWalkability(5, 5, 0); // the cell of (10..12, -10..-12)

    struct Case
    {
        Vector3 from, to;
        bool walkable;
        const char* what;
    } cases[] = {
        {{4, 0, -11}, {20, 0, -11}, false, "crosses the blocked cell"},
        {{4, 0, -15}, {20, 0, -15}, true, "passes beside it"},
        {{10.5f, 0, -11}, {11.2f, 0, -11}, true, "under one unit: nothing tested"},
        {{8.5f, 0, -11}, {10.0f, 0, -11}, true, "the blocked cell only in the last stretch"},
        {{4, 0, -11}, {4, 0, -11}, true, "no distance"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStraightWalkable(&world, c.from, c.to), c.walkable) << c.what;
}

namespace
{
// Walks its creature along the waypoints, as the bots and the order
// controller do.
class WaypointWalker : public CreatureController
{
public:
    using CreatureController::CreatureController;
    void Update(float dt) override { MoveAlongWaypoints(mCreature, dt); }
};
} // namespace

// A plan whose search does not fit in a tick's budget: the creature stands
// and waits through the ticks the search takes, then gets the very waypoints
// an unhurried plan gives and walks them.
TEST_F(ServerWorldTest, AWalkerWaitsForASearchSpreadOverTicks)
{
    FillGrid(255);
    WalkableGrid& grid = *mWorld.mWalkableGrid;
    for (uint32_t row = 0; row + 1 < grid.GetHeight(); ++row)
        grid.SetWalkability(8, row, 0); // a wall down x = 16 with its gap at the far end
    for (uint32_t row = 2; row < 12; ++row)
        grid.SetWalkability(5, row, 128);
    const Vector3 start(5, 0, -10), target(27, 0, -10);

    // A step on the straight way before the walker asks keeps it in the
    // start's cell, so its plan is this one's.
    Creature* reference = AddCreature(start);
    ASSERT_TRUE(Creature::PlanPath(reference, target));
    const Array<Vector3> expected = reference->mWaypoints;
    ASSERT_GE(expected.Size(), 2u);
    mWorld.RemoveObject(reference);

    Creature* walker = AddCreature(start);
    walker->mAttributes[ATTRIBUTE_MOVEMENT_SPEED] = 4.0f;
    walker->mAttributes[ATTRIBUTE_ROTATION_SPEED] = 100.0f;
    walker->mController = new WaypointWalker(walker);
    grid.SetWorkPerTick(2);
    walker->SetDestination(target, true);
    // The tick that asks may have stepped before the plan was asked for;
    // from then on the walker stands.
    Tick(0.1f);
    ASSERT_TRUE(walker->IsWaitingForPath());
    const Vector3 waitingAt = walker->mPosition;
    int ticks = 1;
    do
    {
        Tick(0.1f);
        ++ticks;
        if (walker->IsWaitingForPath())
        {
            EXPECT_TRUE(walker->mWaypoints.IsEmpty());
            EXPECT_TRUE(walker->mPosition.x == waitingAt.x && walker->mPosition.z == waitingAt.z) << "tick " << ticks;
        }
    } while (walker->IsWaitingForPath() && ticks < 1000);
    ASSERT_FALSE(walker->IsWaitingForPath());
    EXPECT_GT(ticks, 3);
    ASSERT_EQ(walker->mWaypoints.Size(), expected.Size());
    for (unsigned i = 0; i < expected.Size(); ++i)
        EXPECT_EQ(walker->mWaypoints[i], expected[i]) << "waypoint " << i;

    // A new destination that needs no search withdraws a waiting one.
    walker->SetPosition(start);
    walker->SetDestination(Vector3(27, 0, -20), true);
    Tick(0.1f);
    ASSERT_TRUE(walker->IsWaitingForPath());
    walker->SetDestination(Vector3(3, 0, -12), true);
    Tick(0.1f);
    EXPECT_FALSE(walker->IsWaitingForPath());
    EXPECT_EQ(grid.GetWaitingRequests(), 0u);
}
