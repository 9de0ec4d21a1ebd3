#include "client/gameInput.h"

#include "creatures/creature.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace
{
// Creatures standing along the z axis of a world without terrain, and a
// ray from the camera at the origin looking down +z.
class Picking : public testing::Test
{
protected:
    void SetUp() override { gGlobalState.playerCharacter = nullptr; }
    Creature* Add(float z, float radius = 0.5f)
    {
        Creature* creature = new Creature(&mWorld);
        creature->SetPosition(Vector3(0.0f, 0.0f, z));
        creature->mAttributes[ATTRIBUTE_HEIGHT] = 2.0f;
        creature->mAttributes[ATTRIBUTE_RADIUS] = radius;
        mWorld.AddObject(creature);
        creature->Release();
        return creature;
    }
    Creature* Pick(const Vector3* limit, float x = 0.0f)
    {
        Ray ray;
        ray.mOrigin = Vector3(x, 1.0f, 0.0f);
        ray.mDirection = Vector3(0.0f, 0.0f, 1.0f);
        return PickObjectUnderRay(&mWorld, ray, limit, nullptr, ray.mOrigin, ray.mDirection);
    }
    World mWorld{World::kClient};
};
} // namespace

TEST_F(Picking, TheNearestCreatureUnderTheRayBeforeTheGroundIsPicked)
{
    Creature* far = Add(20.0f);
    Creature* nearer = Add(10.0f);
    EXPECT_EQ(Pick(nullptr), nearer) << "nearest first, whatever the list's order";
    EXPECT_EQ(Pick(nullptr, 3.0f), nullptr) << "a ray beside every creature picks none";
    const Vector3 ground(0.0f, 0.0f, 5.0f);
    EXPECT_EQ(Pick(&ground), nullptr) << "creatures behind the ground the ray hits do not count";
    const Vector3 between(0.0f, 0.0f, 15.0f);
    EXPECT_EQ(Pick(&between), nearer);
    nearer->mRemovedTime = 1.0f;
    EXPECT_EQ(Pick(nullptr), far) << "a removed creature is not picked";
}

TEST(WalkablePoint, GroundThatIsNeverWalkableGivesNoPoint)
{
    World world(World::kClient);
    Vector3 point(1, 2, 3);
    EXPECT_FALSE(FindWalkablePoint(&world, Vector3(0, 0, 0), Vector3(60, 0, 0), &point));
    EXPECT_FALSE(FindWalkablePoint(&world, Vector3(0, 0, 0), Vector3(0, 0, 0), &point)) << "a click on the creature";
    EXPECT_FLOAT_EQ(point.x, 1.0f) << "untouched";
}
