#include "world/shippedContent.h"

#include "app/settings.h"
#include "creatures/attack.h"
#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "creatures/team.h"
#include "util/mathHelpers.h"
#include "util/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The shipped game folder seen from a scratch folder that is the current
// directory, with a null device: the levels load as a hosting server loads
// them.
class BridgeCrossing : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::current_path(LinkShippedGameFolder(mPrevious / ("bridges_" + name)));
        GetStorage()->SetRoot("");
        mWindow = CreateProgramWindow("bridges", 0, 0, 32, 32, true);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        gApplication.mDevice = mDevice.get();
    }
    void TearDown() override
    {
        ClearRiggingCache();
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        std::filesystem::current_path(mPrevious);
    }

    // A bare-handed bot with the real swing, standing on the ground.
    static Creature* AddBot(World& world, Team* team, Vector3 position, const char* fileName)
    {
        Creature* creature = new Creature(&world);
        creature->mBaseAttributes[ATTRIBUTE_HEALTH] = 100.0f;
        creature->mBaseAttributes[ATTRIBUTE_RADIUS] = 0.5f;
        creature->mBaseAttributes[ATTRIBUTE_HEIGHT] = 2.0f;
        creature->mBaseAttributes[ATTRIBUTE_ATTACK_RATING] = 100.0f;
        creature->mBaseAttributes[ATTRIBUTE_DEFENCE_RATING] = 100.0f;
        creature->mBaseAttributes[ATTRIBUTE_UNARMED_DAMAGE] = 5.0f;
        creature->mFileName = StringDuplicate(fileName);
        world.AddObject(creature);
        creature->Release();
        creature->RecalculateAttributes();
        creature->mHealth.current = creature->mHealth.maximum;
        creature->SetTeam(team);
        position.y = world.GetHeight(position);
        creature->SetPosition(position);
        creature->mDestination = position;
        Attack* attack = new Attack();
        attack->mExecutor = creature;
        creature->mOwnActions.Add(attack);
        creature->mController = CreateController("Experimental", creature);
        return creature;
    }

    // The nearest walkable point to the given one along the bridge's axis,
    // searched outwards from it.
    static Vector3 GroundNear(World& world, Vector3 point, float outwards)
    {
        for (int step = 0; step < 20; ++step)
        {
            const Vector3 candidate = point + Vector3(outwards * float(step), 0.0f, 0.0f);
            if (world.IsWalkable(candidate))
            {
                return candidate;
            }
        }
        ADD_FAILURE() << "no ground near " << point.x << ", " << point.z;
        return point;
    }

    std::filesystem::path mPrevious;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};
} // namespace

// A bot on one bank goes after an enemy that waits on the far bank, off to
// the side of the bridge so that the straight line crosses the water and the
// railings: it must find the deck, walk it and arrive.
TEST_F(BridgeCrossing, ABotReachesItsEnemyAcrossEveryBridgeOfTheShippedLevels)
{
    for (const char* level : {"vale", "crossing"})
    {
        World world(World::kServer);
        ASSERT_TRUE(world.Load(level, nullptr)) << level;
        std::vector<Vector3> bridges;
        for (WorldObject* object : world.mObjects)
        {
            CompoundObject* compound = static_cast<CompoundObject*>(object);
            if (String::TextEqualsNoCase(compound->mFileName, "data/objects/bridge.cmp"))
            {
                bridges.push_back(compound->mPosition);
            }
        }
        ASSERT_FALSE(bridges.empty()) << level;
        // The world's first tick only starts the clock.
        world.Update(0.0f);

        for (size_t which = 0; which < bridges.size(); ++which)
        {
            SCOPED_TRACE(std::string(level) + " bridge " + std::to_string(which));
            SeedRand15(uint32_t(17 + which));
            const Vector3 middle = bridges[which];
            Creature* hunter = AddBot(world, world.GetTeam("Light"),
                                      GroundNear(world, middle + Vector3(-20.0f, 0, 5.0f), -1.0f), "LightReaver.xml");
            Creature* quarry = AddBot(world, world.GetTeam("Dark"),
                                      GroundNear(world, middle + Vector3(20.0f, 0, -5.0f), 1.0f), "DarkReaver.xml");
            static_cast<BotController*>(quarry->mController)->SetAggressiveness(0.0f);
            static_cast<BotController*>(hunter->mController)->SetAttack(quarry);

            int ticks = 0;
            for (; ticks < 1200 && Distance(hunter->mPosition, quarry->mPosition) > 3.0f; ++ticks)
            {
                world.Update(0.05f);
            }
            EXPECT_LE(Distance(hunter->mPosition, quarry->mPosition), 3.0f)
                << "the hunter stopped at " << hunter->mPosition.x << ", " << hunter->mPosition.z
                << ", the bridge is at " << middle.x << ", " << middle.z;
            world.RemoveObject(hunter);
            world.RemoveObject(quarry);
        }
    }
}
