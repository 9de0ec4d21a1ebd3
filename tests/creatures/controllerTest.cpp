/*
 * Puts creatures into small scenes, runs one controller step or helper at a time and checks what
 * is left on the creature: target, destination, position, locks and how often its actions started.
 * Most scenes call a controller's Update directly instead of ticking the world, so timers advance
 * by exactly the step given. Targets and orders are set on the creature first and the controller
 * reads them from there. The interpolation tests work on a history of four snapshots and set the
 * world's clock by hand, while the box tests call a plain function with matrices.
 */
#include "controllerTestSupport.h"

#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "creatures/creatureController.h"
#include "creatures/defaultController.h"
#include "creatures/interpolationController.h"
#include "creatures/orderController.h"
#include "creatures/walkableGrid.h"
#include "util/boundingBox.h"
#include "util/math/matrix.h"
#include "util/mathHelpers.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"

#include <cmath>
#include <memory>

namespace
{
using Controllers = ControllerFixture;

// Both casts are checked for each name, so a controller of some third type would fail as well as a
// wrong choice between the two. The match is case-sensitive, and an unknown, empty or null name
// gives the default controller.
TEST_F(Controllers, CreateControllerPicksByExactName)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    struct Case
    {
        const char* name;
        bool bot;
    };
    // A file naming the pet's AI gets the default AI: a pet needs a master to
    // follow, and only the pet-calling skill can give it one.
    const Case cases[] = {{"Experimental", true}, {"experimental", false}, {"", false},
                          {nullptr, false},       {"ProwlerPet", false},   {"Monster", false}};
    for (const Case& c : cases)
    {
        // The pointer owns the controller and it is not stored on the creature, so each pass
        // deletes its own before the next begins.
        std::unique_ptr<CreatureController> controller(CreateController(c.name, creature));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->mCreature, creature);
        EXPECT_EQ(dynamic_cast<BotController*>(controller.get()) != nullptr, c.bot) << (c.name ? c.name : "null");
        EXPECT_EQ(dynamic_cast<DefaultController*>(controller.get()) != nullptr, !c.bot) << (c.name ? c.name : "null");
    }
}

// The reach is exclusive: an enemy at 15.9 units is found and one at exactly 16.0 is not. The
// search timer is exclusive too, as it has to pass one second before a search runs.
TEST_F(Controllers, DefaultSearchReachesJustUnderSixteenUnits)
{
    for (float distance : {15.9f, 16.0f})
    {
        Creature* monster = AddCreature(mDark, Vector3(100.0f, 0.0f, -100.0f));
        Creature* enemy = AddCreature(mLight, Vector3(100.0f + distance, 0.0f, -100.0f));
        DefaultController controller(monster);
        controller.Update(1.0f);
        EXPECT_EQ(monster->mTarget.Get(), nullptr) << "a timer of exactly 1 s does not search yet";
        // This brings the timer to 1.01 s, the first value here above the limit.
        controller.Update(0.01f);
        EXPECT_EQ(monster->mTarget.Get() == enemy, distance < 16.0f) << distance;
        // Both passes use the same spot, so the pair has to go: the enemy left at 15.9 units would
        // otherwise be found in the pass for 16.0.
        mWorld.RemoveObject(monster);
        mWorld.RemoveObject(enemy);
    }
}

// Each case spoils the enemy two units away and expects the search to pass over it and take the
// fair one at ten units. A filter that failed would show at once, because the spoiled creature is
// the nearer of the two.
TEST_F(Controllers, DefaultSearchSkipsWhatItMayNotFight)
{
    struct Case
    {
        const char* what;
        // Puts the creature into the state under test; lambdas without a capture convert to this
        // plain function pointer.
        void (*spoil)(Creature*);
    };
    // The pet's id is written in unusual case on purpose: this comparison ignores case, unlike the
    // controller names above.
    const Case cases[] = {
        {"pet", [](Creature* c) { c->mId = StringDuplicate("prowlerPET"); }},
        {"inanimate", [](Creature* c) { c->mInanimate = true; }},
        {"untargetable", [](Creature* c) { c->mTargetable = false; }},
        {"unseen", [](Creature* c) { c->mInvisible = 1; }},
        {"dead", [](Creature* c) { c->mState = STATE_DEAD; }},
        {"removed", [](Creature* c) { c->mRemovedTime = 1.0f; }},
    };
    for (const Case& c : cases)
    {
        Creature* monster = AddCreature(mDark, Vector3(200.0f, 0.0f, -200.0f));
        Creature* skipped = AddCreature(mLight, Vector3(202.0f, 0.0f, -200.0f));
        Creature* fair = AddCreature(mLight, Vector3(210.0f, 0.0f, -200.0f));
        AddCreature(mDark, Vector3(201.0f, 0.0f, -200.0f)); // an ally, nearer still
        c.spoil(skipped);
        DefaultController controller(monster);
        // One step of 1.5 s takes a fresh timer past its second, so the search runs within this
        // call.
        controller.Update(1.5f);
        EXPECT_EQ(monster->mTarget.Get(), fair) << c.what;
        // The list still holds the creatures of earlier passes, which have already left the world;
        // the check keeps them from being removed twice.
        for (Creature* creature : mCreatures)
            if (creature->mInWorld)
            {
                // The "removed" case set this time by hand on a creature still in the world, so it
                // goes back to a negative value before the real removal.
                creature->mRemovedTime = -1.0f;
                mWorld.RemoveObject(creature);
            }
    }
}

// While a live target is held the search timer stands still, and it continues from its old value,
// not from zero, once the target is lost.
TEST_F(Controllers, DefaultTimerRestsWhileEngagedAndTheDeadAreDropped)
{
    Creature* monster = AddCreature(mDark, Vector3(10.0f, 0.0f, -10.0f));
    Creature* enemy = AddCreature(mLight, Vector3(12.0f, 0.0f, -10.0f));
    Creature* other = AddCreature(mLight, Vector3(14.0f, 0.0f, -10.0f));
    DefaultController controller(monster);
    controller.mSearchTimer = 0.5f;
    monster->SetTarget(enemy, true);
    // Ten seconds pass here, enough for many searches if the timer were running.
    for (int i = 0; i < 5; ++i)
        controller.Update(2.0f);
    EXPECT_FLOAT_EQ(controller.mSearchTimer, 0.5f);
    EXPECT_EQ(monster->mTarget.Get(), enemy);

    enemy->mState = STATE_DEAD;
    // The dead target is dropped in this step, and the timer goes from 0.5 to 0.9 s, still too
    // little for a search.
    controller.Update(0.4f);
    EXPECT_EQ(monster->mTarget.Get(), nullptr);
    // The timer reaches 1.1 s and the search picks the remaining enemy, four units away.
    controller.Update(0.2f);
    EXPECT_EQ(monster->mTarget.Get(), other) << "the search comes within a second of the timer running again";
}

TEST_F(Controllers, DefaultAttacksInRangeAndWalksOtherwise)
{
    Creature* monster = AddCreature(mDark, Vector3(10.0f, 0.0f, -10.0f));
    Creature* enemy = AddCreature(mLight, Vector3(15.0f, 0.0f, -10.0f));
    DefaultController controller(monster);
    monster->SetTarget(enemy, true);
    TestAction* attack = ActionOf(monster, "Attack");

    // One second of walking is enough to cover more than half a unit but not to bring the enemy,
    // five units away, within reach.
    for (int i = 0; i < 10; ++i)
        controller.Update(0.1f);
    EXPECT_EQ(attack->mStarts, 0);
    EXPECT_GT(monster->mPosition.x, 10.5f) << "out of reach it walks towards its target";

    // The gap is now 1.5 units, which the attack can reach, so the next step starts it instead of
    // walking.
    monster->SetPosition(Vector3(13.5f, 0.0f, -10.0f));
    controller.Update(0.1f);
    EXPECT_EQ(attack->mStarts, 1);
    EXPECT_FLOAT_EQ(monster->mPosition.x, 13.5f) << "a creature busy with its attack does not walk";
}

// An attacker becomes the target even from 30 units away, far beyond the 16 units of the
// controller's own search. One that cannot be targeted, such as the trap, leaves the creature
// without a target.
TEST_F(Controllers, DefaultChasesOnlyTargetableAttackers)
{
    Creature* monster = AddCreature(mDark, Vector3(10.0f, 0.0f, -10.0f));
    Creature* trap = AddCreature(mLight, Vector3(30.0f, 0.0f, -10.0f));
    Creature* player = AddCreature(mLight, Vector3(40.0f, 0.0f, -10.0f));
    DefaultController controller(monster);
    trap->mTargetable = false;
    // The attacker is known to the controller through the action it used, so the trap's own attack
    // is passed in.
    controller.OnAttacked(ActionOf(trap, "Attack"));
    EXPECT_EQ(monster->mTarget.Get(), nullptr);
    controller.OnAttacked(ActionOf(player, "Attack"));
    EXPECT_EQ(monster->mTarget.Get(), player);
    EXPECT_TRUE(monster->mAttackTarget);
}

// UseOrApproach returns true when the creature has to stay where it is, because it used the
// action, waits for a lock or was refused, and false when the caller may let it walk on. The steps
// share one creature, so locks and destinations set early still hold later unless they are reset.
TEST_F(Controllers, UseOrApproachHonoursTheLocks)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    Creature* enemy = AddCreature(mDark, Vector3(11.0f, 0.0f, -10.0f));
    TestAction* attack = ActionOf(creature, "Attack");
    // The last number is the range: the enemy starts one unit away, within reach, and is later
    // moved to ten units, out of reach.
    TestAction* kick = AddAction(creature, "Kick", TARGET_ENEMY, 2.0f);
    const Vector3 destination(50.0f, 0.0f, -50.0f);

    // Without an action only the movement lock answers.
    creature->mDestination = destination;
    EXPECT_FALSE(UseOrApproach(creature, nullptr, EnemyTarget(enemy)));
    // The movement lock alone is enough for a true result, and the destination stays as it was, so
    // the walk can continue when the lock ends.
    creature->mMovementLock = 0.5f;
    EXPECT_TRUE(UseOrApproach(creature, nullptr, EnemyTarget(enemy)));
    EXPECT_EQ(creature->mDestination, destination);
    creature->mMovementLock = 0.0f;

    creature->mAttackLockTime = 0.2f;
    EXPECT_TRUE(UseOrApproach(creature, attack, EnemyTarget(enemy)));
    EXPECT_EQ(attack->mStarts, 0) << "an attack still locked waits even in range";
    EXPECT_TRUE(UseOrApproach(creature, kick, EnemyTarget(enemy)));
    EXPECT_EQ(kick->mStarts, 1) << "another action waits only for the action lock";

    // A refused use stops the creature instead of pressing on.
    kick->mStartResult = false;
    // A far destination is set again so that the check can tell a real stop from a destination
    // that was never touched.
    creature->mDestination = destination;
    EXPECT_TRUE(UseOrApproach(creature, kick, EnemyTarget(enemy)));
    EXPECT_EQ(creature->mDestination, creature->mPosition);

    // Out of range it heads for the target and is free to walk.
    enemy->SetPosition(Vector3(20.0f, 0.0f, -10.0f));
    EXPECT_FALSE(UseOrApproach(creature, kick, EnemyTarget(enemy)));
    EXPECT_EQ(creature->mDestination, enemy->mPosition);
}

// The limit is exclusive: a waypoint 0.99 units away is dropped and one at exactly 1.0 is kept.
// Were height counted, the waypoint's 5 units of it would put both about 5.1 units away and
// neither would be dropped.
TEST_F(Controllers, WaypointsCloserThanOneUnitAreDropped)
{
    for (float gap : {0.99f, 1.0f})
    {
        Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
        creature->mDestination = Vector3(30.0f, 0.0f, -30.0f);
        creature->mWaypoints.Add(Vector3(10.0f + gap, 5.0f, -10.0f)); // height is ignored
        creature->mWaypoints.Add(Vector3(20.0f, 0.0f, -10.0f));
        // The distance is measured before the step is walked, since walking towards the waypoint
        // at 1.0 would bring it under the limit.
        MoveAlongWaypoints(creature, 0.01f);
        EXPECT_EQ(creature->mWaypoints.Size(), gap < 1.0f ? 1u : 2u) << gap;
        // State 1 is the walking state; a creature that stands has 0.
        EXPECT_EQ(creature->mBaseAnimationState, 1) << gap;
    }
}

// A walker held up on its way, by a waypoint behind a wall or by a straight
// line through it, looks for a way round on the grid: it never stands
// blocked for good while there is a way.
TEST_F(Controllers, AWalkerBlockedOnItsWayFindsAWayRound)
{
    // A wall across x = 24..26 from z = 0 down to z = -30; round it below.
    mWorld.mWalkableGrid = new WalkableGrid(mWorld.mTerrain->sizeX, mWorld.mTerrain->sizeZ);
    // 255 makes each cell walkable, and 0 below closes one.
    mWorld.mWalkableGrid->FillAll(255);
    // Cells are 2 units wide, so column 12 covers x = 24 to 26 and rows 0 to 14 cover z = 0 to
    // -30.
    for (uint32_t row = 0; row < 15; ++row)
    {
        mWorld.mWalkableGrid->SetWalkability(12, row, 0);
    }
    const struct
    {
        const char* what;
        std::vector<Vector3> waypoints;
        Vector3 destination;
    } cases[] = {
        // The first waypoint lies behind the wall, the second in the open.
        {"a waypoint in the way",
         {Vector3(29.0f, 0.0f, -10.0f), Vector3(10.0f, 0.0f, -40.0f)},
         Vector3(10.0f, 0.0f, -40.0f)},
        // Heading straight through the wall, as a plan that saw no wall would.
        {"the last stretch", {}, Vector3(40.0f, 0.0f, -10.0f)},
    };
    for (const auto& c : cases)
    {
        Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
        creature->mDestination = c.destination;
        for (const Vector3& waypoint : c.waypoints)
        {
            creature->mWaypoints.Add(waypoint);
        }
        bool blocked = false;
        // The limit of 1000 ticks, 50 simulated seconds, turns a walker that is stuck for good
        // into a failure instead of an endless loop.
        for (int tick = 0; tick < 1000 && Distance(creature->mPosition, c.destination) > 1.0f; ++tick)
        {
            const Vector3 before = creature->mPosition;
            MoveAlongWaypoints(creature, 0.05f);
            // A tick without movement and with the standing animation counts as held up. Seeing it
            // at least once proves that the wall was really in the way; otherwise a walker that
            // passed straight through it would also arrive.
            blocked = blocked || (creature->mPosition == before && creature->mBaseAnimationState == 0);
        }
        EXPECT_TRUE(blocked) << c.what << ": the wall held the walker up";
        EXPECT_LE(Distance(creature->mPosition, c.destination), 1.0f)
            << c.what << ": stopped at " << creature->mPosition.x << ", " << creature->mPosition.z;
    }
}

TEST_F(Controllers, ArrivingClearsTheDestination)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    // With the destination at its own position the creature has arrived at once. The zero vector
    // then stands for having no destination.
    creature->mDestination = creature->mPosition;
    MoveAlongWaypoints(creature, 0.1f);
    EXPECT_EQ(creature->mDestination, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(creature->mBaseAnimationState, 0);
}

// A destination given to a player's creature while it is held (a match's
// start, a stun) is not dropped: the creature walks there once it is let go.
TEST_F(Controllers, AHeldCreatureKeepsItsDestinationAndWalksWhenLetGo)
{
    const Vector3 goal(20.0f, 0.0f, -10.0f);
    // The two holds are counters, so the test raises and lowers them by one instead of setting
    // them. A pointer to the member lets one body check both.
    for (int Creature::*hold : {&Creature::mImmobilized, &Creature::mIncapacitated})
    {
        Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
        creature->mIsPlayer = true;
        creature->mDestination = goal;
        ++(creature->*hold);
        // One second passes while the creature is held, and the same time again after it is let
        // go, so the two halves can be compared directly.
        for (int tick = 0; tick < 20; ++tick)
            MoveAlongWaypoints(creature, 0.05f);
        EXPECT_EQ(creature->mDestination, goal);
        EXPECT_EQ(creature->mPosition, Vector3(10.0f, 0.0f, -10.0f));
        --(creature->*hold);
        for (int tick = 0; tick < 20; ++tick)
            MoveAlongWaypoints(creature, 0.05f);
        EXPECT_GT(creature->mPosition.x, 10.5f) << "walks on once let go";
    }
}

// A player and an enemy one unit apart, which is within reach of both the plain attack and the
// 20-unit spell. Whether one of them starts therefore depends on the order, the target and the
// player's state, not on distance.
class OrderControllers : public ControllerFixture
{
protected:
    OrderControllers()
    {
        mPlayer = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
        mEnemy = AddCreature(mDark, Vector3(11.0f, 0.0f, -10.0f));
        mSpell = AddAction(mPlayer, "Fireball", TARGET_ENEMY, 20.0f);
        mSpell->mManaCost = 10.0f;
    }
    // Writes the order straight onto the player; nothing happens until an OrderController's Update
    // reads it.
    void Order(Action* action, const ActionTarget& target)
    {
        mPlayer->mOrderAction = action;
        mPlayer->mOrderTarget = target;
    }
    Creature* mPlayer;
    Creature* mEnemy;
    TestAction* mSpell;
};

// When the player's state forbids the ordered spell, the controller uses the plain attack on the
// current target in the same tick. Each case expects exactly one of the two to start.
TEST_F(OrderControllers, BlockedOrdersFallBackToTheAttack)
{
    struct Case
    {
        const char* what;
        float mana, stamina;
        int silenced, exhausted;
        bool spellUsed;
    };
    // Silence blocks the spell that costs mana and exhaustion the one that costs stamina, but
    // exhaustion lets a pure mana cost through. A spell that costs nothing is blocked by either.
    const Case cases[] = {
        {"free to cast", 10.0f, 0.0f, 0, 0, true},
        {"silenced, mana cost", 10.0f, 0.0f, 1, 0, false},
        {"exhausted, stamina cost", 0.0f, 10.0f, 0, 1, false},
        {"exhausted, mana cost only", 10.0f, 0.0f, 0, 1, true},
        {"silenced, no cost", 0.0f, 0.0f, 1, 0, false},
        {"exhausted, no cost", 0.0f, 0.0f, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        // The actions and the player are shared by all cases, so start counts and locks left by
        // the previous one are cleared first.
        mSpell->mStarts = 0;
        ActionOf(mPlayer, "Attack")->mStarts = 0;
        mPlayer->mAttackLockTime = 0.0f;
        mPlayer->mActionLockTime = 0.0f;
        mSpell->mManaCost = c.mana;
        mSpell->mStaminaCost = c.stamina;
        mPlayer->mSilenced = c.silenced;
        mPlayer->mExhausted = c.exhausted;
        // Full pools against a cost of 10 rule out a refusal for lack of mana or stamina.
        mPlayer->mMana.current = 100.0f;
        mPlayer->mStamina.current = 100.0f;
        // The target is set as well as the order, because the fallback attack needs someone to
        // strike.
        mPlayer->SetTarget(mEnemy, true);
        Order(mSpell, EnemyTarget(mEnemy));
        OrderController controller(mPlayer);
        controller.Update(0.05f);
        EXPECT_EQ(mSpell->mStarts, c.spellUsed ? 1 : 0) << c.what;
        EXPECT_EQ(ActionOf(mPlayer, "Attack")->mStarts, c.spellUsed ? 0 : 1) << c.what;
    }
}

TEST_F(OrderControllers, ADeadTargetIsDroppedAndTheCreatureStops)
{
    mPlayer->SetTarget(mEnemy, true);
    // The far destination makes a creature that failed to stop move within the single tick, which
    // the position check below would show.
    mPlayer->mDestination = Vector3(50.0f, 0.0f, -50.0f);
    mEnemy->mState = STATE_DEAD;
    OrderController controller(mPlayer);
    controller.Update(0.05f);
    EXPECT_EQ(mPlayer->mTarget.Get(), nullptr);
    EXPECT_FALSE(mPlayer->mAttackTarget);
    EXPECT_EQ(ActionOf(mPlayer, "Attack")->mStarts, 0);
    EXPECT_FLOAT_EQ(mPlayer->mPosition.x, 10.0f);
}

TEST_F(OrderControllers, AnOrderOnAnUnseenCreatureLosesItsCreature)
{
    // A blinded player sees no enemy, not even one a single unit away.
    mPlayer->mBlinded = 1;
    Order(mSpell, EnemyTarget(mEnemy));
    OrderController controller(mPlayer);
    controller.Update(0.05f);
    // The order turns into one on a position and lets go of the creature, so the spell does not
    // start although the enemy is well within its range.
    EXPECT_EQ(mPlayer->mOrderTarget.mKind, TARGET_POSITION);
    EXPECT_EQ(mPlayer->mOrderTarget.GetCreature(), nullptr);
    EXPECT_EQ(mSpell->mStarts, 0);
}

TEST_F(OrderControllers, ASelfOrderTargetsTheCreatureItself)
{
    TestAction* shield = AddAction(mPlayer, "Shield", TARGET_SELF, 0.0f);
    // The order names the enemy on purpose: the action's own kind, self, has to win over the
    // target that came with it.
    Order(shield, EnemyTarget(mEnemy));
    OrderController controller(mPlayer);
    controller.Update(0.05f);
    EXPECT_EQ(shield->mStarts, 1);
    // The check ends the test here if nothing is playing, since the next lines read the first
    // entry.
    ASSERT_EQ(mPlayer->mPlayingActions.Size(), 1u);
    EXPECT_EQ(mPlayer->mPlayingActions[0]->mTarget.mKind, TARGET_SELF);
    EXPECT_EQ(mPlayer->mPlayingActions[0]->mTarget.GetCreature(), mPlayer);
    EXPECT_EQ(mPlayer->mTarget.Get(), nullptr) << "the creature itself never becomes its own target";
}

TEST_F(OrderControllers, AFriendlyTargetIsFollowed)
{
    Creature* friendCreature = AddCreature(mLight, Vector3(30.0f, 0.0f, -10.0f));
    // The flag is set just as for an enemy; that the target is an ally is what makes the
    // controller follow instead of strike.
    mPlayer->SetTarget(friendCreature, true);
    OrderController controller(mPlayer);
    for (int i = 0; i < 10; ++i)
        controller.Update(0.1f);
    EXPECT_EQ(ActionOf(mPlayer, "Attack")->mStarts, 0);
    EXPECT_GT(mPlayer->mPosition.x, 10.5f);
}

// The size is half an edge: Box(1.0f) is 2 units along each side and centred on the origin.
BoundingBox Box(float size)
{
    return BoundingBox(Vector3(-size, -size, -size), Vector3(size, size, size));
}

TEST(OrientedBoxes, OverlapAlongEverySortOfAxis)
{
    Matrix identity;
    MatrixIdentity(&identity);
    Matrix turned;
    // 0.785 radians is an eighth of a turn, which points a corner of the box along x.
    MatrixRotationYawPitchRoll(&turned, 0.7853982f, 0.0f, 0.0f);
    // Turned about z, then about x: its edges meet A's edges at an angle.
    const float h = 0.70710678f;
    const Matrix tilted(h, h, 0.0f, 0.0f, -0.5f, 0.5f, h, 0.0f, 0.5f, -0.5f, h, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    struct Case
    {
        const char* what;
        const Matrix& rotation;
        Vector3 offset;
        bool overlap;
    };
    // Touching counts as overlap. The turned box reaches 1 + 1.414 = 2.414 units, between the
    // offsets 2.3 and 2.5. For "edges apart" the axis (0, -0.707, -0.5), the cross product of an
    // edge of each box, gives a distance of 1.85 * 0.707 + 2.25 * 0.5 = 2.433 against a joint
    // reach of 2.414, a narrow gap that no face axis shows. For "edges crossing" the distance is
    // 2.202.
    const Case cases[] = {
        {"faces touch exactly", identity, Vector3(2.0f, 0.0f, 0.0f), true},
        {"a hair apart", identity, Vector3(2.001f, 0.0f, 0.0f), false},
        {"inside", identity, Vector3(0.3f, 0.2f, 0.1f), true},
        {"diagonal gap", identity, Vector3(1.9f, 2.1f, 0.0f), false},
        // The turned box's corner reaches 1.414 along x.
        {"turned corner reaches", turned, Vector3(2.3f, 0.0f, 0.0f), true},
        {"turned corner short", turned, Vector3(2.5f, 0.0f, 0.0f), false},
        // Only an edge-to-edge axis separates these.
        {"edges apart", tilted, Vector3(0.0f, 1.85f, 2.25f), false},
        {"edges crossing", tilted, Vector3(0.0f, 1.7f, 2.0f), true},
    };
    for (const Case& c : cases)
    {
        Matrix placed = c.rotation;
        // The matrices work on row vectors, so the offset belongs in the fourth row.
        placed._41 = c.offset.x;
        placed._42 = c.offset.y;
        placed._43 = c.offset.z;
        // Both orders are tested because the answer may not depend on which box is taken as the
        // first.
        EXPECT_EQ(OrientedBoxesOverlap(Box(1.0f), identity, Box(1.0f), placed), c.overlap) << c.what;
        EXPECT_EQ(OrientedBoxesOverlap(Box(1.0f), placed, Box(1.0f), identity), c.overlap) << c.what << " swapped";
    }
}

// Height stays at 0, as the checks on these snapshots concern x, z and yaw.
InterpolationSnapshot Snap(float time, float yaw, float x, float z)
{
    return {time, yaw, Vector3(x, 0.0f, z)};
}

TEST(Interpolation, BlendsBetweenTheStatesAroundTheRenderTime)
{
    // Snapshots run from oldest to newest. The render time comes to 10.05, halfway between the
    // last two, so x blends from 2 to 4 into 3 and z from -4 to -8 into -6.
    const InterpolationSnapshot snapshots[4] = {Snap(9.8f, 0.0f, 0.0f, 0.0f), Snap(9.9f, 0.0f, 1.0f, 0.0f),
                                                Snap(10.0f, 3.1f, 2.0f, -4.0f), Snap(10.1f, -3.1f, 4.0f, -8.0f)};
    Vector3 position(99.0f, 0.0f, 99.0f);
    float yaw = 0.0f;
    ASSERT_TRUE(
        InterpolationController::Interpolate(snapshots, 10.2f - InterpolationController::kDelay, &position, &yaw));
    EXPECT_NEAR(position.x, 3.0f, 1e-3f);
    EXPECT_NEAR(position.z, -6.0f, 1e-3f);
    // From 3.1 to -3.1 the short way passes through pi.
    EXPECT_NEAR(yaw, 3.1f + 0.5f * (6.2831853f - 6.2f), 1e-3f);
}

TEST(Interpolation, ExtrapolatesRecentReportsAndFreezesOldOnes)
{
    // The last report is from 8.8. The first render time is 9.85, more than a second later, which
    // is too old: the call returns false and leaves both outputs as they were.
    const InterpolationSnapshot snapshots[4] = {Snap(8.5f, 0.0f, 0.0f, 0.0f), Snap(8.6f, 0.0f, 0.0f, 0.0f),
                                                Snap(8.7f, 0.0f, 1.0f, 0.0f), Snap(8.8f, 0.5f, 2.0f, 0.0f)};
    Vector3 position(7.0f, 0.0f, -7.0f);
    float yaw = 0.0f;
    EXPECT_FALSE(
        InterpolationController::Interpolate(snapshots, 10.0f - InterpolationController::kDelay, &position, &yaw));
    EXPECT_EQ(position, Vector3(7.0f, 0.0f, -7.0f));

    // Half a second after the last report it carries on at 10 units/s.
    ASSERT_TRUE(InterpolationController::Interpolate(snapshots, 9.3f, &position, &yaw));
    // The last two snapshots are 1 unit and 0.1 s apart, so half a second at that speed adds 5 to
    // the last x of 2. Yaw is not carried on: it stays at the last reported 0.5.
    EXPECT_NEAR(position.x, 7.0f, 1e-3f);
    EXPECT_FLOAT_EQ(yaw, 0.5f);
}

// With equal times the interval between two snapshots is zero, and dividing by it unguarded would
// give NaN or infinity. The render times lie before, at and after that single moment.
TEST(Interpolation, EqualTimesGiveNoNaN)
{
    InterpolationSnapshot snapshots[4];
    for (InterpolationSnapshot& snapshot : snapshots)
        snapshot = Snap(5.0f, 1.0f, 3.0f, -3.0f);
    for (float renderTime : {4.9f, 5.0f, 5.5f})
    {
        // The outputs start at the snapshots' own values, so the checks hold whether the call
        // writes them or leaves them alone; its result is not tested.
        Vector3 position(3.0f, 0.0f, -3.0f);
        float yaw = 1.0f;
        InterpolationController::Interpolate(snapshots, renderTime, &position, &yaw);
        EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.z) && std::isfinite(yaw)) << renderTime;
        EXPECT_EQ(position, Vector3(3.0f, 0.0f, -3.0f)) << renderTime;
    }
}

// One creature in a client world that is not ticked: each test sets mTime itself and calls the
// controller.
class InterpolatedCreature : public testing::Test
{
protected:
    InterpolatedCreature() : mWorld(World::kClient)
    {
        mCreature = new Creature(&mWorld);
        mWorld.AddObject(mCreature);
        // The world's reference is now the one that keeps the creature alive, until the destructor
        // removes it.
        mCreature->Release();
    }
    ~InterpolatedCreature() override { mWorld.RemoveObject(mCreature); }
    World mWorld;
    Creature* mCreature;
};

TEST_F(InterpolatedCreature, FollowsTheSnapshotsBehindTheWorldTime)
{
    InterpolationController controller(mCreature);
    mWorld.mTime = 1.0;
    // The reset fills the whole history with this one state, and each push then drops the oldest
    // entry.
    controller.ResetSnapshots(1.0f, 0.0f, Vector3(10.0f, 0.0f, -10.0f));
    mCreature->SetPosition(Vector3(10.0f, 0.0f, -10.0f));
    controller.PushSnapshot(1.1f, 0.0f, Vector3(11.0f, 0.0f, -10.0f));
    controller.PushUnreportedSnapshot(1.2f);
    controller.PushSnapshot(1.3f, 0.0f, Vector3(13.0f, 0.0f, -10.0f));
    // After three pushes, slot 2 holds the unreported snapshot at 1.2, which repeats the position
    // of the report before it.
    EXPECT_EQ(controller.mSnapshots[2].position, Vector3(11.0f, 0.0f, -10.0f));

    // The controller renders 0.15 s behind the clock, at 1.25, which is halfway between x = 11 at
    // 1.2 and x = 13 at 1.3.
    mWorld.mTime = 1.4;
    controller.Update(0.05f);
    EXPECT_NEAR(mCreature->mPosition.x, 12.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mCreature->mPosition.y, 0.0f) << "it stands on the ground";
}

TEST_F(InterpolatedCreature, APetGlidesToTheGroundTwiceAsFastFromBelow)
{
    mCreature->mId = StringDuplicate("ProwlerPet");
    InterpolationController controller(mCreature);
    struct Case
    {
        float height, expected;
    };
    // Flat ground at 0: the rate is the distance to it (at least 0.3),
    // doubled from below.
    const Case cases[] = {{2.0f, 1.6f}, {-1.0f, -0.8f}, {0.1f, 0.097f}};
    // The distance is multiplied by the rate and the time step to give the change. From 2.0 that
    // is 2 * 2 * 0.1 = 0.4, from -1.0 it is 1 * 2 * 0.1 = 0.2 after doubling, and from 0.1 the
    // minimum rate gives 0.1 * 0.3 * 0.1 = 0.003.
    for (const Case& c : cases)
    {
        mCreature->SetPosition(Vector3(10.0f, c.height, -10.0f));
        controller.ResetSnapshots(0.0f, 0.0f, mCreature->mPosition);
        mWorld.mTime = 0.05;
        controller.Update(0.1f);
        EXPECT_NEAR(mCreature->mPosition.y, c.expected, 1e-4f) << c.height;
    }
}

TEST_F(InterpolatedCreature, ACreatureSetToANewStateSnaps)
{
    InterpolationController controller(mCreature);
    controller.ResetSnapshots(1.0f, 0.0f, Vector3(10.0f, 0.0f, -10.0f));
    // Four pushes replace the whole history with a creature walking along x, ending at 14 at time
    // 1.4.
    for (int i = 1; i <= 4; ++i)
        controller.PushSnapshot(1.0f + 0.1f * i, 0.0f, Vector3(10.0f + i, 0.0f, -10.0f));

    // A message places the creature far away.
    mCreature->SetPosition(Vector3(80.0f, 0.0f, -40.0f));
    mCreature->mRotation = 2.0f;
    // Without this the next Update would take the position from the old history and pull the
    // creature back towards x = 14.
    controller.SnapToCreature();
    // With the delay these render at 1.3, 1.45 and 1.85: inside the old history, just past its end
    // and well into extrapolation. One stale snapshot left behind would move the creature in at
    // least one of them.
    for (double time : {1.45, 1.6, 2.0})
    {
        mWorld.mTime = time;
        controller.Update(0.05f);
        EXPECT_NEAR(mCreature->mPosition.x, 80.0f, 1e-4f) << time;
        EXPECT_NEAR(mCreature->mPosition.z, -40.0f, 1e-4f) << time;
        EXPECT_NEAR(mCreature->mRotation, 2.0f, 1e-4f) << time;
    }
}
} // namespace

namespace
{
// Adds objects with a single interaction box to the fixture's creatures. They are kept in a list
// of plain pointers, as the world holds the references.
class ObjectControllers : public ControllerFixture
{
protected:
    ~ObjectControllers() override
    {
        // This runs before the fixture's own destructor, so the world still exists when the
        // objects leave it.
        for (CompoundObject* object : mObjects)
            mWorld.RemoveObject(object);
    }
    // An object with one interactive box of 2 units a side at position.
    CompoundObject* AddObjectWithBox(const Vector3& position, bool interactive = true)
    {
        CompoundObject* object = new CompoundObject(&mWorld);
        object->mPosition = position;
        CompoundObjectPart* part = new CompoundObjectPart(&mWorld);
        part->mOwner = object;
        // The part is built by hand and not loaded from a file, so its world position is set here
        // to match the object's.
        part->mWorldPosition = position;
        part->mIsInteractive = interactive;
        part->mInteractionBoxSize = Vector3(2.0f, 2.0f, 2.0f);
        object->mParts.Add(part);
        mWorld.AddObject(object);
        object->Release();
        mObjects.push_back(object);
        return object;
    }
    std::vector<CompoundObject*> mObjects;
};

TEST_F(ObjectControllers, ApproachingAPartReportsStandingInItsBox)
{
    Creature* creature = AddCreature(mLight, Vector3(40.0f, 0.0f, -50.0f));
    CompoundObject* hidden = AddObjectWithBox(Vector3(60.0f, 0.0f, -50.0f), false);
    // An arbitrary destination, so that a change made for the part that is not interactive would
    // be noticed.
    creature->mDestination = Vector3(1.0f, 0.0f, -1.0f);
    EXPECT_FALSE(ApproachInteractiveParts(creature, hidden));
    EXPECT_EQ(creature->mDestination, Vector3(1.0f, 0.0f, -1.0f)) << "a part that is not interactive is ignored";

    CompoundObject* relic = AddObjectWithBox(Vector3(50.0f, 0.0f, -50.0f));
    EXPECT_FALSE(ApproachInteractiveParts(creature, relic));
    EXPECT_EQ(creature->mDestination, Vector3(50.0f, 0.0f, -50.0f)) << "walkable ground at the part itself";

    // The creature's body (radius 0.5) reaches the box's face at 1 unit.
    creature->SetPosition(Vector3(48.5f, 0.0f, -50.0f));
    // At 48.5 the body ends at 49, exactly on the box's face, and contact counts as standing in
    // it; at 48.4 it ends 0.1 short.
    EXPECT_TRUE(ApproachInteractiveParts(creature, relic));
    creature->SetPosition(Vector3(48.4f, 0.0f, -50.0f));
    EXPECT_FALSE(ApproachInteractiveParts(creature, relic));
}

// When the part's own place is not walkable, the approach point moves along x in small steps until
// it finds open ground, and gives up after a fixed number of tries.
TEST_F(ObjectControllers, ABlockedPartIsApproachedFromTheNearestOpenGround)
{
    Creature* creature = AddCreature(mLight, Vector3(40.0f, 0.0f, -51.0f));
    CompoundObject* relic = AddObjectWithBox(Vector3(50.3f, 0.0f, -51.0f));
    mWorld.mWalkableGrid = new WalkableGrid(mWorld.mTerrain->sizeX, mWorld.mTerrain->sizeZ);
    mWorld.mWalkableGrid->FillAll(255);
    struct Case
    {
        unsigned blockedCells;
        float expectedX;
    };
    // The point steps 0.2 units at a time, 11 tries at most, then the part's
    // own place is taken.
    const Case cases[] = {{1, 52.1f}, {2, 50.3f}};
    // Cell 25 covers x = 50 to 52. Starting at 50.3, nine steps of 0.2 give 52.1, the first point
    // beyond it. With cell 26 closed too, the ground is blocked up to 54, out of reach of the
    // tries, so the destination falls back to 50.3.
    for (const Case& c : cases)
    {
        for (unsigned i = 0; i < c.blockedCells; ++i)
            mWorld.mWalkableGrid->SetWalkability(25 + i, 25, 0);
        EXPECT_FALSE(ApproachInteractiveParts(creature, relic));
        EXPECT_NEAR(creature->mDestination.x, c.expectedX, 1e-3f) << c.blockedCells;
        EXPECT_FLOAT_EQ(creature->mDestination.z, -51.0f) << c.blockedCells;
    }
}

TEST_F(ObjectControllers, InteractingNeedsTheActionAndNoLock)
{
    Creature* creature = AddCreature(mLight, Vector3(40.0f, 0.0f, -50.0f));
    CompoundObject* relic = AddObjectWithBox(Vector3(40.0f, 0.0f, -50.0f));
    RecordingCallback* callback = new RecordingCallback(CALLBACK_INTERACT);
    creature->AddCreatureCallback(callback);
    // The creature's list keeps the callback alive from here on, so the plain pointer can still be
    // read below.
    callback->Release();

    EXPECT_FALSE(creature->InteractWith(relic)) << "without an Interact action";
    AddAction(creature, "Interact", TARGET_OBJECT, 1.0f);
    creature->mActionLockTime = 0.3f;
    EXPECT_FALSE(creature->InteractWith(relic)) << "while a skill's lock runs";
    // Both refusals have to happen before the callback is told, so its count is still zero.
    EXPECT_EQ(callback->mCalls, 0);
    creature->mActionLockTime = 0.0f;
    EXPECT_TRUE(creature->InteractWith(relic));
    EXPECT_EQ(callback->mCalls, 1);
}

// The player starts at 49 with a radius of 0.5 and the box's face is also at 49, so it already
// stands in the box and a single tick covers the arrival.
TEST_F(ObjectControllers, APlayerOrderedToAnObjectUsesItOnArrival)
{
    Creature* player = AddCreature(mLight, Vector3(49.0f, 0.0f, -50.0f));
    AddAction(player, "Interact", TARGET_OBJECT, 1.0f);
    CompoundObject* relic = AddObjectWithBox(Vector3(50.0f, 0.0f, -50.0f));
    player->SetTarget(relic, true);
    OrderController controller(player);
    controller.Update(0.05f);
    // The object stays the target after arrival; just the approach flag and the destination are
    // cleared.
    EXPECT_EQ(player->mTarget.Get(), relic);
    EXPECT_FALSE(player->mAttackTarget) << "the flag off ends the approach";
    EXPECT_EQ(player->mDestination, Vector3(0.0f, 0.0f, 0.0f)) << "it stopped where it stands";
}
} // namespace
