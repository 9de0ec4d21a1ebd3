#include "creatures/pathPlanning.h"
#include "support/flatTerrain.h"

#include "creatures/creature.h"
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
