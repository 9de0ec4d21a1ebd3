#include <benchmark/benchmark.h>

#include "app/settings.h"
#include "benchmarks/support/benchGround.h"
#include "benchmarks/support/discardingServer.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "platform/system/time.h"
#include "server/server.h"
#include "util/random.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

#include <cstring>

namespace
{
// A swing that lasts half a second and does no harm, so that the fight goes
// on for the whole run.
class Swing : public Action
{
public:
    Swing() : Action("Attack")
    {
        mTargetKind = TARGET_ENEMY;
        mRange = 2.0f;
        mFacingTolerance = 0.5f;
        mExecutionTime = 0.5f;
    }
    Action* Clone() override
    {
        Swing* clone = new Swing();
        CopyTo(*clone);
        return clone;
    }
    bool Start(Creature* executor, const ActionTarget& target) override { return StartBase(executor, target); }
    bool Update(float dt) override
    {
        if (mClonedFrom == nullptr)
            return Action::Update(dt);
        mElapsed += dt;
        if (mElapsed > 0.5f)
            End(END_DONE);
        return !mEnded;
    }
};

Creature* AddBot(World& world, Team* team, const Vector3& position)
{
    Creature* creature = new Creature(&world);
    creature->mBaseAttributes[ATTRIBUTE_HEALTH] = 100.0f;
    creature->mFileName = StringDuplicate("BenchReaver.xml");
    creature->mIsBot = true;
    world.AddObject(creature);
    creature->Release();
    creature->RecalculateAttributes();
    creature->mHealth.current = creature->mHealth.maximum;
    creature->SetTeam(team);
    creature->SetPosition(position);
    creature->mDestination = position;
    Swing* swing = new Swing();
    swing->mExecutor = creature;
    creature->mOwnActions.Add(swing);
    creature->mController = CreateController("Experimental", creature);
    return creature;
}
} // namespace

// 64 bots in two teams, starting 150 units apart: they look around, find each
// other, walk and swing. One iteration is 1,000 ticks of 1/30 s.
static void BM_BotsDecideAndMove(benchmark::State& state)
{
    gSettings.mUsePacketMerging = false;
    const int ticks = 1000;
    double seconds = 0.0;
    double swings = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        SeedRand15(7);
        World world(World::kServer);
        DiscardingServer server(world);
        MakeBenchGround(world, 16, [](uint32_t, uint32_t) { return BenchGroundSample{0, true}; });
        world.Update(0.0f);
        Team* light = world.GetTeam("Light");
        Team* dark = world.GetTeam("Dark");
        for (int i = 0; i < 32; ++i)
        {
            const float row = float(i / 8) * 4.0f;
            const float column = float(i % 8) * 4.0f;
            AddBot(world, light, Vector3(30.0f + row, 0.0f, -100.0f - column));
            AddBot(world, dark, Vector3(180.0f + row, 0.0f, -100.0f - column));
        }
        state.ResumeTiming();

        const double start = MonotonicSeconds();
        for (int tick = 0; tick < ticks; ++tick)
            world.Update(1.0f / 30.0f);
        seconds += MonotonicSeconds() - start;

        state.PauseTiming();
        for (Creature* creature : world.mCreatures)
            swings += creature->mOwnActions[0]->mInstanceId;
        while (!world.mCreatures.IsEmpty())
            world.RemoveObject(world.mCreatures[0]);
        state.ResumeTiming();
    }
    // How many swings a run started: the bots did meet and fight.
    state.counters["swings_per_run"] = benchmark::Counter(swings / double(state.iterations()));
    state.counters["us_per_tick"] = benchmark::Counter(seconds * 1e6 / (double(ticks) * double(state.iterations())));
}
BENCHMARK(BM_BotsDecideAndMove)->Unit(benchmark::kMillisecond);
