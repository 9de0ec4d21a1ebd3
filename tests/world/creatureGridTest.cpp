#include "support/flatTerrain.h"
#include "world/world.h"

#include "creatures/creature.h"
#include "creatures/team.h"
#include "util/random.h"
#include "world/creatureGrid.h"
#include "world/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
float Uniform(float low, float high)
{
    return low + (high - low) * float(Rand15()) / 32767.0f;
}

// A crowded square of creatures of mixed sizes and states over flat walkable
// ground of 8 x 8 patches (128 units), so that pushes, taken ways and range
// hits are common and the grid's cells hold many creatures each.
class CreatureGridScene : public testing::Test
{
protected:
    CreatureGridScene() : mWorld(World::kServer) { MakeFlatWalkableTerrain(mWorld, 8, 8); }

    Creature* AddRandomCreature()
    {
        Creature* creature = new Creature(&mWorld);
        const int kind = Rand15() % 40;
        // Mostly ordinary bodies; now and then a giant wider than the cells
        // or a radius that is not a number, which the grid keeps aside.
        float radius = Uniform(0.2f, 1.2f);
        if (kind == 0)
            radius = Uniform(17.0f, 30.0f);
        else if (kind == 1)
            radius = std::nanf("");
        creature->mBaseAttributes[ATTRIBUTE_RADIUS] = radius;
        creature->mAttributes[ATTRIBUTE_RADIUS] = radius;
        creature->mPosition3D.mOrientationPart.SetYawPitchRoll(Uniform(-3.2f, 3.2f), 0.0f, 0.0f);
        creature->SetPosition(RandomPoint());
        // Somewhere in the crowd, often far from the creature itself.
        creature->mDestination = RandomPoint();
        creature->mState = Rand15() % 6 == 0 ? STATE_DEAD : STATE_ALIVE;
        creature->mNoCreatureCollision = Rand15() % 10 == 0;
        if (Rand15() % 12 == 0)
            creature->mRemovedTime = 1.0f;
        creature->SetTeam(mWorld.GetTeam(Rand15() % 2 == 0 ? "Light" : "Dark"));
        mWorld.AddObject(creature);
        creature->Release();
        return creature;
    }

    // Within a 30-unit square round (40, -40), on cell borders now and then,
    // and now and then one or two grid squares (128 units at these counts)
    // away, where cells share their buckets with the crowd's.
    Vector3 RandomPoint()
    {
        if (Rand15() % 16 == 0)
            return Vector3(Uniform(25, 55) + 128.0f * float(1 + Rand15() % 2), 0.0f, Uniform(-55, -25));
        if (Rand15() % 8 == 0)
            return Vector3(float(28 + 4 * (Rand15() % 7)), 0.0f, float(-28 - 4 * (Rand15() % 7)));
        return Vector3(Uniform(25, 55), 0.0f, Uniform(-55, -25));
    }

    struct Answers
    {
        std::vector<std::vector<Creature*>> mInRange;
        std::vector<int> mMoveResults;
        std::vector<Vector3> mMovedTo;
    };

    // Range queries round fixed spheres, then every creature's move to a
    // fixed target, each undone before the next, so that the answers depend
    // only on the scene and on how the world looks its creatures up.
    Answers Ask(unsigned seed)
    {
        Answers answers;
        SeedRand15(seed);
        for (int i = 0; i < 60; ++i)
        {
            const Sphere sphere(RandomPoint(), Rand15() % 10 == 0 ? Uniform(20.0f, 200.0f) : Uniform(0.0f, 4.0f));
            const char* team = Rand15() % 3 == 0 ? "light" : nullptr;
            Array<Creature*>& found = mWorld.GetCreaturesInRange(sphere, team);
            answers.mInRange.emplace_back(found.begin(), found.end());
        }
        for (unsigned i = 0; i < mWorld.mCreatures.Size(); ++i)
        {
            Creature* creature = mWorld.mCreatures[i];
            const Vector3 before = creature->mPosition;
            // A step, or now and then a leap next to the destination, where
            // another creature may already stand.
            const Vector3 target = (Rand15() % 3 == 0 ? creature->mDestination : before) +
                                   Vector3(Uniform(-1.5f, 1.5f), 0.0f, Uniform(-1.5f, 1.5f));
            answers.mMoveResults.push_back(mWorld.MoveCreature(creature, target, 0.033f));
            answers.mMovedTo.push_back(creature->mPosition);
            creature->SetPosition(before);
        }
        return answers;
    }

    // The same questions through the grid and by scanning the whole list.
    void ExpectGridAgreesWithScan(unsigned seed)
    {
        ASSERT_TRUE(mWorld.mCreatureGrid->IsActive());
        const Answers indexed = Ask(seed);
        mWorld.mCreatureGrid->Deactivate();
        const Answers scanned = Ask(seed);
        mWorld.mCreatureGrid->Rebuild(mWorld.mCreatures);

        ASSERT_EQ(indexed.mInRange.size(), scanned.mInRange.size());
        for (size_t i = 0; i < scanned.mInRange.size(); ++i)
            EXPECT_EQ(indexed.mInRange[i], scanned.mInRange[i]) << "range query " << i;
        ASSERT_EQ(indexed.mMoveResults.size(), scanned.mMoveResults.size());
        int pushedOrStopped = 0;
        for (size_t i = 0; i < scanned.mMoveResults.size(); ++i)
        {
            EXPECT_EQ(indexed.mMoveResults[i], scanned.mMoveResults[i]) << "move " << i;
            // The same arithmetic in the same order: equal to the bit.
            EXPECT_EQ(indexed.mMovedTo[i], scanned.mMovedTo[i]) << "move " << i;
            pushedOrStopped += scanned.mMoveResults[i] == World::kUnchanged ? 1 : 0;
        }
        // The scene must exercise the creature loop, not only free walks.
        EXPECT_GT(pushedOrStopped, 0);
    }

    World mWorld;
};
} // namespace

TEST_F(CreatureGridScene, IndexedQueriesAnswerAsTheFullScanOnRandomScenes)
{
    for (unsigned scene = 1; scene <= 4; ++scene)
    {
        SeedRand15(100 + scene);
        while (!mWorld.mCreatures.IsEmpty())
            mWorld.RemoveObject(mWorld.mCreatures[0]);
        for (int i = 0; i < 250; ++i)
            AddRandomCreature();
        mWorld.mCreatureGrid->Rebuild(mWorld.mCreatures);
        ExpectGridAgreesWithScan(scene);
        mWorld.mCreatureGrid->Deactivate();
    }
}

TEST_F(CreatureGridScene, GridFollowsMovesAdditionsRemovalsAndRadiusChanges)
{
    SeedRand15(7);
    for (int i = 0; i < 150; ++i)
        AddRandomCreature();
    mWorld.mCreatureGrid->Rebuild(mWorld.mCreatures);
    for (int round = 0; round < 6; ++round)
    {
        for (Creature* creature : mWorld.mCreatures)
        {
            const int what = Rand15() % 10;
            if (what < 6)
                creature->SetPosition(creature->mPosition + Vector3(Uniform(-3, 3), 0, Uniform(-3, 3)));
            else if (what == 6)
                creature->SetPosition(RandomPoint()); // a jump across cells
            else if (what == 7)
                creature->SetPosition(Vector3(5.0e6f, 0.0f, -5.0e6f)); // far beyond the level
            else if (what == 8)
            {
                creature->mBaseAttributes[ATTRIBUTE_RADIUS] = Rand15() % 2 == 0 ? Uniform(0.2f, 3.0f) : 25.0f;
                creature->RecalculateAttributes();
            }
        }
        // Joined and left in the middle of a tick, as summons and removals do.
        for (int i = 0; i < 10; ++i)
            AddRandomCreature();
        for (int i = 0; i < 8; ++i)
            mWorld.RemoveObject(mWorld.mCreatures[unsigned(Rand15()) % mWorld.mCreatures.Size()]);
        ASSERT_EQ(mWorld.mCreatureGrid->GetCount(), mWorld.mCreatures.Size());
        ExpectGridAgreesWithScan(50 + unsigned(round));
    }
}

TEST_F(CreatureGridScene, TicksUseTheGridAndLeaveItInactive)
{
    // Between ticks positions may be written straight into the creature,
    // which the grid cannot see: it is rebuilt by every tick and queries
    // outside a tick scan the list.
    SeedRand15(3);
    for (int i = 0; i < 40; ++i)
        AddRandomCreature();
    mWorld.Update(0.033f);
    EXPECT_FALSE(mWorld.mCreatureGrid->IsActive());
    Creature* creature = mWorld.mCreatures[0];
    creature->mState = STATE_ALIVE;
    creature->mRemovedTime = -1.0f;
    creature->mPosition = Vector3(100, 0, -100);
    Array<Creature*>& found = mWorld.GetCreaturesInRange(Sphere(Vector3(100, 0, -100), 0.1f), nullptr);
    ASSERT_EQ(found.Size(), 1u);
    EXPECT_EQ(found[0], creature);
}
