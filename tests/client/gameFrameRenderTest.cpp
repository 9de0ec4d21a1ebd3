#include "client/gameFrameRender.h"
#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/frameRender.h"
#include "client/gameInput.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/geometry.h"
#include "platform/system/lock.h"
#include "server/registeredServer.h"
#include "server/server.h"
#include "support/playedGameFixture.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr unsigned kWidth = 400;
constexpr unsigned kHeight = 300;

// A game folder of the test's own with the shipped data, an in-process game
// on a shipped level with bots, and the client on a real window with its
// frame render started as the client's start-up starts it.
class PlayedGame : public PlayedGameFixture
{
protected:
    void SetUp() override
    {
        if (!OpenGame(kWidth, kHeight, "played_",
                      "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n"))
            return;
        StartClient();
    }
    void TearDown() override
    {
        if (LeaveGame())
            CloseGame();
    }

    // Mean channels of a band of rows.
    struct Mean
    {
        float r = 0, g = 0, b = 0;
        float Brightness() const { return r + g + b; }
    };
    static Mean MeanOf(const std::vector<uint32_t>& pixels, unsigned top, unsigned bottom)
    {
        Mean mean;
        for (unsigned y = top; y < bottom; ++y)
            for (unsigned x = 0; x < kWidth; ++x)
            {
                const uint32_t c = pixels[size_t(y) * kWidth + x];
                mean.r += float((c >> 16) & 0xFF);
                mean.g += float((c >> 8) & 0xFF);
                mean.b += float(c & 0xFF);
            }
        const float n = float((bottom - top) * kWidth);
        mean.r /= n;
        mean.g /= n;
        mean.b /= n;
        return mean;
    }

    // A click of the left button at a screen point, over one frame.
    void ClickAt(const Vector3& screen)
    {
        gApplication.mMouseX = int(screen.x);
        gApplication.mMouseY = int(screen.y);
        mMouse.OnButton(0, true);
        Frames(1);
        mMouse.OnButton(0, false);
    }
};
} // namespace

// The game frame draws the level: from the game camera behind the player's
// creature, the window holds sky above and terrain below, where before the
// frames it was black.
TEST_F(PlayedGame, TheGameFrameShowsSkyAboveAndTerrainBelow)
{
    ASSERT_EQ(gFrameRender, &RenderGameFrame);
    Join();
    Device3D* device = gApplication.mDevice;
    ASSERT_TRUE(device->SceneBegin());
    device->SceneClear(0xFF000000);
    device->SceneEnd();
    device->ScenePresent();

    // The game camera the identity made, lowered to its flattest pitch so
    // that the horizon is in view.
    Camera* camera = GetGameCamera();
    ASSERT_NE(camera, nullptr);
    camera->mPitch = camera->mMinPitch;
    Frames(3);
    const std::vector<uint32_t> pixels = Screen("gameFrame");

    const Mean sky = MeanOf(pixels, 0, kHeight / 6);
    const Mean ground = MeanOf(pixels, kHeight * 5 / 6, kHeight);
    EXPECT_GT(sky.Brightness(), 60.0f);
    EXPECT_GT(ground.Brightness(), 30.0f);
    // Sky and ground are not one colour (a clear of the whole screen).
    const float difference = std::abs(sky.r - ground.r) + std::abs(sky.g - ground.g) + std::abs(sky.b - ground.b);
    EXPECT_GT(difference, 30.0f);
    EXPECT_GT(sky.b, sky.r) << "the sky is bluish";
}

// A click on the ground asks the server to walk the player's creature
// there; the camera turns and zooms with the mouse.
TEST_F(PlayedGame, AClickOnTheGroundAsksToWalkThereAndTheMouseTurnsAndZoomsTheCamera)
{
    gApplication.mMouse = &mMouse;
    gApplication.mKeyboard = &mKeyboard;
    Join();
    Camera* camera = GetGameCamera();
    ASSERT_NE(camera, nullptr);
    // Let the camera settle behind the creature.
    Frames(30);
    const std::vector<uint32_t> before = Screen("beforeWalk");

    // A walkable spot a few units ahead of the camera's view of the creature.
    const Vector3 start = gGlobalState.playerCharacter->GetPosition();
    Vector3 goal;
    bool found = false;
    for (float ahead = 6.0f; ahead < 14.0f && !found; ahead += 1.0f)
    {
        goal = start + camera->GetFlatForward() * ahead;
        goal.y = gClient.mWorld->GetHeight(goal);
        found = gClient.mWorld->IsWalkable(goal);
    }
    ASSERT_TRUE(found) << "no walkable ground ahead of the player";
    Vector3 screen;
    ASSERT_TRUE(Point3DToScreenSpace(gApplication.mDevice, goal, &screen));
    ClickAt(screen);
    // The click sent the ground point under the cursor as the creature's
    // destination, once the frame's batch left.
    auto distance = [](const Vector3& a, const Vector3& b)
    { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); };
    EXPECT_LT(distance(gClient.mLastSentDestination, goal), 0.5f);
    EXPECT_LT(distance(gGameInput.mMouseGroundPoint, goal), 0.5f);
    EXPECT_TRUE(gClient.mDestinationPathFinding) << "a click walks with path finding by default";

    // The right button held turns the camera with the mouse, the wheel zooms.
    gCameraTurnedByPlayer = false;
    const float rotation = camera->mRotation;
    const float desired = camera->mDesiredDistance;
    mMouse.OnButton(int(gSettings.mRotateMouseKey), true);
    mMouse.OnMotion(gApplication.mMouseX + 60, gApplication.mMouseY, 60, 0);
    mMouse.OnWheel(1);
    Frames(1);
    mMouse.OnButton(int(gSettings.mRotateMouseKey), false);
    EXPECT_TRUE(gCameraTurnedByPlayer);
    EXPECT_NE(camera->mRotation, rotation);
    EXPECT_FLOAT_EQ(camera->mDesiredDistance, desired - camera->mMouseZoomSpeed);
    Frames(20);
    const std::vector<uint32_t> after = Screen("afterTurn");
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    EXPECT_GT(changed, before.size() / 4) << "the view did not change";
}

namespace
{
float FlatDistance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// The server's copy of a creature, read under the server's lock.
struct ServerCreature
{
    bool mFound = false;
    Vector3 mPosition;
    float mHealth = 0.0f;
    bool mHeld = false;
};

ServerCreature ServerCopyOf(RegisteredServer& registered, uint32_t id)
{
    ServerCreature copy;
    Server* server = registered.mRunningServer.load();
    if (server == nullptr)
        return copy;
    ScopedLock hold(server->mLock);
    WorldObject* object = server->mWorld != nullptr ? server->mWorld->GetObject(WorldId(id)) : nullptr;
    if (object == nullptr || object->mWorldId.GetType() != WorldId::CREATURE)
        return copy;
    auto* creature = static_cast<Creature*>(object);
    copy.mFound = true;
    copy.mPosition = creature->mPosition;
    copy.mHealth = creature->mHealth.current;
    copy.mHeld = creature->mImmobilized > 0;
    return copy;
}

// Brings the living enemy of the player nearest to it to a point on the
// server and holds it there, so that a test need not wait for the teams to
// meet. Its id, 0 when there is none.
uint32_t BringAnEnemyTo(RegisteredServer& registered, uint32_t playerId, const Vector3& point)
{
    Server* server = registered.mRunningServer.load();
    if (server == nullptr)
        return 0;
    ScopedLock hold(server->mLock);
    auto* player = static_cast<Creature*>(server->mWorld->GetObject(WorldId(playerId)));
    Creature* nearest = nullptr;
    for (Creature* creature : server->mWorld->mCreatures)
    {
        if (creature->mRemovedTime != -1.0f || !creature->IsAlive() || !creature->IsEnemy(player))
            continue;
        if (nearest == nullptr || FlatDistance(creature->mPosition, point) < FlatDistance(nearest->mPosition, point))
            nearest = creature;
    }
    if (nearest == nullptr)
        return 0;
    nearest->SetPosition(point);
    nearest->SetDestination(point, false);
    // Held there, as at a match's start, so that it waits to be hit.
    ++nearest->mImmobilized;
    return nearest->mWorldId.GetValue();
}

// A walkable ground point ahead of a place along the camera's view.
bool GroundAhead(const Vector3& from, float nearest, float farthest, Vector3* point)
{
    for (float ahead = nearest; ahead < farthest; ahead += 1.0f)
    {
        Vector3 p = from + GetGameCamera()->GetFlatForward() * ahead;
        p.y = gClient.mWorld->GetHeight(p);
        if (gClient.mWorld->IsWalkable(p))
        {
            *point = p;
            return true;
        }
    }
    return false;
}
} // namespace

// A click on walkable ground walks the player's creature there on the
// server, even when it comes while the match's start still holds the
// creature, and the client's copy follows; a click on an enemy walks up to
// it and hits it.
TEST_F(PlayedGame, AClickWalksTheCreatureOnTheServerAndAClickOnAnEnemyAttacksIt)
{
    gApplication.mMouse = &mMouse;
    gApplication.mKeyboard = &mKeyboard;
    Join();
    ASSERT_NE(GetGameCamera(), nullptr);
    Frames(10);
    Creature* player = gGlobalState.playerCharacter;
    const uint32_t id = player->mWorldId.GetValue();
    const ServerCreature start = ServerCopyOf(mServer, id);
    ASSERT_TRUE(start.mFound);
    if (!start.mHeld)
        std::printf("the match had started before the click: the walk after a hold is not shown\n");

    Vector3 goal;
    ASSERT_TRUE(GroundAhead(start.mPosition, 8.0f, 16.0f, &goal)) << "no walkable ground ahead of the player";
    Vector3 screen;
    ASSERT_TRUE(Point3DToScreenSpace(gApplication.mDevice, goal, &screen));
    const std::vector<uint32_t> before = Screen("beforeWalkClick");
    ClickAt(screen);
    const float away = FlatDistance(start.mPosition, goal);
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&] { return FlatDistance(ServerCopyOf(mServer, id).mPosition, goal) < away * 0.5f; }))
        << "the creature never walked towards the point on the server";
    const ServerCreature moved = ServerCopyOf(mServer, id);
    EXPECT_FALSE(moved.mHeld);
    EXPECT_TRUE(FramesUntilWithinHangGuard([&] { return FlatDistance(player->mPosition, moved.mPosition) < 1.5f; }))
        << "the client's copy stayed behind";
    // The camera followed the creature: the view is another.
    const std::vector<uint32_t> after = Screen("afterWalk");
    size_t changed = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    EXPECT_GT(changed, before.size() / 10) << "the view did not follow the walk";

    // An enemy a few steps ahead: a click on it walks up and attacks.
    // Arrived, or near enough when another creature stands on the point.
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            return gClient.mDestination == Vector3(0, 0, 0) ||
                   FlatDistance(ServerCopyOf(mServer, id).mPosition, goal) < 2.0f;
        }));
    Vector3 place;
    ASSERT_TRUE(GroundAhead(player->mPosition, 4.0f, 10.0f, &place));
    const uint32_t enemyId = BringAnEnemyTo(mServer, id, place);
    ASSERT_NE(enemyId, 0u) << "no enemy in the game";
    // The client hears of a creature it had not seen with a later snapshot.
    Creature* enemy = nullptr;
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            enemy = static_cast<Creature*>(gClient.mWorld->GetObject(WorldId(enemyId)));
            return enemy != nullptr && FlatDistance(enemy->mPosition, place) < 0.5f;
        }))
        << (enemy == nullptr ? "the client never had the enemy" : "the client's enemy stayed away");
    const float health = ServerCopyOf(mServer, enemyId).mHealth;
    Vector3 chest = enemy->mPosition;
    chest.y += enemy->mAttributes[ATTRIBUTE_HEIGHT] * 0.5f;
    ASSERT_TRUE(Point3DToScreenSpace(gApplication.mDevice, chest, &screen));
    gApplication.mMouseX = int(screen.x);
    gApplication.mMouseY = int(screen.y);
    Frames(1);
    EXPECT_EQ(gGameInput.mHoveredCreature, enemy) << "the enemy is under the cursor";
    ClickAt(screen);
    // The server makes the enemy the player's target, and the enemy takes
    // damage (it may fall, and the target with it, before both are seen).
    bool targeted = false;
    bool damaged = false;
    FramesUntilWithinHangGuard(
        [&]
        {
            targeted = targeted || (player->mTarget.Get() == enemy && player->mAttackTarget);
            damaged = damaged || ServerCopyOf(mServer, enemyId).mHealth < health;
            return targeted && damaged;
        });
    EXPECT_TRUE(targeted) << "the server never made the enemy the player's target to attack";
    EXPECT_TRUE(damaged) << "the enemy took no damage on the server";
}
