/*
 * Drives creatures through world updates and checks regeneration, fatigue, removal, walking,
 * turning, speed, paths, fading and bounds. Most tests put a creature into the fixture's server
 * world, write its fields directly and let time pass with Tick, whose second argument is the
 * number of updates. Where a single step matters, the static MoveTowards or TurnTowards is called
 * without a tick. Client behaviour needs a separate World in client mode, since the same update
 * then leaves pools alone and works out opacity and posed bounds.
 */
#include "creatures/action.h"
#include "creatures/creatureController.h"
#include "creatures/creatureModel.h"
#include "creatures/effectsTestSupport.h"
#include "platform/rigging/bone.h"
#include "platform/rigging/model.h"
#include "platform/rigging/skeleton.h"
#include "support/creatureFileFixture.h"
#include "world/globalState.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;

// Walks its creature to the destination, as the order controller does.
class WalkController : public CreatureController
{
public:
    using CreatureController::CreatureController;
    void Update(float dt) override
    {
        // The answer is kept so that a test can see when the walk is over: 1 while the creature
        // turns or walks, 3 once it has arrived or may not act.
        mLastResult = Creature::MoveTowards(mCreature, mCreature->mDestination, dt);
        ++mUpdates;
    }
    int mLastResult = 0;
    int mUpdates = 0;
};

class TestAction : public Action
{
public:
    using Action::Action;
    Action* Clone() override { return nullptr; }
};
} // namespace

TEST_F(ServerWorldTest, ServerCreaturesRegenerateWhileAliveUpToTheirMaxima)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    // The three numbers are current value, maximum and gain per second. One second in two ticks
    // gives 50 + 10 = 60 health and 0 + 4 = 4 mana, while stamina would reach 104 and is cut at
    // 100.
    creature->mHealth = {50.0f, 100.0f, 10.0f};
    creature->mMana = {0.0f, 20.0f, 4.0f};
    creature->mStamina = {99.0f, 100.0f, 5.0f};
    Tick(0.5f, 2);
    EXPECT_FLOAT_EQ(creature->mHealth.current, 60.0f);
    EXPECT_FLOAT_EQ(creature->mMana.current, 4.0f);
    EXPECT_FLOAT_EQ(creature->mStamina.current, 100.0f);

    creature->Die();
    Tick(0.5f, 2);
    // Die leaves the pool as it was, so the value still reads 60; another second of regeneration
    // would have made it 70.
    EXPECT_FLOAT_EQ(creature->mHealth.current, 60.0f);

    // Clients only mirror the pools the server sends.
    World client(World::kClient);
    auto* mirror = new Creature(&client);
    client.AddObject(mirror);
    mirror->Release();
    mirror->mHealth = {50.0f, 100.0f, 10.0f};
    client.Update(0.0f);
    client.Update(1.0f);
    // The same second on a server would have brought this pool to 60.
    EXPECT_FLOAT_EQ(mirror->mHealth.current, 50.0f);
}

TEST_F(ServerWorldTest, DefenceFatigueDecaysWithTheDefenceRating)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    creature->mDefenceRating = 20.0f;
    creature->mDefenceFatigue = 15.0f;
    // Half a second takes off 5, which is half the rating of 20 per second. The full second after
    // it takes the remaining 10.
    Tick(0.5f);
    EXPECT_FLOAT_EQ(creature->mDefenceFatigue, 10.0f);
    Tick(1.0f);
    EXPECT_FLOAT_EQ(creature->mDefenceFatigue, 0.0f);
}

TEST_F(ServerWorldTest, DeadMonstersAreAnnouncedAndRemovedPlayersStay)
{
    Creature* monster = AddCreature(Vector3(10, 0, -10));
    Creature* player = AddCreature(Vector3(12, 0, -10));
    player->mIsPlayer = true;
    // This extra reference keeps the monster's memory valid after the world lets go, so the
    // pointer can still be compared in the loop and no new object can take its address.
    monster->AddRef();
    monster->Die();
    player->Die();
    // 30 s of countdown, then the world's one second.
    int seconds = 0;
    while (mWorld.mCreatures.Contains(monster) && seconds < 60)
    {
        Tick(1.0f);
        ++seconds;
    }
    // Ticks of a whole second are coarse, and both the countdown and the world's own second can
    // end a tick late, hence a range and not an exact number.
    EXPECT_GE(seconds, 31);
    EXPECT_LE(seconds, 34);
    EXPECT_TRUE(mWorld.mCreatures.Contains(player));
    const std::vector<int> types = TakeTypes();
    // One packet in total proves two things: the monster was not announced twice, and the player,
    // dead for just as long, was not announced at all.
    EXPECT_EQ(std::count(types.begin(), types.end(), int(PACKET_DESTROY_CREATURE)), 1);
    monster->Release();
}

TEST_F(ServerWorldTest, OrdersAreWalkedTurningFirstAndFacingTheTarget)
{
    Creature* walker = AddCreature(Vector3(10, 0, -10));
    walker->mAttributes[ATTRIBUTE_MOVEMENT_SPEED] = 2.0f;
    walker->mAttributes[ATTRIBUTE_ROTATION_SPEED] = kPi;
    walker->mHealth = {100, 100, 0};
    auto* controller = new WalkController(walker);
    walker->mController = controller;

    // Facing +z, told to go towards -z: half a turn at pi per second before
    // the first step.
    walker->SetRotation(0.0f);
    walker->SetDestination(Vector3(10, 0, -14), true);
    Tick(0.25f);
    EXPECT_EQ(controller->mLastResult, 1);
    EXPECT_EQ(walker->mPosition, Vector3(10, 0, -10));
    // With the tick above this makes four quarter seconds, a turn of exactly pi, so the walker
    // still stands on its start. The fifth tick takes the first step.
    Tick(0.25f, 3);
    EXPECT_EQ(walker->mPosition, Vector3(10, 0, -10));
    Tick(0.25f);
    EXPECT_LT(walker->mPosition.z, -10.0f);

    int ticks = 0;
    // Each tick covers 0.5 units, so the way takes 8 steps. One was taken before counting began,
    // and the answer 3 may come a tick after the last step, which explains the tolerance of one
    // below.
    while (controller->mLastResult != 3 && ticks < 100)
    {
        Tick(0.25f);
        ++ticks;
    }
    EXPECT_NEAR(walker->mPosition.z, -14.0f, 1e-4f);
    EXPECT_NEAR(walker->mPosition.x, 10.0f, 1e-4f);
    // 4 units at 2 per second.
    EXPECT_NEAR(ticks, 8, 1);
    EXPECT_TRUE(walker->mWaypoints.IsEmpty());

    // Under an order aimed at a creature, the walker keeps facing that
    // creature while it walks sideways.
    Creature* target = AddCreature(Vector3(20, 0, -14));
    auto* order = new TestAction("Strike");
    walker->SetOrder(order);
    walker->mOrderTarget.mKind = TARGET_ENEMY;
    walker->mOrderTarget.mCreature = target;
    // False asks for a straight walk without a planned path, unlike the first order.
    walker->SetDestination(Vector3(10, 0, -18), false);
    Tick(0.25f, 8);
    // The target lies along +x from the walker, which is yaw pi/2. After two seconds the yaw has
    // settled there and z still reads -14, so facing the target came before any progress towards z
    // = -18.
    EXPECT_NEAR(walker->mRotation, kPi / 2, 1e-3f);
    EXPECT_NEAR(walker->mPosition.z, -14.0f, 1e-4f);
    // Clearing drops the action and its target together. The test's own reference to the action is
    // separate and is given back below.
    walker->ClearOrder();
    EXPECT_EQ(walker->mOrderAction, nullptr);
    EXPECT_EQ(walker->mOrderTarget.GetCreature(), nullptr);
    order->Release();
}

TEST_F(ServerWorldTest, MoveTowardsRefusalsAndLocks)
{
    // The three lock fields are counters copied into the creature. The last three fields are what
    // one call must give: its answer, whether the yaw changed and whether the position changed.
    struct Case
    {
        const char* what;
        bool isStatic;
        int turnLocked;
        int immobilized;
        int incapacitated;
        Vector3 point;
        int result;
        bool turns;
        bool moves;
    };
    // A turn lock has an effect just in combination: alone it still lets the creature turn and
    // answer 1, but on a static or immobilized creature nothing is left to do and the answer is 3.
    // Incapacitation is enough by itself.
    const Case cases[] = {
        {"free", false, 0, 0, 0, Vector3(14, 0, -10), 1, true, false},
        {"static turns, never moves", true, 0, 0, 0, Vector3(14, 0, -10), 1, true, false},
        {"static and turn-locked does neither", true, 1, 0, 0, Vector3(14, 0, -10), 3, false, false},
        {"immobilized and turn-locked", false, 1, 1, 0, Vector3(14, 0, -10), 3, false, false},
        {"turn-locked alone still turns", false, 1, 0, 0, Vector3(14, 0, -10), 1, true, false},
        {"incapacitated", false, 0, 0, 1, Vector3(14, 0, -10), 3, false, false},
        {"the origin is no destination", false, 0, 0, 0, Vector3(0, 0, 0), 3, false, false},
        {"already facing: walks", false, 0, 0, 0, Vector3(10, 0, -6), 1, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* creature = AddCreature(Vector3(10, 0, -10));
        creature->mHealth = {100, 100, 0};
        creature->mStatic = c.isStatic;
        creature->mTurnLocked = c.turnLocked;
        creature->mImmobilized = c.immobilized;
        creature->mIncapacitated = c.incapacitated;
        // Yaw 0 faces +z. The point at x = 14 therefore needs a quarter turn, which uses up the
        // single step, while the point at z = -6 lies straight ahead and is walked to at once.
        creature->SetRotation(0.0f);
        EXPECT_EQ(Creature::MoveTowards(creature, c.point, 0.1f), c.result);
        EXPECT_EQ(creature->mRotation != 0.0f, c.turns);
        EXPECT_EQ(creature->mPosition != Vector3(10, 0, -10), c.moves);
        // Taken out so that the next case starts alone on the same spot.
        mWorld.RemoveObject(creature);
    }

    // A static creature turned to face its point answers 3 and stays.
    Creature* turret = AddCreature(Vector3(10, 0, -10));
    turret->mStatic = true;
    turret->SetRotation(kPi / 2);
    EXPECT_EQ(Creature::MoveTowards(turret, Vector3(14, 0, -10), 0.1f), 3);
    EXPECT_EQ(turret->mPosition, Vector3(10, 0, -10));
}

TEST_F(ServerWorldTest, MovementSpeedFollowsHealthBonusesAndSlope)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    creature->mAttributes[ATTRIBUTE_MOVEMENT_SPEED] = 4.0f;
    creature->mHealth = {100, 100, 0};
    EXPECT_FLOAT_EQ(creature->GetMovementSpeed(), 4.0f);
    creature->mHealth.current = 0.0f;
    // An empty health pool costs a quarter of the speed: 4 x 0.75 = 3.
    EXPECT_FLOAT_EQ(creature->GetMovementSpeed(), 3.0f);
    creature->mBonuses.movementSpeedPercent = -0.9f;
    // The result is a fifth of the base speed of 4. Multiplying both penalties would give 4 x 0.75
    // x 0.1 = 0.3, so slowdowns stop at a lower limit and the creature keeps moving.
    EXPECT_FLOAT_EQ(creature->GetMovementSpeed(), 0.8f);
    creature->mBonuses.movementSpeedPercent = 0.0f;
    // Health and bonus go back to neutral so that the slope is the one thing that changes the step
    // of 4 x 0.1 = 0.4 units below.
    creature->mHealth.current = 100.0f;

    // One step of 0.1 s facing +x: 1.25 times as far downhill, 0.75 uphill.
    struct Case
    {
        float slope;
        float factor;
    };
    // The slope of -0.2 fits a factor of 1 - slope / 2 = 1.1. By that rule slopes of -1 and 1
    // would give 1.5 and 0.5, so 1.25 and 0.75 show the limits on both sides.
    for (const Case& c : {Case{-1.0f, 1.25f}, Case{-0.2f, 1.1f}, Case{0.0f, 1.0f}, Case{1.0f, 0.75f}})
    {
        SCOPED_TRACE(c.slope);
        Slope(c.slope);
        creature->SetPosition(Vector3(10, mWorld.GetHeight(Vector3(10, 0, -10)), -10));
        // Already facing the destination, the creature spends the whole step on walking and none
        // on turning.
        creature->SetRotation(kPi / 2);
        EXPECT_EQ(Creature::MoveTowards(creature, Vector3(20, 0, -10), 0.1f), 1);
        EXPECT_NEAR(creature->mPosition.x - 10.0f, 0.4f * c.factor, 1e-4f);
    }
}

TEST(CreatureRotation, SetRotationWrapsOnceAndRefusesNonNumbers)
{
    // One turn is added or taken off at most. 4 becomes -2.28, but 10 becomes 3.72, which is still
    // above pi, so code reading mRotation can't rely on the range from -pi to pi. Values that are
    // not finite are stored as 0.
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {4.0f, 4.0f - 6.2831855f}, {10.0f, 10.0f - 6.2831855f}, {-4.0f, -4.0f + 6.2831855f}, {NAN, 0.0f},
        {-NAN, 0.0f}, {INFINITY, 0.0f},          {-INFINITY, 0.0f},
    };
    for (const auto& [yaw, stored] : cases)
    {
        // Setting a yaw and reading the direction work without a world, so null is enough here.
        auto* creature = new Creature(nullptr);
        creature->SetRotation(yaw);
        EXPECT_FLOAT_EQ(creature->mRotation, stored) << yaw;
        const Vector3 facing = creature->GetDirection();
        EXPECT_TRUE(std::isfinite(facing.x) && std::isfinite(facing.z)) << yaw;
        creature->Release();
    }

    // Yaw is measured from +z towards +x. Height and length don't matter, as (1, 5, 0) gives pi/2
    // and (0, 0, -3) gives pi. A direction with no horizontal part has no yaw of its own and comes
    // out as pi.
    const std::pair<Vector3, float> yaws[] = {
        {Vector3(0, 0, 1), 0.0f}, {Vector3(1, 5, 0), kPi / 2}, {Vector3(-1, 0, 0), -kPi / 2},
        {Vector3(0, 0, -3), kPi}, {Vector3(0, 2, 0), kPi},
    };
    for (const auto& [direction, yaw] : yaws)
    {
        EXPECT_NEAR(Creature::GetYawFromDirection(direction), yaw, 1e-5f);
    }
}

TEST_F(ServerWorldTest, NonFiniteRotationsAndPositionsAreCorrectedNotPropagated)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    // One bad coordinate rejects the whole vector: z stays at -10 although -12 was a valid number.
    creature->SetPosition(Vector3(NAN, 0, -12));
    EXPECT_EQ(creature->mPosition, Vector3(10, 0, -10));
    creature->SetPosition(Vector3(11, INFINITY, -12));
    EXPECT_EQ(creature->mPosition, Vector3(10, 0, -10));

    // Written past the setters, they are mended on the next update.
    creature->mRotation = NAN;
    creature->mPosition = Vector3(INFINITY, 0, -10);
    Tick(0.1f);
    // The yaw falls back to 0 and the position to where the creature last stood. The box and the
    // facing are derived from these two, so they are finite again as well.
    EXPECT_EQ(creature->mRotation, 0.0f);
    EXPECT_EQ(creature->mPosition, Vector3(10, 0, -10));
    const BoundingBox box = creature->GetBoundingBox();
    EXPECT_TRUE(std::isfinite(box.min.x) && std::isfinite(box.max.x));
    const Vector3 facing = creature->GetDirection();
    EXPECT_TRUE(std::isfinite(facing.x) && std::isfinite(facing.z));

    // A turn towards a point that is not a number leaves the yaw a number.
    Creature::TurnTowards(creature, Vector3(NAN, 0, NAN), 0.1f);
    EXPECT_TRUE(std::isfinite(creature->mRotation));
}

TEST_F(ServerWorldTest, DestinationsKeepOrDropThePath)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    creature->AddWaypoint(Vector3(12, 0, -12));
    creature->AddWaypoint(Vector3(20, 0, -20));

    // Within 1.5 of the path's end: the path is kept.
    creature->SetDestination(Vector3(21, 0, -20.5f), true);
    Tick(0.1f);
    EXPECT_EQ(creature->mWaypoints.Size(), 2u);
    // The request is used up by the update even when it changes nothing, so it isn't examined
    // again on the next tick.
    EXPECT_FALSE(creature->mHasDestination);

    // The creature's own x and z: dropped without planning.
    creature->SetDestination(Vector3(10, 5, -10), true);
    Tick(0.1f);
    EXPECT_TRUE(creature->mWaypoints.IsEmpty());

    // Walking straight drops the path too.
    creature->AddWaypoint(Vector3(12, 0, -12));
    creature->SetDestination(Vector3(12, 0, -12), false);
    Tick(0.1f);
    EXPECT_TRUE(creature->mWaypoints.IsEmpty());
}

TEST(CreatureFade, AClientDrawsAnInvisibleEnemyAtMostHalfOpaqueAndFadesOutOnRemoval)
{
    World client(World::kClient);
    auto* viewer = new Creature(&client);
    auto* sneak = new Creature(&client);
    client.AddObject(viewer);
    client.AddObject(sneak);
    viewer->Release();
    sneak->Release();
    viewer->SetPosition(Vector3(10, 0, -10));
    sneak->SetPosition(Vector3(10.5f, 0, -10));
    viewer->SetTeam(client.GetTeam("Light"));
    sneak->SetTeam(client.GetTeam("Dark"));
    sneak->mInvisible = 1;
    // Fading is judged from the player's own character, so the global must be set before the
    // update that computes it.
    gGlobalState.playerCharacter = viewer;
    client.Update(0.0f);
    // The two stand 0.5 units apart on different teams. So close by, the invisible enemy is drawn
    // faintly and not hidden altogether.
    EXPECT_LE(sneak->mFade, 0.5f);
    EXPECT_GT(sneak->mFade, 0.0f);
    EXPECT_TRUE(sneak->mIsTranslucent);

    sneak->mInvisible = 0;
    sneak->mRemovalCountdown = 0.6f;
    // The fade is taken from the countdown before the tick is subtracted: opacity 0.6, and then
    // 0.6 - 0.1 = 0.5 s left.
    client.Update(0.1f);
    EXPECT_FLOAT_EQ(sneak->mFade, 0.6f);
    EXPECT_NEAR(sneak->mRemovalCountdown, 0.5f, 1e-6f);
    // The global outlives this test's world. Left set, it would point later tests at a creature
    // that no longer exists.
    gGlobalState.playerCharacter = nullptr;
}

TEST_F(CreatureFile, UpdateHoldsTheFeetDuringABlockingAnimationAndBoundsTheBonesOnClients)
{
    {
        World world(World::kServer);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
        world.AddObject(creature);
        creature->Release(); // the world holds it now
        // Updating the creature directly, without the world, keeps the steps of the animation
        // under the test's control.
        creature->Update(0.01f);
        EXPECT_EQ(creature->mMovementLock, 0.0f);
        ASSERT_GT(creature->PlayActionByName("swing", 0.0f, 0.0f, 1.0f), 0.0f);
        creature->Update(0.1f);
        EXPECT_EQ(creature->mMovementLock, 1.0f) << "a blocking animation holds the feet";
        // The swing lasts half a second; once it is over the feet are free.
        for (int i = 0; i < 10; ++i)
            creature->Update(0.1f);
        EXPECT_EQ(creature->mMovementLock, 0.0f);
        // Server bounds stay the walking cylinder.
        const float radius = creature->mAttributes[ATTRIBUTE_RADIUS];
        // The width is twice the radius attribute, whatever pose the animation left behind.
        EXPECT_FLOAT_EQ(creature->mBoundingBox.max.x - creature->mBoundingBox.min.x, 2.0f * radius);
        world.RemoveObject(creature);
    }
    {
        // Declared before the world so that it is destroyed after it, as locals go in reverse
        // order.
        NullDevice device;
        World world(World::kClient);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
        creature->SetPosition(Vector3(10, 0, -10));
        world.AddObject(creature);
        creature->Release(); // the world holds it now
        creature->Update(0.05f);
        // Every posed bone, in world space, lies inside the drawn bounds.
        Model* model = creature->mModel->mModel;
        // With an empty skeleton the loop below would pass without checking anything.
        ASSERT_FALSE(model->GetSkeleton()->GetVectorBone().empty());
        // Bone positions are relative to the model. This matrix moves them to the creature's place
        // at (10, 0, -10), where the bounding box is given, and it is read after the update that
        // posed the bones.
        const Matrix* placement = creature->mPosition3D.ComputeWorldMatrix();
        for (Bone* bone : model->GetSkeleton()->GetVectorBone())
        {
            Vector3 point;
            Vec3TransformCoord(&point, &bone->GetPosition(), placement);
            EXPECT_GE(point.y, creature->mBoundingBox.min.y);
            EXPECT_LE(point.y, creature->mBoundingBox.max.y);
            EXPECT_GE(point.x, creature->mBoundingBox.min.x);
            EXPECT_LE(point.x, creature->mBoundingBox.max.x);
        }
        for (const Vector3& corner : {creature->mBoundingBox.min, creature->mBoundingBox.max})
            EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z));
        world.RemoveObject(creature);
    }
}
