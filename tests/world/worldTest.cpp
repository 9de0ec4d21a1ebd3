/*
 * Checks how World files, numbers, updates and drops its objects, how its clock follows the raw
 * time, and in what order a teardown ends things. The usual path is to create an object, add it
 * and release the creator's reference; the world then holds the last one, and the raw pointer is
 * good only until the object is removed. Tests of network messages join a Server to a transport
 * that records what is sent, and flush the merge packet before reading it. A new world's first
 * Update counts as a step of zero, so tests that need time to pass call it once beforehand.
 */
#include "world/world.h"

#include "creatures/action.h"
#include "creatures/effect.h"
#include "creatures/team.h"
#include "server/gameMode.h"
#include "server/server.h"
#include "support/assertions.h"
#include "support/capturingNetServer.h"
#include "util/log.h"
#include "world/liveCounts.h"
#include "world/sortedRenderList.h"
#include "worldTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>

namespace
{
// Adds nothing to its base; it groups the tests that need a scratch folder for the log and for
// files they write.
class WorldRegistry : public InScratchFolder
{
};

// Packs the letter into the top byte and the number into the low 24 bits: Id('C', 1) is
// 0x43000001. The number must fit in 24 bits or it would spill into the letter, and the cast
// through uint8_t keeps a negative char from spreading its sign.
uint32_t Id(char letter, uint32_t number)
{
    return (uint32_t(uint8_t(letter)) << 24) | number;
}

// The messages the capturing transport saw, by type byte.
std::vector<std::vector<uint8_t>> OfType(const CapturingNetServer& net, uint8_t type)
{
    std::vector<std::vector<uint8_t>> found;
    for (const CapturingNetServer::Sent& sent : net.Messages())
    {
        // An empty message has no type byte, so that is tested before bytes[0] is read.
        if (!sent.bytes.empty() && sent.bytes[0] == type)
        {
            found.push_back(sent.bytes);
        }
    }
    return found;
}

// Reads the low byte first: 07 00 00 43 gives 0x43000007. The caller must make sure that four
// bytes exist from the given position on.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}
} // namespace

TEST(WorldId, NewObjectsCarryTheirLetterAndAllNumberBits)
{
    // Built without a world, so nothing has numbered them and the 24 number bits are all set: the
    // creature's value is 0x43FFFFFF.
    auto* creature = new Creature(nullptr);
    EXPECT_EQ(creature->mWorldId.GetValue(), Id('C', 0xFFFFFF));
    auto* object = new CompoundObject(nullptr);
    EXPECT_EQ(object->mWorldId.GetValue(), Id('O', 0xFFFFFF));
    auto* plain = new ProbeObject(nullptr, WorldId::UNKNOWN);
    // The unknown type has 0xFF as its letter byte, which together with the unset number makes all
    // 32 bits ones.
    EXPECT_EQ(plain->mWorldId.GetValue(), 0xFFFFFFFFu);
    EXPECT_EQ(plain->mWorldId.GetType(), WorldId::Type::UNKNOWN);
    // An object without a world counts as running on the client.
    EXPECT_TRUE(plain->IsRunningOnClient());
    // No world took a reference, so these calls drop the last one.
    creature->Release();
    object->Release();
    plain->Release();
}

TEST_F(WorldRegistry, ServerNumbersEveryTypeFromOneCounterAndKeepsTheLetter)
{
    World world(World::kServer);
    auto* creature = new ProbeCreature(&world);
    auto* object = new CompoundObject(&world);
    auto* sound = new ProbeObject(&world, 'S');
    auto* area = new ProbeObject(&world, 'E');
    // The pointers have different classes, so the list needs its common base type spelled out.
    for (WorldObject* o : std::initializer_list<WorldObject*>{creature, object, sound, area})
    {
        world.AddObject(o);
        // The world has taken its own reference by now, so giving up the creator's leaves the
        // object alive.
        o->Release();
    }
    EXPECT_EQ(creature->mWorldId.GetValue(), Id('C', 0));
    EXPECT_EQ(object->mWorldId.GetValue(), Id('O', 1));
    EXPECT_EQ(sound->mWorldId.GetValue(), Id('S', 2));
    EXPECT_EQ(area->mWorldId.GetValue(), Id('E', 3));
    // -1 stands for no local index; a server hands out world ids instead.
    EXPECT_EQ(creature->mLocalIndex, -1);
    EXPECT_EQ(world.mWorldIdCounter, 4u);
    EXPECT_FALSE(sound->IsRunningOnClient());

    // Filed by type: creatures and effect areas have lists of their own and
    // get no added-to-world call.
    EXPECT_EQ(world.mCreatures.Size(), 1u);
    EXPECT_EQ(world.mEffectAreas.Size(), 1u);
    // The compound object and the sound share the general list.
    EXPECT_EQ(world.mObjects.Size(), 2u);
    EXPECT_EQ(sound->mAdded, 1);
    EXPECT_EQ(area->mAdded, 0);

    EXPECT_EQ(world.GetObject(WorldId(Id('C', 0))), creature);
    EXPECT_EQ(world.GetObject(WorldId(Id('O', 1))), object);
    EXPECT_EQ(world.GetObject(WorldId(Id('S', 2))), sound);
    EXPECT_EQ(world.GetObject(WorldId(Id('E', 3))), nullptr) << "effect areas are never found by id";
    EXPECT_EQ(world.GetObject(WorldId(Id('C', 1))), nullptr) << "the letter is part of the id";
    EXPECT_EQ(world.GetObject(WorldId(Id('S', 9))), nullptr);
}

TEST_F(WorldRegistry, ClientAndEditorWorldsHandOutLocalIndicesAndKeepIds)
{
    for (int mode : {World::kClient, World::kEditor})
    {
        // A new world for each mode, so the local indices start again at 0.
        World world(mode);
        auto* first = new CompoundObject(&world);
        auto* second = new ProbeCreature(&world);
        world.AddObject(first);
        world.AddObject(second);
        first->Release();
        second->Release();
        EXPECT_EQ(first->mLocalIndex, 0);
        EXPECT_EQ(second->mLocalIndex, 1);
        // The number stays unset here and the world's id counter does not move; the local index
        // tells the objects apart instead.
        EXPECT_EQ(first->mWorldId.GetValue(), Id('O', 0xFFFFFF));
        EXPECT_EQ(world.mWorldIdCounter, 0u);
        EXPECT_TRUE(first->IsRunningOnClient());
    }
}

TEST_F(WorldRegistry, UnknownIdWarnsAndStillSearchesTheObjects)
{
    World world(World::kClient);
    auto* object = new ProbeObject(&world, 'P');
    world.AddObject(object);
    object->Release();
    // The id is changed after the object is in, because AddObject asserts that the type is known.
    object->mWorldId.SetValue(0xFF000007);

    // The lookup succeeds in spite of the warning, and the warning shows just the low 24 bits,
    // here 7.
    EXPECT_EQ(world.GetObject(WorldId(0xFF000007)), object);
    EXPECT_NE(ReadLog().find("WARNING : World::GetObject, worldId with UNKNOWN type requested (7)\n"),
              std::string::npos);
}

// Lines of the world and of a creature's file go through the log's sink: a
// program that installs none (a benchmark, a tool) leaves application.log
// alone, which only the game program writes.
TEST_F(WorldRegistry, WarningsReachOnlyTheInstalledLog)
{
    // A log left from earlier would make the check for its absence fail.
    std::filesystem::remove("application.log");
    const LogSink previous = GetLogSink();
    SetLogSink(nullptr);
    World world(World::kServer);
    world.GetObject(WorldId(0xFF000001));
    auto* creature = new ProbeCreature(&world);
    {
        std::ofstream("notACreature.xml") << "<creature version=\"3.0\"/>";
    }
    EXPECT_FALSE(creature->Load("notACreature.xml"));
    // Put back before the checks, since the second half of the test needs a working log again.
    SetLogSink(previous);
    EXPECT_FALSE(std::filesystem::exists("application.log"));
    // With the sink both lines are written.
    world.GetObject(WorldId(0xFF000002));
    // The file is refused with or without a sink; what changes is whether the refusal is reported.
    EXPECT_FALSE(creature->Load("notACreature.xml"));
    // The creature was never added to the world, so this drops its last reference.
    creature->Release();
    // The number 2 belongs to the second lookup, so the line cannot come from the call made
    // without a sink.
    EXPECT_NE(ReadLog().find("WARNING : World::GetObject, worldId with UNKNOWN type requested (2)"), std::string::npos);
    EXPECT_NE(ReadLog().find("WARNING : Creature::Load : Not a creature file"), std::string::npos);
}

TEST_F(WorldRegistry, UnknownIdWarningsFromTheNetworkCannotFloodTheLog)
{
    World world(World::kServer);
    for (int i = 0; i < 1000; ++i)
    {
        // The ids all differ, so the limit has to act on the number of warnings and not merely on
        // repeated ones.
        world.GetObject(WorldId(0xFF000000u | uint32_t(i)));
    }
    int lines = CountOccurrences(ReadLog(), "UNKNOWN type requested");
    // At least one warning must get through; the loose upper bound leaves the exact limit open.
    EXPECT_GE(lines, 1);
    EXPECT_LT(lines, 100);
}

TEST_F(WorldRegistry, RemoveTakesTheObjectOutOfEveryListAndReleasesIt)
{
    World world(World::kServer);
    bool destroyed = false;
    auto* object = new ProbeObject(&world, 'S', &destroyed);
    // Both flags have to be set before AddObject, which files the object into the two extra lists
    // by them.
    object->mIsInteractive = true;
    object->mHasMapIcon = true;
    world.AddObject(object);
    object->Release();
    EXPECT_EQ(world.mInteractiveObjects.Size(), 1u);
    EXPECT_EQ(world.mMapIconObjects.Size(), 1u);

    // An object the world does not hold is left alone.
    auto* stranger = new ProbeObject(&world, 'S');
    world.RemoveObject(stranger);
    world.RemoveObject(nullptr);
    // The count must stay at 1: releasing an object that the world never took would free it under
    // its owner.
    EXPECT_EQ(stranger->GetNumReferences(), 1u);
    EXPECT_EQ(stranger->mRemoved, 0);
    stranger->Release();

    // The world holds the last reference, so this also destroys the object, and the pointer is
    // dead from here on.
    world.RemoveObject(object);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(world.mObjects.IsEmpty());
    EXPECT_TRUE(world.mInteractiveObjects.IsEmpty());
    EXPECT_TRUE(world.mMapIconObjects.IsEmpty());
}

TEST_F(WorldRegistry, FinalReleaseOfARegisteredObjectLeavesTheWorldFirst)
{
    World world(World::kServer);
    bool destroyed = false;
    auto* object = new ProbeObject(&world, 'S', &destroyed);
    object->mHasMapIcon = true;
    world.AddObject(object);
    object->Release();
    ASSERT_EQ(object->GetNumReferences(), 1u);

    // The world's reference is the last: releasing it from outside must not
    // leave the world's lists pointing at freed memory.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(world.mObjects.IsEmpty());
    EXPECT_TRUE(world.mMapIconObjects.IsEmpty());
    std::string log = ReadLog();
    // The misuse is survived but still reported, and exactly once, so leaving the world inside the
    // final release does not set off a second one.
    EXPECT_EQ(CountOccurrences(log, " - ERROR : WorldObject doing final release when still in world\n"), 1) << log;
}

TEST(WorldRegistryDeath, RefusesNullAndUntypedObjects)
{
    // The deaths come from assertions, so a build without them has nothing to test.
    SKIP_WITHOUT_ASSERTIONS();
    // The block runs in a child process, which is why the world is built inside it.
    EXPECT_DEATH(
        {
            World world(World::kServer);
            world.AddObject(nullptr);
        },
        "World::AddObject doesn't accept NULL references");
    // The object can live on the stack because the process dies in AddObject, before any reference
    // is dropped. The expected text is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(
        {
            World world(World::kServer);
            ProbeObject object(&world, WorldId::UNKNOWN);
            world.AddObject(&object);
        },
        "GetType\\(\\) != WorldId::Type::UNKNOWN");
}

TEST_F(WorldRegistry, FinishedObjectsAreCollectedAndRemovedAtTheEndOfTheTick)
{
    World world(World::kServer);
    bool destroyed = false;
    auto* leaving = new ProbeObject(&world, 'P', &destroyed);
    auto* staying = new ProbeObject(&world, 'P');
    auto* area = new ProbeObject(&world, 'E');
    for (ProbeObject* o : {leaving, staying, area})
    {
        world.AddObject(o);
        o->Release();
    }
    // One from the general list and one effect area, since the two kinds are kept in different
    // lists and must both be cleared.
    leaving->mStay = false;
    area->mStay = false;

    world.Update(0.1f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(world.mObjects.Size(), 1u);
    EXPECT_TRUE(world.mEffectAreas.IsEmpty());
    // Finished objects wait in this list during the tick, so that the lists being walked do not
    // change underneath; it is empty again when Update returns.
    EXPECT_TRUE(world.mPendingRemovals.IsEmpty());
    // The object that stays was updated exactly once, so a neighbour's removal neither skipped nor
    // repeated it.
    EXPECT_EQ(staying->mSteps.size(), 1u);
}

TEST_F(WorldRegistry, FinishedCreatureIsAnnouncedOnceAndRemovedASecondLater)
{
    World world(World::kServer);
    CapturingNetServer net;
    Server server;
    server.mNet = &net;
    server.mWorld = &world;
    world.SetServer(&server);

    auto* creature = new ProbeCreature(&world);
    world.AddObject(creature);
    creature->Release();
    // Uses up the first tick, whose step is zero whatever is passed, so that the next 0.1 s
    // counts.
    world.Update(0.0f);

    creature->mStay = false;
    world.Update(0.1f);
    // Messages are gathered in a merge packet and reach the transport only when it is flushed.
    server.FlushMergePacket();
    ASSERT_EQ(OfType(net, 12).size(), 1u);
    // Byte 0 is the message type, and the creature's id follows from byte 1.
    EXPECT_EQ(ReadU32(OfType(net, 12)[0], 1), creature->mWorldId.GetValue());
    // Copied, because the creature is freed during the loop below while the time is still needed
    // after it.
    const float removedAt = creature->mRemovedTime;
    EXPECT_FLOAT_EQ(removedAt, float(world.mTime));

    // Stays for one more second of world time, announced only once.
    int ticks = 0;
    // The cap of 100 ticks ends the loop if the creature is never removed.
    while (!world.mCreatures.IsEmpty() && ticks < 100)
    {
        // Checked before the tick: as long as the creature is still there, its second must not
        // have run out. The 1e-6 allows for rounding.
        EXPECT_LE(world.mTime, double(removedAt) + 1.0 + 1e-6);
        world.Update(0.1f);
        ++ticks;
    }
    server.FlushMergePacket();
    EXPECT_TRUE(world.mCreatures.IsEmpty());
    EXPECT_GT(world.mTime, double(removedAt) + 1.0);
    // Rounding decides whether the tenth or the eleventh tick after the stamp is the first beyond
    // one second, and 1.2 leaves room for either.
    EXPECT_LT(world.mTime, double(removedAt) + 1.2);
    EXPECT_EQ(OfType(net, 12).size(), 1u);
    // The server is declared after the world and so is destroyed before it; the link is cut to
    // keep the world's teardown from using it.
    world.SetServer(nullptr);
}

TEST_F(WorldRegistry, RunTimeCompoundObjectsAreAnnouncedLevelObjectsAreNot)
{
    World world(World::kServer);
    CapturingNetServer net;
    Server server;
    server.mNet = &net;
    server.mWorld = &world;
    world.SetServer(&server);

    // An object added while this is set counts as part of the level, and neither its arrival nor
    // its removal is sent.
    world.mLoading = true;
    auto* levelObject = new CompoundObject(&world);
    world.AddObject(levelObject);
    levelObject->Release();
    world.mLoading = false;
    auto* runTime = new CompoundObject(&world);
    runTime->mFileName = StringDuplicate("data/objects/gate.xml");
    world.AddObject(runTime);
    runTime->Release();
    // Also added at run time, but not a compound object, so it must not show up in the messages
    // either.
    auto* sound = new ProbeObject(&world, 'S');
    world.AddObject(sound);
    sound->Release();
    EXPECT_FALSE(levelObject->mAddedAtRunTime);
    EXPECT_TRUE(runTime->mAddedAtRunTime);

    world.RemoveObject(levelObject);
    // Read before the removal, which frees the object.
    uint32_t runTimeId = runTime->mWorldId.GetValue();
    world.RemoveObject(runTime);
    world.RemoveObject(sound);
    server.FlushMergePacket();

    auto created = OfType(net, 24);
    auto destroyed = OfType(net, 25);
    // Three objects came and went, yet there is one message of each type, and both carry the id of
    // the run-time object.
    ASSERT_EQ(created.size(), 1u);
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(ReadU32(created[0], 1), runTimeId);
    EXPECT_EQ(ReadU32(destroyed[0], 1), runTimeId);
    world.SetServer(nullptr);
}

TEST_F(WorldRegistry, RemovingATargetOrAnInteractiveObjectClearsTheCreaturesLinks)
{
    World world(World::kServer);
    auto* hunter = new ProbeCreature(&world);
    auto* prey = new ProbeCreature(&world);
    auto* gate = new CompoundObject(&world);
    gate->mIsInteractive = true;
    for (WorldObject* o : std::initializer_list<WorldObject*>{hunter, prey, gate})
    {
        world.AddObject(o);
        o->Release();
    }
    // Links the hunter to the gate in two ways, as an interactive object and as its target, so the
    // removal has two links to clear.
    hunter->SetInteractivity(gate, true);
    hunter->SetTarget(gate, false);
    ASSERT_EQ(hunter->mInteractiveObjects.Size(), 1u);

    world.RemoveObject(gate);
    EXPECT_EQ(hunter->mTarget.Get(), nullptr);
    // Passed as false above, the flag reads true once the target is gone.
    EXPECT_TRUE(hunter->mAttackTarget);
    EXPECT_TRUE(hunter->mInteractiveObjects.IsEmpty());
    EXPECT_TRUE(world.mInteractiveObjects.IsEmpty());
}

TEST_F(WorldRegistry, TeardownDestroysObjectsThatAreStillHeldFromOutside)
{
    // Compared as differences, so objects alive elsewhere in the process do not matter.
    const int creaturesBefore = gLiveCreatures.load();
    const int objectsBefore = gLiveWorldObjects.load();
    // On the heap, so that the test can choose the moment of the teardown and look at the results
    // afterwards.
    auto* world = new World(World::kServer);
    auto* held = new ProbeCreature(world);
    auto* other = new ProbeCreature(world);
    bool objectDestroyed = false;
    auto* object = new ProbeObject(world, 'P', &objectDestroyed);
    auto* area = new ProbeObject(world, 'E');
    for (WorldObject* o : std::initializer_list<WorldObject*>{held, other, object, area})
    {
        world->AddObject(o);
        o->Release();
    }
    Team* light = world->GetTeam("Light Team");
    held->SetTeam(light);
    other->SetTeam(light);
    // Held from outside, as an effect on another creature holds its source.
    held->AddRef();
    object->AddRef();
    // Gives the teardown a link between two creatures that are both about to go.
    other->SetTarget(held, true);

    // The two extra references are not given back afterwards: the objects die with the world, and
    // a later Release would touch freed memory.
    delete world;
    EXPECT_TRUE(objectDestroyed);
    EXPECT_EQ(gLiveCreatures.load(), creaturesBefore);
    EXPECT_EQ(gLiveWorldObjects.load(), objectsBefore);
    std::string log = ReadLog();
    EXPECT_NE(log.find(" - INFO : World deleted (Server). C: "), std::string::npos) << log;
}

TEST_F(WorldRegistry, TeamsAreFoundByExactNameOrCreated)
{
    World world(World::kServer);
    Team* light = world.GetTeam("Light Team");
    EXPECT_EQ(world.GetTeam("Light Team"), light);
    // Asking for an unknown name creates the team, so the other spelling makes a second one.
    EXPECT_NE(world.GetTeam("light team"), light);
    EXPECT_EQ(world.mTeams.Size(), 2u);
    EXPECT_STREQ(light->GetName(), "Light Team");

    auto* creature = new ProbeCreature(&world);
    creature->mName = StringDuplicate("Grimwald");
    world.AddObject(creature);
    creature->Release();
    // Unlike teams, creatures are found without regard to case, but the whole name has to match:
    // the first four letters find nothing.
    EXPECT_EQ(world.FindCreatureByName("gRIMWALD"), creature);
    EXPECT_EQ(world.FindCreatureByName("Grim"), nullptr);
}

TEST(WorldObjectRender, QueuedOncePerWorldFrame)
{
    World world(World::kClient);
    SortedRenderList list;
    auto* object = new ProbeObject(&world, 'P');
    world.AddObject(object);
    object->Release();

    world.Update(0.0f);
    object->QueueForRender(&list);
    object->QueueForRender(&list);
    EXPECT_EQ(list.GetCount(), 1u);
    // A new frame lets the object in again. Nothing empties the list in between, so the count goes
    // from 1 to 2.
    world.Update(0.1f);
    object->QueueForRender(&list);
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST(WorldUpdate, FirstTickRunsEveryoneWithAZeroStep)
{
    World world(World::kServer);
    auto* object = new ProbeObject(&world, 'P');
    auto* creature = new ProbeCreature(&world);
    world.AddObject(object);
    world.AddObject(creature);
    object->Release();
    creature->Release();

    // The 0.25 is dropped: both clocks stay at 0, yet the frame is counted and the objects are
    // updated with a step of 0.
    world.Update(0.25f);
    EXPECT_EQ(world.mTime, 0.0);
    EXPECT_EQ(world.mRawTime, 0.0);
    EXPECT_EQ(world.mTimeStep, 0.0f);
    EXPECT_EQ(world.mFrameCounter, 1u);
    ASSERT_EQ(object->mSteps.size(), 1u);
    EXPECT_EQ(object->mSteps[0], 0.0f);
    ASSERT_EQ(creature->mSteps.size(), 1u);
    EXPECT_EQ(creature->mSteps[0], 0.0f);

    world.Update(0.25f);
    EXPECT_EQ(object->mSteps[1], 0.25f);
    // Objects are stamped with the time after the step, 0.25 here, not the time at its start.
    EXPECT_DOUBLE_EQ(object->mLastUpdateTime, world.mTime);
    EXPECT_DOUBLE_EQ(creature->mLastUpdateTime, world.mTime);
}

// A tick closes 2 x dt of the gap between the two clocks, and what is left above 0.15 s is taken
// at once. With 0.18 ahead and dt 0.1, time gains 0.036 extra and 0.144 remains, so it stays at
// 1.136. With 0.19 ahead 0.152 would remain, so time jumps to 1.29. At dt 0.5 the share is the
// whole gap.
TEST(WorldUpdate, TimeSmoothingTable)
{
    struct Case
    {
        const char* what;
        double rawAhead; // added to mRawTime before the tick
        float dt;
        double expectedTime; // gap taken relative to the time before the tick
        double expectedRaw;
    };
    // Start from a world at time 1.0 (ten ticks of 0.1 s after the first).
    const Case cases[] = {
        {"no correction keeps both times together", 0.0, 0.1f, 1.1, 1.1},
        {"a 0.1 s correction is taken by 2 x dt of the gap", 0.1, 0.1f, 1.1 + 0.1 * 0.2, 1.2},
        {"a step of half a second or more takes the gap at once", 0.1, 0.5f, 1.6, 1.6},
        {"a gap above 0.15 s snaps", 0.4, 0.1f, 1.5, 1.5},
        {"a gap just under 0.15 s after smoothing stays", 0.18, 0.1f, 1.1 + 0.18 * 0.2, 1.28},
        {"a gap just over 0.15 s after smoothing snaps", 0.19, 0.1f, 1.29, 1.29},
        {"a zero step changes nothing", 0.1, 0.0f, 1.0, 1.1},
    };
    for (const Case& c : cases)
    {
        World world(World::kClient);
        // This tick has a step of zero, so ten more are needed to arrive at 1.0.
        world.Update(0.1f);
        for (int i = 0; i < 10; ++i)
        {
            world.Update(0.1f);
        }
        ASSERT_NEAR(world.mTime, 1.0, 1e-6);
        ASSERT_NEAR(world.mRawTime, 1.0, 1e-6);

        // Moves the raw clock alone, which opens the gap that the next tick has to deal with.
        world.mRawTime += c.rawAhead;
        world.Update(c.dt);
        EXPECT_NEAR(world.mRawTime, c.expectedRaw, 1e-6) << c.what;
        EXPECT_NEAR(world.mTime, c.expectedTime, 1e-6) << c.what;
        // The step is never stretched by the correction: in the row with 0.4 the time moves on by
        // 0.5 while the step remains 0.1.
        EXPECT_EQ(world.mTimeStep, c.dt) << c.what;
    }
}

namespace
{
// Records the steps it is given and counts its own destruction in an int of the caller, which can
// be read after the mode is gone and so must outlive it.
class CountingMode : public GameMode
{
public:
    explicit CountingMode(World* world, int* deleted) : GameMode(world, "Deathmatch"), mDeleted(deleted) {}
    ~CountingMode() override { ++*mDeleted; }
    void Update(float dt) override { mSteps.push_back(dt); }
    void OnPlayerJoin(Creature*) override {}
    void OnPlayerLeave(Creature*) override {}
    void OnCreatureKilled(Creature*, Creature*, Action*) override {}
    bool CanUseAction(Creature*, Action*) override { return true; }
    void OnCreatureRevived(Creature*, Creature*) override {}
    void GetStartingPosition(Creature*, Vector3*, float*) override {}
    void HandlePacket(NetPlayer*, NetPacket*) override {}
    void ShowOverlay() override {}
    void HideOverlay() override {}

    std::vector<float> mSteps;
    int* mDeleted;
};
} // namespace

TEST(WorldUpdate, GameModeRunsLastAndIsDestroyedWithTheWorld)
{
    int deleted = 0;
    {
        World world(World::kServer);
        auto* mode = new CountingMode(&world, &deleted);
        // The world takes over the mode and deletes it, so the test must not.
        world.mGameMode = mode;
        world.Update(0.1f);
        world.Update(0.2f);
        ASSERT_EQ(mode->mSteps.size(), 2u);
        EXPECT_EQ(mode->mSteps[0], 0.0f);
        EXPECT_EQ(mode->mSteps[1], 0.2f);
    }
    // Exactly 1, which catches a mode that is leaked as well as one deleted twice.
    EXPECT_EQ(deleted, 1);
}

namespace
{
// What ended in a world's teardown, and whether the world still had its
// rules at that moment.
std::vector<std::string> gTeardownLog;

// Looks at mGameMode at the moment of the call, so the world must still be alive and the order of
// the teardown shows in the text.
void NoteEnd(const char* what, World* world)
{
    gTeardownLog.push_back(std::string(what) + (world->mGameMode != nullptr ? " with rules" : " without rules"));
}

// Its destructor body runs before the base class raises the counter, and the line it writes marks
// when the rules went.
class TeardownMode : public CountingMode
{
public:
    TeardownMode(World* world, int* deleted) : CountingMode(world, deleted) {}
    ~TeardownMode() override { gTeardownLog.push_back("rules gone"); }
};

// Stays silent while it runs and writes its line in the update that follows mFinished being set,
// so it shows that the teardown gives effects a last update.
class EndProbeEffect : public Effect
{
public:
    explicit EndProbeEffect(Creature* creature) : Effect("EndProbe", creature, nullptr) {}
    bool Update(float) override
    {
        if (mFinished)
            NoteEnd("effect ended", mCreature->mWorld);
        return !mFinished;
    }
};

// Like the effect probe, but it also tells a removal from any other end by mEndReason. It reaches
// the world through its executor, so that must be set.
class EndProbeAction : public Action
{
public:
    EndProbeAction() : Action("EndProbe") {}
    Action* Clone() override { return new EndProbeAction; }
    bool Update(float) override
    {
        if (HasEnded())
            NoteEnd(mEndReason == END_REMOVED ? "action removed" : "action ended", GetExecutor()->mWorld);
        return !HasEnded();
    }
};
} // namespace

TEST(WorldTeardown, CreaturesActionsAndEffectsEndBeforeTheGameMode)
{
    // The log is global, so lines from an earlier run in the same process would spoil the
    // comparison.
    gTeardownLog.clear();
    const int effectsBefore = gLiveEffects.load();
    const int creaturesBefore = gLiveCreatures.load();
    int deleted = 0;
    {
        World world(World::kServer);
        world.mGameMode = new TeardownMode(&world, &deleted);
        auto* creature = new Creature(&world);
        world.AddObject(creature);
        creature->Release();
        auto* action = new EndProbeAction;
        // The action goes straight into the playing list without being started, so its executor is
        // set by hand.
        action->mExecutor = creature;
        creature->mPlayingActions.Add(action);
        creature->mEffects.Add(new EndProbeEffect(creature));
    }
    EXPECT_EQ(deleted, 1);
    // The order is the point: the action goes first, then the effect, both while the rules still
    // exist, and the rules go last.
    EXPECT_EQ(gTeardownLog,
              (std::vector<std::string>{"action removed with rules", "effect ended with rules", "rules gone"}));
    // Equal counts show that the effect and the creature were really destroyed and not merely
    // ended.
    EXPECT_EQ(gLiveEffects.load(), effectsBefore);
    EXPECT_EQ(gLiveCreatures.load(), creaturesBefore);
}
