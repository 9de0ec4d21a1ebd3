#include "controllerTestSupport.h"

#include "creatures/botController.h"
#include "creatures/defaultController.h"
#include "creatures/prowlerPetController.h"
#include "util/random.h"
#include "util/string.h"
#include "world/creatureGrid.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
float Uniform(float low, float high)
{
    return low + (high - low) * float(Rand15()) / 32767.0f;
}

// A crowd of both teams and of none, in every state the searches look at,
// packed into a 60-unit square so that each search has many creatures in
// reach, and now and then on the very same spot so that distances tie.
class ControllerSearchScene : public ControllerFixture
{
protected:
    Vector3 RandomPoint()
    {
        if (Rand15() % 6 == 0)
            return Vector3(float(100 + 4 * (Rand15() % 5)), 0.0f, float(-100 - 4 * (Rand15() % 5)));
        return Vector3(Uniform(80.0f, 140.0f), Uniform(-1.0f, 1.0f), Uniform(-140.0f, -80.0f));
    }

    void FillScene(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const int team = Rand15() % 5;
            Creature* creature = AddCreature(team == 0 ? nullptr : team % 2 == 0 ? mLight : mDark, RandomPoint());
            creature->mState = Rand15() % 8 == 0 ? STATE_DEAD : STATE_ALIVE;
            if (Rand15() % 15 == 0)
                creature->mRemovedTime = 1.0f;
            creature->mInvisible = Rand15() % 6 == 0 ? 1 : 0;
            creature->mBlinded = Rand15() % 20 == 0 ? 1 : 0;
            creature->mInanimate = Rand15() % 12 == 0;
            creature->mTargetable = Rand15() % 10 != 0;
            if (Rand15() % 20 == 0)
                creature->mId = StringDuplicate("ProwlerPet");
        }
    }

    // What each creature's searches find: the bot's nearest enemy over a
    // radius of its own (now and then one too wide for the grid, or
    // negative), the monster's nearest enemy, and the pet's first prey round
    // another creature as its master.
    std::vector<Creature*> Search(unsigned seed)
    {
        SeedRand15(seed);
        std::vector<Creature*> found;
        for (Creature* creature : mCreatures)
        {
            const int kind = Rand15() % 12;
            const float radius = kind == 0 ? 300.0f : kind == 1 ? -Uniform(1.0f, 20.0f) : Uniform(0.0f, 48.0f);
            BotController bot(creature);
            found.push_back(bot.FindNearestEnemy(radius));
            DefaultController monster(creature);
            found.push_back(monster.FindNearestEnemy());
            ProwlerPetController pet(creature);
            pet.mAttackRange = Uniform(-4.0f, 12.0f);
            found.push_back(pet.FindPrey(mCreatures[size_t(Rand15()) % mCreatures.size()]));
        }
        return found;
    }
};
} // namespace

TEST_F(ControllerSearchScene, IndexedSearchesFindWhatTheFullScanFindsOnRandomScenes)
{
    for (unsigned scene = 1; scene <= 3; ++scene)
    {
        SeedRand15(500 + scene);
        FillScene(300);
        CreatureGrid& grid = *mWorld.mCreatureGrid;
        grid.Rebuild(mWorld.mCreatures);
        // The monsters' searches must go through the grid's candidates, not
        // fall back; the bots' wider ones do either.
        Array<Creature*> scratch;
        ASSERT_EQ(&grid.Near(Vector3(110.0f, 0.0f, -110.0f), 16.0f, mWorld.mCreatures, scratch), &scratch);
        ASSERT_LT(scratch.Size(), mWorld.mCreatures.Size());

        const std::vector<Creature*> indexed = Search(scene);
        grid.Deactivate();
        const std::vector<Creature*> scanned = Search(scene);

        ASSERT_EQ(indexed.size(), scanned.size());
        size_t hits = 0;
        for (size_t i = 0; i < scanned.size(); ++i)
        {
            EXPECT_EQ(indexed[i], scanned[i]) << "scene " << scene << " search " << i;
            hits += scanned[i] != nullptr ? 1 : 0;
        }
        // Most searches must find someone, or the comparison shows little.
        EXPECT_GT(hits, scanned.size() / 2) << "scene " << scene;
    }
}

// A grid kept current through a tick's moves still finds what the scan finds
// once creatures have walked across cells.
TEST_F(ControllerSearchScene, SearchesAgreeAfterCreaturesMoveWithinATick)
{
    SeedRand15(77);
    FillScene(300);
    CreatureGrid& grid = *mWorld.mCreatureGrid;
    grid.Rebuild(mWorld.mCreatures);
    for (Creature* creature : mCreatures)
        creature->SetPosition(creature->mPosition + Vector3(Uniform(-9.0f, 9.0f), 0.0f, Uniform(-9.0f, 9.0f)));
    const std::vector<Creature*> indexed = Search(9);
    grid.Deactivate();
    EXPECT_EQ(indexed, Search(9));
}
