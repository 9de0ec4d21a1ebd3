#include "support/flatTerrain.h"
#include "world/world.h"

#include "creatures/creature.h"
#include "creatures/effectArea.h"
#include "creatures/team.h"
#include "creatures/walkableGrid.h"
#include "platform/graphics/triangleList.h"
#include "world/compoundObject.h"
#include "world/meshPart.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A flat square at height y over x [x0, x1] and z [z1, z0] (z0 > z1), two
// triangles, in the position-first vertex format of object meshes.
std::unique_ptr<TriangleList> Square(float x0, float x1, float z0, float z1, float y)
{
    auto list = std::make_unique<TriangleList>(2, 4, 0x152);
    const float corners[4][3] = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    for (int i = 0; i < 4; ++i)
        memcpy(list->mVertices + i * list->mVertexStride, corners[i], 12);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(list->mTriangles, indices, sizeof(indices));
    list->mNumTriangles = 2;
    list->mNumVertices = 4;
    return list;
}

// A world of 2 x 2 patches (32 x 32 units), flat at height 0 and walkable
// everywhere, with helpers to place mesh objects and creatures.
class WorldQueries : public testing::Test
{
protected:
    WorldQueries() : mWorld(World::kServer) { MakeFlatWalkableTerrain(mWorld, 2, 2); }

    // An object with one mesh part carrying the given walkable and collision
    // meshes, filed into the patches its box covers.
    CompoundObject* AddMeshObject(TriangleList* walkable, TriangleList* collision, const BoundingBox& box)
    {
        CompoundObject* object = new CompoundObject(&mWorld);
        MeshPart* part = new MeshPart(&mWorld);
        part->mOwner = object;
        part->mWalkableMesh = walkable;
        part->mCollisionMesh = collision;
        object->mParts.Add(part);
        object->mBoundingBox = box;
        object->mCastsShadow = false;
        mWorld.AddObject(object);
        object->Release();
        return object;
    }

    Creature* AddCreature(const Vector3& position, float radius = 0.35f)
    {
        Creature* creature = new Creature(&mWorld);
        creature->mAttributes[ATTRIBUTE_RADIUS] = radius;
        creature->SetPosition(position);
        mWorld.AddObject(creature);
        creature->Release();
        return creature;
    }

    void SetGrid(uint8_t value)
    {
        if (mWorld.mWalkableGrid == nullptr)
            mWorld.mWalkableGrid = new WalkableGrid(mWorld.mTerrain->sizeX, mWorld.mTerrain->sizeZ);
        mWorld.mWalkableGrid->FillAll(value);
    }

    std::vector<std::unique_ptr<TriangleList>> mMeshes;
    World mWorld;

    TriangleList* Keep(std::unique_ptr<TriangleList> list)
    {
        mMeshes.push_back(std::move(list));
        return mMeshes.back().get();
    }
};
} // namespace

TEST_F(WorldQueries, GetHeightTakesTheHigherOfTerrainAndBridge)
{
    Terrain& terrain = *mWorld.mTerrain;
    terrain.mHeights[terrain.SampleIndex(1, 1)] = 150;
    terrain.mHeights[terrain.SampleIndex(5, 5)] = 700;
    // A bridge deck at 5 over x 4..12, z -4..-12.
    AddMeshObject(Keep(Square(4, 12, -4, -12, 5.0f)), nullptr, BoundingBox(Vector3(4, 0, -12), Vector3(12, 5, -4)));
    struct Case
    {
        const char* what;
        Vector3 point;
        float height;
    } cases[] = {
        {"bare terrain", {2, 0, -2}, 1.5f},
        {"on the bridge", {6, 0, -6}, 5.0f},
        {"terrain above the bridge", {10, 0, -10}, 7.0f},
        {"off the terrain, nothing below", {-40, 0, 5}, -100000.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(mWorld.GetHeight(c.point), c.height) << c.what;

    World bare(World::kServer);
    EXPECT_EQ(bare.GetHeight(Vector3(1, 0, -1)), 0.0f);
    EXPECT_FALSE(bare.IsWalkable(Vector3(1, 0, -1)));
}

TEST_F(WorldQueries, IsWalkableAsksTheGridThenTheMeshesThenTheTerrain)
{
    Terrain& terrain = *mWorld.mTerrain;
    // Terrain walkable on the left half (x < 16) only.
    for (uint32_t z = 0; z < terrain.sizeZ; ++z)
        for (uint32_t x = 0; x < terrain.sizeX; ++x)
            terrain.mWalkable[terrain.SampleIndex(x, z)] = x < 8 ? 1 : 0;
    // A walkable deck over unwalkable terrain, and a wall (collision mesh)
    // on walkable terrain.
    AddMeshObject(Keep(Square(20, 28, -4, -12, 1.0f)), nullptr, BoundingBox(Vector3(20, 0, -12), Vector3(28, 1, -4)));
    AddMeshObject(nullptr, Keep(Square(4, 12, -4, -12, 3.0f)), BoundingBox(Vector3(4, 0, -12), Vector3(12, 3, -4)));
    const Vector3 onDeck(24, 0, -8), inWall(8, 0, -8), plainLeft(2, 0, -20), plainRight(26, 0, -20);
    struct Case
    {
        const char* what;
        int grid; // -1 no grid
        Vector3 point;
        bool walkable;
    } cases[] = {
        {"no grid: deck allows", -1, onDeck, true},
        {"no grid: wall blocks", -1, inWall, false},
        {"no grid: terrain decides", -1, plainLeft, true},
        {"no grid: terrain refuses", -1, plainRight, false},
        {"grid 0 beats the deck", 0, onDeck, false},
        {"grid 255 beats the wall", 255, inWall, true},
        {"grid 255 beats the terrain", 255, plainRight, true},
        {"grid 128 lets the wall block", 128, inWall, false},
        {"grid 128 lets the deck allow", 128, onDeck, true},
        {"grid 128 leaves the rest to the terrain", 128, plainRight, false},
        {"off the grid", 255, Vector3(40, 0, -8), false},
    };
    for (const Case& c : cases)
    {
        delete mWorld.mWalkableGrid;
        mWorld.mWalkableGrid = nullptr;
        if (c.grid >= 0)
            SetGrid(uint8_t(c.grid));
        EXPECT_EQ(mWorld.IsWalkable(c.point), c.walkable) << c.what;
    }
}

TEST_F(WorldQueries, MeshCachesFollowTheObjectAndRayHitsTheNearestTriangle)
{
    CompoundObject* bridge =
        AddMeshObject(Keep(Square(-2, 2, 2, -2, 1.0f)), nullptr, BoundingBox(Vector3(4, 0, -12), Vector3(12, 5, -4)));
    MeshPart* part = static_cast<MeshPart*>(bridge->mParts[0]);
    part->mWorldPosition = Vector3(8, 0, -8);
    Vector3 hit;
    ASSERT_TRUE(MeshWalkableTest(part, Vector3(9, 0, -9), &hit));
    EXPECT_FLOAT_EQ(hit.y, 1.0f);
    EXPECT_FALSE(MeshWalkableTest(part, Vector3(1, 0, -1), &hit));
    // Moving the part rebuilds its world-space triangles.
    part->mWorldPosition = Vector3(2, 4, -2);
    EXPECT_TRUE(MeshWalkableTest(part, Vector3(1, 0, -1), &hit));
    EXPECT_FLOAT_EQ(hit.y, 5.0f);
    EXPECT_FALSE(MeshWalkableTest(part, Vector3(9, 0, -9), &hit));

    // Two stacked squares: the ray from above meets the upper one first.
    auto stack = std::make_unique<TriangleList>(4, 8, 0x152);
    auto lower = Square(-1, 1, 1, -1, 0.0f);
    auto upper = Square(-1, 1, 1, -1, 2.0f);
    memcpy(stack->mVertices, lower->mVertices, 4 * stack->mVertexStride);
    memcpy(stack->mVertices + 4 * stack->mVertexStride, upper->mVertices, 4 * stack->mVertexStride);
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    memcpy(stack->mTriangles, indices, sizeof(indices));
    stack->mNumTriangles = 4;
    stack->mNumVertices = 8;
    Matrix placed;
    MatrixTranslation(&placed, 10, 0, -10);
    Ray ray;
    ray.mOrigin = Vector3(10.2f, 50, -10.3f);
    ray.mDirection = Vector3(0, -1, 0);
    MeshHit record;
    RayMeshIntersect(ray, stack.get(), placed, &record);
    EXPECT_TRUE(record.mHit);
    EXPECT_EQ(record.mKind, 3);
    EXPECT_GE(record.mTriangle, 2);
    EXPECT_NEAR(record.mPoint.x, 10.2f, 1e-4f);
    EXPECT_NEAR(record.mPoint.y, 2.0f, 1e-4f);
    ray.mOrigin = Vector3(30, 50, -10);
    RayMeshIntersect(ray, stack.get(), placed, &record);
    EXPECT_FALSE(record.mHit);
}

TEST_F(WorldQueries, MoveCreatureWalksSnapsSideStepsAndBlocks)
{
    AddMeshObject(Keep(Square(4, 12, -4, -12, 5.0f)), nullptr, BoundingBox(Vector3(4, 0, -12), Vector3(12, 5, -4)));
    Creature* walker = AddCreature(Vector3(20, 0, -20));
    walker->mInactivityTime = 5.0f;

    // Already there: nothing happens at all.
    EXPECT_EQ(mWorld.MoveCreature(walker, walker->mPosition, 0.1f), World::kUnchanged);
    EXPECT_EQ(walker->mInactivityTime, 5.0f);

    // A plain step, and a step onto the bridge deck snaps up to it.
    EXPECT_EQ(mWorld.MoveCreature(walker, Vector3(20, 3, -21), 0.1f), World::kMoved);
    EXPECT_EQ(walker->mPosition, Vector3(20, 0, -21));
    EXPECT_EQ(walker->mInactivityTime, 0.0f);
    walker->SetPosition(Vector3(8, 0, -3));
    EXPECT_EQ(mWorld.MoveCreature(walker, Vector3(8, 0, -5), 0.1f), World::kMoved);
    EXPECT_EQ(walker->mPosition, Vector3(8, 5, -5));

    // Only the point 90 degrees to the side is walkable: nine candidates
    // fail, the tenth is taken. The step is long enough for every candidate
    // to fall on a sample of its own.
    SetGrid(0);
    walker->SetPosition(Vector3(21, 0, -21));
    mWorld.mWalkableGrid->SetWalkability(6, 10, 255); // world (13, -21)
    EXPECT_EQ(mWorld.MoveCreature(walker, Vector3(21, 0, -29), 0.1f), World::kMoved);
    EXPECT_NEAR(walker->mPosition.x, 13.0f, 1e-4f);
    EXPECT_NEAR(walker->mPosition.z, -21.0f, 1e-4f);

    // Nothing walkable: blocked, the creature stays.
    mWorld.mWalkableGrid->FillAll(0);
    const Vector3 before = walker->mPosition;
    EXPECT_EQ(mWorld.MoveCreature(walker, Vector3(21, 0, -29), 0.1f), World::kBlocked);
    EXPECT_EQ(walker->mPosition, before);

    // Without terrain collision the walk goes anywhere.
    walker->mNoTerrainCollision = true;
    EXPECT_EQ(mWorld.MoveCreature(walker, Vector3(19, 0, -23), 0.1f), World::kMoved);
    EXPECT_EQ(walker->mPosition, Vector3(19, 0, -23));
}

TEST_F(WorldQueries, MoveCreaturePushesAsideAroundOtherCreatures)
{
    // Facing +z (the identity transform), another creature 0.5 ahead: the
    // target is pushed back by the overlap 0.2 and sideways by 0.2.
    Creature* mover = AddCreature(Vector3(10, 0, -10));
    Creature* other = AddCreature(Vector3(10, 0, -9.5f));
    mover->mDestination = Vector3(10, 0, -20);
    EXPECT_EQ(mWorld.MoveCreature(mover, Vector3(10, 0, -9.9f), 0.1f), World::kMoved);
    EXPECT_NEAR(mover->mPosition.x, 10.2f, 1e-5f);
    EXPECT_NEAR(mover->mPosition.z, -10.1f, 1e-5f);

    // Destination and target both within the other's reach: the way is taken.
    mover->SetPosition(Vector3(10, 0, -10));
    mover->mDestination = Vector3(10, 0, -9.6f);
    EXPECT_EQ(mWorld.MoveCreature(mover, Vector3(10, 0, -9.8f), 0.1f), World::kUnchanged);
    EXPECT_EQ(mover->mPosition, Vector3(10, 0, -10));

    // Dead creatures, creatures without collision, and the mover's own
    // flag all leave the way free.
    struct Case
    {
        CreatureState state;
        bool otherIgnores;
        bool moverIgnores;
    } cases[] = {{STATE_DEAD, false, false}, {STATE_ALIVE, true, false}, {STATE_ALIVE, false, true}};
    for (const Case& c : cases)
    {
        mover->SetPosition(Vector3(10, 0, -10));
        other->mState = c.state;
        other->mNoCreatureCollision = c.otherIgnores;
        mover->mNoCreatureCollision = c.moverIgnores;
        EXPECT_EQ(mWorld.MoveCreature(mover, Vector3(10, 0, -9.8f), 0.1f), World::kMoved);
        EXPECT_EQ(mover->mPosition, Vector3(10, 0, -9.8f));
    }

    // Two creatures on the very same spot: no direction to push, no NaN.
    other->mState = STATE_ALIVE;
    other->mNoCreatureCollision = false;
    mover->mNoCreatureCollision = false;
    mover->mDestination = Vector3(0, 0, 0);
    mover->SetPosition(other->mPosition);
    EXPECT_EQ(mWorld.MoveCreature(mover, Vector3(10.1f, 0, -9.5f), 0.1f), World::kMoved);
    EXPECT_FALSE(std::isnan(mover->mPosition.x));
}

TEST_F(WorldQueries, CreaturesInRangeOnTheGroundPlane)
{
    Team* light = mWorld.GetTeam("Light");
    Creature* near = AddCreature(Vector3(5, 40, -5), 0.5f); // far above: height is ignored
    Creature* edge = AddCreature(Vector3(7.5f, 0, -5), 0.5f);
    Creature* dead = AddCreature(Vector3(4, 0, -4), 0.5f);
    near->SetTeam(light);
    dead->SetState(STATE_DEAD);
    const Sphere sphere(Vector3(5, 0, -5), 2.0f);
    Array<Creature*>& all = mWorld.GetCreaturesInRange(sphere, nullptr);
    ASSERT_EQ(all.Size(), 2u); // the edge creature is exactly 2.5 away: not inside
    EXPECT_EQ(all[0], near);
    EXPECT_EQ(all[1], dead);
    EXPECT_FALSE(all.Contains(edge));
    // The same list answers the next call.
    Array<Creature*>& team = mWorld.GetCreaturesInRange(sphere, "light");
    EXPECT_EQ(&team, &all);
    ASSERT_EQ(all.Size(), 1u);
    EXPECT_EQ(all[0], near);
}

TEST_F(WorldQueries, ObjectsAreFiledIntoThePatchesTheirBoxesAndShadowsCover)
{
    Terrain& terrain = *mWorld.mTerrain;
    // A box that ends exactly at x = 16 belongs to column 0 only.
    CompoundObject* small = AddMeshObject(nullptr, nullptr, BoundingBox(Vector3(2, 0, -6), Vector3(16, 3, -2)));
    ASSERT_EQ(small->mPatches.Size(), 1u);
    EXPECT_EQ(small->mPatches[0], terrain.GetPatch(0, 0));
    EXPECT_TRUE(terrain.GetPatch(0, 0)->mObjects.Contains(small));
    // The patch box grows to hold it.
    EXPECT_FLOAT_EQ(terrain.GetPatch(0, 0)->mBox.max.y, 3.0f);

    // Moved across a border it leaves the old patch and lands in two.
    small->mBoundingBox = BoundingBox(Vector3(14, 0, -20), Vector3(18, 1, -17));
    mWorld.UpdateObjectPatches(small);
    EXPECT_FALSE(terrain.GetPatch(0, 0)->mObjects.Contains(small));
    ASSERT_EQ(small->mPatches.Size(), 2u);
    EXPECT_EQ(small->mPatches[0], terrain.GetPatch(0, 1));
    EXPECT_EQ(small->mPatches[1], terrain.GetPatch(1, 1));
    EXPECT_FLOAT_EQ(terrain.GetPatch(0, 0)->mBox.max.y, 0.0f);

    // A tall shadow caster near the row border: the light from +z throws its
    // shadow into the next row, down to where the ray meets the ground.
    mWorld.mLightDirection = Vector3(0, -0.8f, -0.6f);
    CompoundObject* tower = AddMeshObject(nullptr, nullptr, BoundingBox(Vector3(4, 0, -15), Vector3(6, 20, -13)));
    tower->mCastsShadow = true;
    mWorld.UpdateObjectPatches(tower);
    EXPECT_NEAR(tower->mShadowBox.min.z, -30.0f, 1e-3f);
    EXPECT_NEAR(tower->mShadowBox.min.y, 0.0f, 1e-3f);
    ASSERT_EQ(tower->mShadowPatches.Size(), 2u);
    EXPECT_EQ(tower->mShadowPatches[1], terrain.GetPatch(0, 1));
    EXPECT_TRUE(terrain.GetPatch(0, 1)->mShadowCasters.Contains(tower));

    // Leaving the world takes it out of every patch.
    mWorld.RemoveObject(tower);
    EXPECT_FALSE(terrain.GetPatch(0, 0)->mObjects.Contains(tower));
    EXPECT_FALSE(terrain.GetPatch(0, 1)->mShadowCasters.Contains(tower));
}

TEST_F(WorldQueries, RayCastFindsTheGroundOrANearerMesh)
{
    // A wall (collision mesh, a vertical square facing z) at z = -10 between
    // x 4 and 12, and a deck at height 3 further on.
    auto wall = std::make_unique<TriangleList>(2, 4, 0x152);
    const float corners[4][3] = {{4, 0, -10}, {12, 0, -10}, {12, 8, -10}, {4, 8, -10}};
    for (int i = 0; i < 4; ++i)
        memcpy(wall->mVertices + i * wall->mVertexStride, corners[i], 12);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(wall->mTriangles, indices, sizeof(indices));
    wall->mNumTriangles = 2;
    wall->mNumVertices = 4;
    AddMeshObject(nullptr, Keep(std::move(wall)), BoundingBox(Vector3(4, 0, -10.5f), Vector3(12, 8, -9.5f)));

    // Straight down onto bare ground: the terrain point.
    Vector3 hit(50000, 0, 50000);
    ASSERT_TRUE(mWorld.RayCast(Vector3(20, 10, -20), Vector3(20, -10, -20), &hit));
    EXPECT_NEAR(hit.x, 20.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.z, -20.0f, 1e-3f);

    // Level through the wall before the ground: the wall point.
    hit = Vector3(50000, 0, 50000);
    ASSERT_TRUE(mWorld.RayCast(Vector3(8, 2, -2), Vector3(8, 2, -20), &hit));
    EXPECT_NEAR(hit.z, -10.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 2.0f, 1e-3f);

    // Nothing on the way, high above the ground and beside the wall.
    hit = Vector3(50000, 0, 50000);
    EXPECT_FALSE(mWorld.RayCast(Vector3(20, 5, -2), Vector3(20, 5, -20), &hit));
    EXPECT_EQ(hit, Vector3(50000, 0, 50000));

    World bare(World::kServer);
    EXPECT_FALSE(bare.RayCast(Vector3(1, 5, -1), Vector3(1, -5, -1), &hit));
}

TEST_F(WorldQueries, EffectAreasInRangeUseTheProductOfTheRadii)
{
    auto addArea = [&](float x, float radius, float value, const char* team)
    {
        EffectArea* area = new EffectArea(&mWorld, "test", x, 2.0f, -10.0f, radius, value, team, nullptr, nullptr, 0);
        mWorld.AddObject(area);
        area->Release();
        return area;
    };
    // Sphere of radius 2 at (10, 2, -10): an area of radius 3 reaches 6.
    EffectArea* reaching = addArea(15.9f, 3.0f, 5.0f, "Light");
    EffectArea* justOut = addArea(16.0f, 3.0f, 5.0f, nullptr);       // exactly 6 away: not inside
    EffectArea* sumWouldReach = addArea(13.0f, 0.5f, 5.0f, nullptr); // 3 away, 0.5 + 2 short, 0.5 x 2 shorter
    EffectArea* weak = addArea(10.0f, 3.0f, 1.0f, nullptr);
    EffectArea* untagged = addArea(11.0f, 3.0f, 5.0f, nullptr);
    const Sphere sphere(Vector3(10, 2, -10), 2.0f);

    Array<EffectArea*>& all = mWorld.GetEffectsInRange(sphere, 0.0f, nullptr);
    ASSERT_EQ(all.Size(), 3u);
    EXPECT_EQ(all[0], reaching);
    EXPECT_EQ(all[1], weak);
    EXPECT_EQ(all[2], untagged);
    EXPECT_FALSE(all.Contains(justOut));
    EXPECT_FALSE(all.Contains(sumWouldReach));

    // The minimum value drops the weak one; a team keeps its own areas and
    // those without one, and compares with case.
    Array<EffectArea*>& light = mWorld.GetEffectsInRange(sphere, 2.0f, "Light");
    EXPECT_EQ(&light, &all);
    ASSERT_EQ(light.Size(), 2u);
    EXPECT_EQ(light[0], reaching);
    EXPECT_EQ(light[1], untagged);
    Array<EffectArea*>& lower = mWorld.GetEffectsInRange(sphere, 2.0f, "light");
    ASSERT_EQ(lower.Size(), 1u);
    EXPECT_EQ(lower[0], untagged);
}
