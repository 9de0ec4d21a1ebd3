#include <benchmark/benchmark.h>

#include "app/settings.h"
#include "benchmarks/support/benchGround.h"
#include "benchmarks/support/discardingServer.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/damage.h"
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
// A swing that lasts half a second and lands a blow on its target at its
// end, so that the bots wound and kill each other as a fight would.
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
        {
            Creature* defender = mTarget.GetCreature();
            if (defender != nullptr && defender->IsAlive())
            {
                Damage damage;
                damage.mPhysical = Vector3(12.0f, 0.0f, 0.0f);
                damage.mLethal = true;
                defender->TakeDamage(damage, mExecutor, this, nullptr);
                gBlowsLanded += 1.0;
            }
            End(END_DONE);
        }
        return !mEnded;
    }
    static inline double gBlowsLanded = 0.0;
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

// Bots in two equal teams (the argument is the total, 16 to 256), starting
// 150 units apart: they look around, find each other, walk, swing and wound
// and kill each other. One iteration is 1,000 ticks of 1/30 s.
static void BM_BotsDecideAndMove(benchmark::State& state)
{
    gSettings.mUsePacketMerging = false;
    const int ticks = 1000;
    const int perTeam = int(state.range(0)) / 2;
    double seconds = 0.0;
    double swings = 0.0;
    double deaths = 0.0;
    Swing::gBlowsLanded = 0.0;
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
        for (int i = 0; i < perTeam; ++i)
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
        {
            swings += creature->mOwnActions[0]->mInstanceId;
            deaths += creature->IsAlive() ? 0.0 : 1.0;
        }
        while (!world.mCreatures.IsEmpty())
            world.RemoveObject(world.mCreatures[0]);
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    // How many swings a run started and how many blows landed: the bots did
    // meet and fight, and the fight did harm.
    state.counters["swings_per_run"] = benchmark::Counter(swings / runs);
    state.counters["blows_per_run"] = benchmark::Counter(Swing::gBlowsLanded / runs);
    state.counters["dead_per_run"] = benchmark::Counter(deaths / runs);
    state.counters["us_per_tick"] = benchmark::Counter(seconds * 1e6 / (double(ticks) * runs));
    if (Swing::gBlowsLanded == 0.0)
        state.SkipWithError("no bot was hurt");
}
BENCHMARK(BM_BotsDecideAndMove)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMillisecond);
