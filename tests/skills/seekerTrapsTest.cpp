/*
 * Tests mines and jaws that a creature lays on the ground, from the cast to the moment the trap
 * leaves the world. Laying a trap starts a clone of the learnt action, which plays on for as long
 * as the trap is armed, while the learnt prototype keeps the count of placed traps. The tests
 * therefore watch three things together: the trap creature found by its position, the clone
 * playing on its owner, and the messages sent to the owner. Durations are waited out at 30 ticks
 * to the second, and cases that share a world are kept apart by distance.
 */
#include "support/shippedSkillHarness.h"

#include "creatures/action.h"
#include "creatures/attack.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "platform/storage/storage.h"
#include "server/protocolMessages.h"
#include "skills/seeker/fragMine.h"
#include "skills/seeker/mithralJaws.h"
#include "skills/seeker/seekerTrap.h"
#include "support/testPaths.h"
#include "util/crc32.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The blast does 40 up to a distance of 1 and falls evenly to 10 at a distance of 4. An enemy at 3
// is two thirds of the way down and loses 10 + (1 - 2/3) * 30 = 20. The trigger range of 2 is
// smaller than the blast, which lets tests place an enemy that would be hurt but sets nothing off.
const char* const kMineLevel =
    R"(<level castingTime="0.1" cooldown="0" staminaCost="10" range="5" maximumNumberOfMines="2" minDamage="10" )"
    R"(minDamageRange="4" maxDamage="40" maxDamageRange="1" triggerRange="2" triggerDelay="0.5"/>)";
// The hold has two parts of one second each: first the victim cannot move, then it can but is
// still in the jaws. Snapping shut costs 15, and breaking out early costs another 12.
const char* const kJawsLevel =
    R"(<level castingTime="0.1" cooldown="0" staminaCost="10" range="5" maximumNumberOfJaws="2" damageOnSnap="15" )"
    R"(damageOnBreak="12" triggerRange="1.5" heldDuration="1" heldBreakableDuration="1"/>)";

// The traps are creatures loaded from the shipped files.
class SeekerTraps : public ShippedSkillHarness
{
protected:
    Creature* NewSeeker(const Vector3& at, const char* team = "Light")
    {
        Creature* seeker = AddCreature(at, team);
        MakePlayer(seeker);
        Learn(seeker, "FragMine", kMineLevel, 1);
        Learn(seeker, "MithralJaws", kJawsLevel, 1);
        seeker->RecalculateAttributes();
        return seeker;
    }

    // Lays a trap at the Seeker's feet, a little ahead, and lets the casting
    // pass.
    bool Lay(Creature* seeker, const char* name, const Vector3& at)
    {
        // Half a unit beside the point is within the action's range of 1. The destination is moved
        // along so that the Seeker does not walk off, and the lock is cleared so that traps can be
        // laid one right after another.
        seeker->SetPosition(at + Vector3(0.5f, 0.0f, 0.0f));
        seeker->mDestination = seeker->mPosition;
        seeker->mActionLockTime = 0.0f;
        ActionTarget aim;
        aim.mKind = TARGET_AREA;
        aim.mPosition = at;
        aim.mRadius = 1.0f;
        const bool laid = seeker->UseAction(seeker->GetAction(name), aim, -1);
        // Five ticks are about 0.17 seconds, enough for the cast of 0.1. The result only says
        // whether the action started, not whether a trap now stands.
        Tick(5);
        return laid;
    }

    // The trap standing on a point, if any: one whose time has run out is
    // on its way out of the world.
    Creature* TrapAt(const Vector3& at)
    {
        for (Creature* creature : mWorld.mCreatures)
        {
            const float dx = creature->mPosition.x - at.x, dz = creature->mPosition.z - at.z;
            // A removal time of -1 marks a creature that is still in the world. The squared
            // distance of 0.01 allows 0.1 around the point, and height is ignored.
            if (IsSeekerTrap(creature) && creature->mRemovedTime == -1.0f && dx * dx + dz * dz < 0.01f)
            {
                return creature;
            }
        }
        return nullptr;
    }

    int TrapsInWorld()
    {
        int traps = 0;
        for (Creature* creature : mWorld.mCreatures)
        {
            traps += IsSeekerTrap(creature) && creature->mRemovedTime == -1.0f ? 1 : 0;
        }
        return traps;
    }

    // The placed counts and maxima the player's button was shown for a trap.
    std::vector<std::pair<int, int>> Charges(const char* name)
    {
        std::vector<std::pair<int, int>> shown;
        for (const Message& message : MessagesOf(PACKET_ACTION_TIMER))
        {
            NetPacket packet;
            packet.SetBytes(message.bytes.data(), unsigned(message.bytes.size()));
            ActionTimerMessage timer;
            // The fields count only after a successful read, so that check comes first. The hash
            // tells the button of one trap from that of the other, and the pairs keep the order in
            // which they were sent.
            if (timer.Read(packet) && timer.mKind == ActionTimerMessage::kCharges && timer.mHash == Crc32(name))
            {
                shown.emplace_back(timer.mFirst, timer.mSecond);
            }
        }
        return shown;
    }

    bool WasTold(const char* text)
    {
        for (const Message& message : MessagesOf(PACKET_SYSTEM_MESSAGE))
        {
            // The search starts at the sixth byte and accepts the text anywhere after it.
            if (std::string(message.bytes.begin() + 5, message.bytes.end()).find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    // A swing of the creature, to hurt a trap as a fight would.
    void Hurt(Creature* trap, Creature* by, float amount)
    {
        // The swing is needed only for the one call, and the reference made here is given back
        // right after it. An amount of 1000 is used to kill a mine, and 1 just to touch the jaws.
        auto* swing = new Attack("Attack");
        swing->mExecutor = by;
        Damage damage;
        damage.ClearAmounts();
        damage.mPhysical = Vector3(amount, 0.0f, 0.0f);
        damage.mLethal = true;
        damage.mKind = DAMAGE_WEAPON;
        trap->TakeDamage(damage, by, swing, nullptr);
        swing->Release();
    }

    static float Lost(Creature* creature) { return creature->mHealth.maximum - creature->mHealth.current; }
};
} // namespace

TEST_F(SeekerTraps, APlacedTrapIsAHiddenPassableCreatureOfTheSeekersTeamWithoutAController)
{
    Creature* seeker = NewSeeker(Vector3(6, 0, -6));
    for (const char* name : {"FragMine", "MithralJaws"})
    {
        SCOPED_TRACE(name);
        // The two points are 10 apart, because jaws laid close to the mine would be refused.
        const Vector3 at = std::string(name) == "FragMine" ? Vector3(6, 0, -6) : Vector3(6, 0, -16);
        ASSERT_TRUE(Lay(seeker, name, at));
        Creature* trap = TrapAt(at);
        ASSERT_NE(trap, nullptr);
        EXPECT_STREQ(trap->mId, name);
        EXPECT_TRUE(trap->mInanimate);
        EXPECT_TRUE(trap->mNoCreatureCollision);
        EXPECT_EQ(trap->mInvisible, 1);
        EXPECT_EQ(trap->mTeam, seeker->mTeam);
        EXPECT_EQ(trap->mController, nullptr);
        EXPECT_EQ(trap->mTargetable, std::string(name) == "FragMine") << "only the mine can be aimed at";
        EXPECT_GE(trap->mRotation, 0.0f);
        EXPECT_LT(trap->mRotation, 3.15f);
        EXPECT_FLOAT_EQ(seeker->GetAction(name)->mRange, 1.0f) << "laid at the feet whatever the level says";
        // The clone runs the trap; the button shows one of two.
        EXPECT_TRUE(seeker->HasPlayingAction(name));
        EXPECT_EQ(Charges(name), (std::vector<std::pair<int, int>>{{1, 2}}));
    }
    // Traps stay armed when the Seeker dies.
    seeker->Die();
    Tick(10);
    EXPECT_TRUE(seeker->HasPlayingAction("FragMine"));
    EXPECT_NE(TrapAt(Vector3(6, 0, -6)), nullptr);
}

TEST_F(SeekerTraps, ATrapNearAnotherOfTheTeamIsRefusedForFree)
{
    // The last number is the distance between the two points. Between mines 4.0 is refused and 4.2
    // is accepted, so the limit lies between them.
    const struct
    {
        const char* what;
        const char* first;
        bool byTeamMate;
        const char* second;
        float apart;
        bool laid;
    } cases[] = {
        {"a mine by a mine", "FragMine", false, "FragMine", 4.0f, false},
        {"jaws by a mine", "FragMine", false, "MithralJaws", 2.0f, false},
        {"a mine by a team-mate's jaws", "MithralJaws", true, "FragMine", 4.0f, false},
        {"a mine just far enough away", "FragMine", false, "FragMine", 4.2f, true},
    };
    float row = -4.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* seeker = NewSeeker(Vector3(4, 0, row));
        // Without a team-mate in the case, one Seeker lays both traps.
        Creature* mate = c.byTeamMate ? NewSeeker(Vector3(4, 0, row)) : seeker;
        const Vector3 first(4, 0, row), second(4.0f + c.apart, 0.0f, row);
        // Rows 7 apart keep the traps of one case from blocking those of the next.
        row -= 7.0f;
        ASSERT_TRUE(Lay(mate, c.first, first));
        // Cleared after the first trap, so that a refusal found below belongs to the second. The
        // stamina is read here for the same reason, after the first trap has been paid for.
        mMessages.clear();
        const float stamina = seeker->mStamina.current;
        EXPECT_EQ(Lay(seeker, c.second, second), c.laid);
        EXPECT_EQ(TrapAt(second) != nullptr, c.laid);
        if (!c.laid)
        {
            EXPECT_FLOAT_EQ(seeker->mStamina.current, stamina);
            EXPECT_TRUE(WasTold("%game.ui.trapTooClose%"));
            // When both traps are of one kind, the first one's clone plays under the same name, so
            // the check has a meaning only for two different kinds.
            EXPECT_FALSE(seeker->HasPlayingAction(c.second) && std::string(c.first) != c.second);
        }
    }
    // A trap of the other team is no obstacle.
    Creature* enemy = NewSeeker(Vector3(28, 0, -4), "Dark");
    // This point is one unit from the mine of the first case, far inside the distance that a
    // team's own traps must keep.
    EXPECT_TRUE(Lay(enemy, "FragMine", Vector3(4.0f, 0.0f, -5.0f)));
}

TEST_F(SeekerTraps, OneMineTooManyTakesTheOldestAwayWithoutABang)
{
    Creature* seeker = NewSeeker(Vector3(4, 0, -4));
    const Vector3 points[] = {Vector3(4, 0, -4), Vector3(12, 0, -4), Vector3(20, 0, -4)};
    ASSERT_TRUE(Lay(seeker, "FragMine", points[0]));
    ASSERT_TRUE(Lay(seeker, "FragMine", points[1]));
    Creature* oldest = TrapAt(points[0]);
    ASSERT_NE(oldest, nullptr);
    // An enemy outside the trigger range but within the blast of the oldest.
    Creature* enemy = AddCreature(points[0] + Vector3(0, 0, -3), "Dark");
    ASSERT_TRUE(Lay(seeker, "FragMine", points[2]));
    // Shown: one, two, three while the oldest clone still plays, then two.
    EXPECT_EQ(Charges("FragMine"), (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {3, 2}, {2, 2}}));
    EXPECT_GT(oldest->mRemovalCountdown, 0.0f);
    EXPECT_LE(oldest->mRemovalCountdown, 1.0f);
    Tick(40);
    EXPECT_EQ(TrapAt(points[0]), nullptr) << "gone a second later";
    EXPECT_NE(TrapAt(points[1]), nullptr);
    EXPECT_NE(TrapAt(points[2]), nullptr);
    // At a distance of 3 the blast would have cost this enemy 20, so no loss means that the oldest
    // mine did not go off.
    EXPECT_FLOAT_EQ(Lost(enemy), 0.0f);
    auto* prototype = dynamic_cast<FragMineAction*>(seeker->GetAction("FragMine"));
    ASSERT_NE(prototype, nullptr);
    // The count is read from the learnt prototype, since the clones that play each stand for a
    // single mine.
    EXPECT_EQ(prototype->mPlacedCount, 2);
}

TEST_F(SeekerTraps, AnEnemyTriggersTheMineWhichHurtsByDistanceAfterItsDelay)
{
    Creature* seeker = NewSeeker(Vector3(16, 0, -16));
    const Vector3 at(16, 0, -16);
    ASSERT_TRUE(Lay(seeker, "FragMine", at));
    seeker->SetPosition(Vector3(16, 0, -30));
    Creature* mine = TrapAt(at);
    ASSERT_NE(mine, nullptr);
    // Near the mine: an ally, an idle enemy pet, an enemy standing off.
    Creature* ally = AddCreature(at + Vector3(0.5f, 0, 0), "Light");
    // At 1 from the mine the pet is well inside the trigger range of 2, so distance is not what
    // keeps the mine quiet.
    Creature* pet = AddCreature(at + Vector3(-1.0f, 0, 0), "Dark");
    pet->mId = StringDuplicate("ProwlerPet");
    pet->mAi = StringDuplicate("ProwlerPet");
    Creature* far = AddCreature(at + Vector3(0, 0, 3.0f), "Dark");
    Tick(30);
    auto* clone = dynamic_cast<FragMineAction*>(seeker->GetPlayingAction("FragMine", -1));
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->mTriggerTime, -1.0f) << "allies and pets never set it off";
    // An enemy steps within the trigger range: the mine goes off half a
    // second later, however quickly the enemy leaves again.
    Creature* walker = AddCreature(at + Vector3(0, 0, -1.0f), "Dark");
    Tick();
    EXPECT_NE(clone->mTriggerTime, -1.0f);
    // Eight away is beyond the blast range of 4, so the walker sets the mine off and still goes
    // unhurt.
    walker->SetPosition(at + Vector3(0, 0, -8.0f));
    // Ten ticks are a third of a second, short of the trigger delay of 0.5; the next ten bring it
    // to two thirds and past the blast.
    Tick(10);
    EXPECT_FLOAT_EQ(Lost(far), 0.0f);
    Tick(10);
    EXPECT_NEAR(Lost(far), 10.0f + (1.0f - 2.0f / 3.0f) * 30.0f, 0.01f);
    EXPECT_FLOAT_EQ(Lost(walker), 0.0f);
    EXPECT_FLOAT_EQ(Lost(ally), 0.0f);
    EXPECT_FLOAT_EQ(Lost(pet), 0.0f);
    EXPECT_FALSE(seeker->HasPlayingAction("FragMine"));
    // Time for the spent mine to leave the world, after which the owner's count must be back at
    // zero.
    Tick(40);
    EXPECT_EQ(TrapsInWorld(), 0);
    EXPECT_EQ(dynamic_cast<FragMineAction*>(seeker->GetAction("FragMine"))->mPlacedCount, 0);
}

TEST_F(SeekerTraps, AMineHurtAndKilledStillGoesOffAtItsPoint)
{
    Creature* seeker = NewSeeker(Vector3(16, 0, -16));
    const Vector3 at(16, 0, -16);
    ASSERT_TRUE(Lay(seeker, "FragMine", at));
    seeker->SetPosition(Vector3(16, 0, -30));
    Creature* mine = TrapAt(at);
    ASSERT_NE(mine, nullptr);
    // Out of the trigger range, in the blast.
    Creature* enemy = AddCreature(at + Vector3(3, 0, 0), "Dark");
    // Shows that the enemy at 3 does not trigger the mine by itself, so the blast further down can
    // only come from the killing.
    Tick(10);
    EXPECT_FLOAT_EQ(Lost(enemy), 0.0f);
    Hurt(mine, enemy, 1000.0f);
    EXPECT_FALSE(mine->IsAlive());
    Tick(20);
    EXPECT_NEAR(Lost(enemy), 10.0f + (1.0f - 2.0f / 3.0f) * 30.0f, 0.01f);
    EXPECT_FALSE(seeker->HasPlayingAction("FragMine"));
}

TEST_F(SeekerTraps, TheJawsCatchTheFirstEnemyAndHoldIt)
{
    Creature* seeker = NewSeeker(Vector3(16, 0, -16));
    const Vector3 at(16, 0, -16);
    ASSERT_TRUE(Lay(seeker, "MithralJaws", at));
    seeker->SetPosition(Vector3(16, 0, -30));
    Creature* jaws = TrapAt(at);
    ASSERT_NE(jaws, nullptr);
    Creature* ally = AddCreature(at + Vector3(0.5f, 0, 0), "Light");
    Tick(5);
    EXPECT_EQ(jaws->mInvisible, 1) << "an ally does not spring them";
    Creature* victim = AddCreature(at + Vector3(0, 0, 1.0f), "Dark");
    // The victim is caught while walking, so the hold has a movement to stop.
    victim->SetDestination(at + Vector3(10, 0, 1.0f), false);
    Tick();
    EXPECT_EQ(jaws->mInvisible, 0) << "sprung jaws show themselves";
    // The jaws were laid at z -16 and the victim stands at -15, so equal z values show that they
    // moved over to it.
    EXPECT_NEAR(jaws->mPosition.z, victim->mPosition.z, 0.01f) << "and close on their victim";
    EXPECT_NEAR(Lost(victim), 15.0f, 0.01f);
    EXPECT_FLOAT_EQ(Lost(ally), 0.0f);
    EXPECT_EQ(victim->mImmobilized, 1);
    ASSERT_NE(victim->GetEffect("MithralJaws", nullptr), nullptr);
    EXPECT_FALSE(seeker->HasPlayingAction("MithralJaws")) << "sprung jaws are spent";
    // While they hold, the jaws have ten seconds left; the tolerance covers the tick that has
    // already run. Letting go cuts this to a second at most.
    EXPECT_NEAR(jaws->mRemovalCountdown, 10.0f, 0.05f);
    // Held: it does not get away while the hold lasts.
    const Vector3 caughtAt = victim->mPosition;
    victim->SetDestination(at + Vector3(10, 0, 1.0f), false);
    Tick(10);
    EXPECT_NEAR(victim->mPosition.x, caughtAt.x, 1e-4f);
    // Calls off the walk ordered above. Otherwise the victim would set off as soon as it could
    // move and break out early, at the cost of 12.
    victim->SetDestination(victim->mPosition, false);
    // Standing still through the hold and the breakable time costs nothing.
    Tick(25);
    EXPECT_EQ(victim->mImmobilized, 0);
    ASSERT_NE(victim->GetEffect("MithralJaws", nullptr), nullptr);
    Tick(30);
    EXPECT_EQ(victim->GetEffect("MithralJaws", nullptr), nullptr);
    EXPECT_NEAR(Lost(victim), 15.0f, 0.01f);
    EXPECT_LE(jaws->mRemovalCountdown, 1.0f) << "the jaws go a second after they let go";
    Tick(40);
    EXPECT_EQ(TrapsInWorld(), 0);
    ExpectCountersAtZero();
}

TEST_F(SeekerTraps, PullingFreeOfTheJawsEarlyHurts)
{
    Creature* seeker = NewSeeker(Vector3(16, 0, -16));
    const Vector3 at(16, 0, -16);
    ASSERT_TRUE(Lay(seeker, "MithralJaws", at));
    seeker->SetPosition(Vector3(16, 0, -30));
    Creature* victim = AddCreature(at + Vector3(0, 0, 1.0f), "Dark");
    Tick();
    ASSERT_NE(victim->GetEffect("MithralJaws", nullptr), nullptr);
    // Pushed out of the jaws while still held.
    Tick(5);
    // A shift of 0.6 is enough to count as leaving the jaws. It comes about 0.17 seconds into the
    // hold, so the price of breaking out is added to that of the snap.
    victim->SetPosition(victim->mPosition + Vector3(0.6f, 0, 0));
    Tick();
    EXPECT_NEAR(Lost(victim), 15.0f + 12.0f, 0.01f);
    EXPECT_EQ(victim->GetEffect("MithralJaws", nullptr), nullptr);
    EXPECT_EQ(victim->mImmobilized, 0);
    ExpectCountersAtZero();
}

TEST_F(SeekerTraps, JawsSprungWithoutAVictimAreSpentAndNeverCatchAnInanimateCreature)
{
    const struct
    {
        const char* what;
        bool hurt;
        bool enemyTrap;
    } cases[] = {
        {"hurt with nobody near", true, false},
        {"sprung by an enemy's trap", false, true},
    };
    float row = -4.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* seeker = NewSeeker(Vector3(16, 0, row));
        const Vector3 at(16, 0, row);
        row -= 10.0f;
        ASSERT_TRUE(Lay(seeker, "MithralJaws", at));
        seeker->SetPosition(seeker->mPosition + Vector3(10, 0, 0));
        Creature* jaws = TrapAt(at);
        ASSERT_NE(jaws, nullptr);
        // Six away is outside the trigger range of 1.5, so this enemy cannot spring the jaws until
        // it is moved onto them below.
        Creature* enemy = AddCreature(at + Vector3(6, 0, 0), "Dark");
        if (c.hurt)
        {
            Hurt(jaws, enemy, 1.0f);
        }
        else
        {
            Creature* trap = AddCreature(at + Vector3(0.5f, 0, 0), "Dark");
            // An ordinary creature with this flag set plays the part of the enemy's trap. It
            // springs the jaws but is not held by them.
            trap->mInanimate = true;
        }
        Tick();
        EXPECT_FALSE(seeker->HasPlayingAction("MithralJaws"));
        EXPECT_EQ(jaws->mInvisible, c.hurt ? 1 : 0) << "jaws sprung by a blow stay hidden";
        // An enemy walking in afterwards is not caught.
        enemy->SetPosition(at);
        Tick(5);
        EXPECT_EQ(enemy->GetEffect("MithralJaws", nullptr), nullptr);
        EXPECT_FLOAT_EQ(Lost(enemy), 0.0f);
        EXPECT_LE(jaws->mRemovalCountdown, 1.0f);
    }
}

TEST_F(SeekerTraps, ATrapWhoseFileFailsToLoadSpendsTheCastAndPlacesNothing)
{
    Creature* seeker = NewSeeker(Vector3(16, 0, -16));
    // Changed only after the Seeker has been set up, so that the trap's own file is what can no
    // longer be found.
    GetStorage()->SetRoot(MIRELUNE_TEST_FIXTURES_DIR);
    const float stamina = seeker->mStamina.current;
    Lay(seeker, "FragMine", Vector3(16, 0, -16));
    EXPECT_EQ(TrapsInWorld(), 0);
    EXPECT_FALSE(seeker->HasPlayingAction("FragMine"));
    // The cast is paid for even though no trap appears, unlike a refusal for standing too close,
    // which is free.
    EXPECT_LT(seeker->mStamina.current, stamina);
    EXPECT_EQ(dynamic_cast<FragMineAction*>(seeker->GetAction("FragMine"))->mPlacedCount, 0);
    EXPECT_TRUE(Charges("FragMine").empty());
}

TEST_F(SeekerTraps, EveryEndOfTheHoldLetsTheVictimGo)
{
    const char* const ends[] = {"pulled free", "held to the end", "killed", "taken out of the world"};
    float row = -4.0f;
    // Copying each entry into a std::string makes the comparisons below compare text rather than
    // pointers.
    for (const std::string end : ends)
    {
        SCOPED_TRACE(end);
        Creature* seeker = NewSeeker(Vector3(16, 0, row));
        const Vector3 at(16, 0, row);
        row -= 7.0f;
        ASSERT_TRUE(Lay(seeker, "MithralJaws", at));
        seeker->SetPosition(seeker->mPosition + Vector3(10, 0, 0));
        Creature* victim = AddCreature(at + Vector3(0, 0, 1.0f), "Dark");
        Tick();
        ASSERT_EQ(victim->mImmobilized, 1);
        if (end == "pulled free")
        {
            victim->SetPosition(victim->mPosition + Vector3(0, 0, 0.6f));
        }
        else if (end == "killed")
        {
            victim->Die();
        }
        else if (end == "taken out of the world")
        {
            // The checks after the wait still read the victim, so they rely on the object
            // outliving its removal from the world.
            mWorld.RemoveObject(victim);
        }
        // Past the hold and the breakable time, and the jaws' last second.
        Tick(110);
        EXPECT_EQ(victim->mImmobilized, 0);
        EXPECT_EQ(victim->GetEffect("MithralJaws", nullptr), nullptr);
        EXPECT_EQ(TrapAt(victim->mPosition), nullptr) << "the jaws go with the hold";
    }
    // Checked after all four endings, so a counter left up by any of them would show.
    ExpectCountersAtZero();
}

TEST_F(SeekerTraps, ACastStoppedBeforeTheTrapStandsPlacesNothingAndCostsNoCount)
{
    Creature* seeker = NewSeeker(Vector3(16, 0, -16));
    // Too tired to lay one.
    seeker->mStamina.current = 5.0f;
    // The level asks for 10 stamina and only 5 are left.
    EXPECT_FALSE(seeker->GetAction("FragMine")->CanUse(seeker));
    seeker->mStamina.current = seeker->mStamina.maximum;
    // Interrupted while kneeling.
    ActionTarget aim;
    aim.mKind = TARGET_AREA;
    aim.mPosition = seeker->mPosition;
    aim.mRadius = 1.0f;
    // Used directly and not through Lay, whose five ticks would complete the cast. A single tick
    // is about 0.03 seconds of the 0.1, so the interruption finds the Seeker still casting.
    ASSERT_TRUE(seeker->UseAction(seeker->GetAction("FragMine"), aim, -1));
    Tick();
    ASSERT_TRUE(seeker->InterruptActions("HighDamage"));
    Tick();
    EXPECT_FALSE(seeker->HasPlayingAction("FragMine"));
    EXPECT_EQ(TrapsInWorld(), 0);
    EXPECT_GT(seeker->mActionLockTime, 0.4f) << "the Seeker gets up first";
    EXPECT_EQ(dynamic_cast<FragMineAction*>(seeker->GetAction("FragMine"))->mPlacedCount, 0);
    EXPECT_TRUE(Charges("FragMine").empty());
    // Runs well past the original casting time, to show that the stopped cast does not place its
    // trap late.
    Tick(10);
    EXPECT_EQ(TrapsInWorld(), 0);
}
