#include <benchmark/benchmark.h>

#include "app/settings.h"
#include "benchmarks/support/benchGround.h"
#include "benchmarks/support/discardingServer.h"
#include "creatures/action.h"
#include "creatures/controllerFactory.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "platform/system/time.h"
#include "server/server.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

#include <cstring>
#include <ctime>
#include <malloc.h>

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

namespace
{
// The bots a hosted game fills its teams with: the shipped classes from the
// bots file, each with its skill set and levels, in two facing teams at each
// of up to 36 battle sites.
struct ShippedBots
{
    explicit ShippedBots(int count) : mServer(mWorld)
    {
        MakeBenchGround(mWorld, 40, [](uint32_t, uint32_t) { return BenchGroundSample{0, true}; });
        mWorld.Update(0.0f);
        if (!mServer.mServer.LoadBotDocument(mBotDocument))
            return;
        mDescriptions = mBotDocument.GetChildren("bot");
        Add(count);
    }

    ~ShippedBots()
    {
        for (Creature* bot : mBots)
            bot->Release();
        while (!mWorld.mCreatures.IsEmpty())
            mWorld.RemoveObject(mWorld.mCreatures[0]);
    }

    void Add(int count)
    {
        if (mDescriptions == nullptr || mDescriptions->Length() == 0)
            return;
        for (int i = 0; i < count; ++i)
        {
            const int n = int(mBots.Size());
            const bool light = n % 2 == 0;
            // Fifty bots to a battle site, the sites 100 units apart: every
            // bot has as many others around it at any count.
            const int site = n / kPerSite;
            const int place = (n % kPerSite) / 2;
            const float centreX = 60.0f + 100.0f * float(site % kSitesPerRow);
            const float centreZ = -60.0f - 100.0f * float(site / kSitesPerRow);
            Creature* bot = mServer.mServer.CreateBotCreature(mDescriptions->Get(n % mDescriptions->Length()),
                                                              light ? "Light" : "Dark", true);
            if (bot == nullptr)
                continue;
            // Rows of five, the two front rows 30 units apart.
            const float row = 3.0f * float(place / 5);
            const Vector3 at(light ? centreX - 15.0f - row : centreX + 15.0f + row, 0.0f,
                             centreZ - 8.0f + 4.0f * float(place % 5));
            bot->SetPosition(at);
            bot->mDestination = at;
            mWorld.AddObject(bot);
            mBots.Add(bot);
        }
    }

    // The fight goes on at the same count: every bot is made whole again
    // between ticks.
    void Heal()
    {
        for (Creature* bot : mBots)
            if (bot->IsAlive())
                bot->mHealth.current = bot->mHealth.maximum;
    }

    static constexpr int kPerSite = 50;
    static constexpr int kSitesPerRow = 6;

    World mWorld{World::kServer};
    DiscardingServer mServer;
    XMLDocument mBotDocument;
    XMLNodeList* mDescriptions = nullptr;
    Array<Creature*> mBots;
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

// The tick of a hosted game's bots at a constant count (the argument): the
// shipped classes with their skills, fighting without dying. One iteration
// is 300 ticks of 1/30 s. Counted are the microseconds of a tick (healing
// between ticks left out), the skills cast, the attacks swung and the bots
// that died anyway.
static void BM_ShippedBotsTick(benchmark::State& state)
{
    gSettings.mUsePacketMerging = false;
    const int ticks = 300;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double casts = 0.0;
    double swings = 0.0;
    double deaths = 0.0;
    int made = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        SeedRand15(7);
        ShippedBots bots(int(state.range(0)));
        made = int(bots.mBots.Size());
        state.ResumeTiming();
        for (int tick = 0; tick < ticks; ++tick)
        {
            const double start = MonotonicSeconds();
            const double cpuStart = ThreadCpuSeconds();
            bots.mWorld.Update(1.0f / 30.0f);
            seconds += MonotonicSeconds() - start;
            cpuSeconds += ThreadCpuSeconds() - cpuStart;
            bots.Heal();
        }
        state.PauseTiming();
        for (Creature* bot : bots.mBots)
        {
            deaths += bot->IsAlive() ? 0.0 : 1.0;
            // An action counts its starts from -1.
            for (Action* action : bot->mSkillActions)
                casts += action->mInstanceId + 1;
            swings += bot->mOwnActions[0]->mInstanceId + 1;
        }
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["us_per_tick"] = benchmark::Counter(seconds * 1e6 / (double(ticks) * runs));
    // On a shared machine the wall clock also counts the time others ran.
    state.counters["cpu_us_per_tick"] = benchmark::Counter(cpuSeconds * 1e6 / (double(ticks) * runs));
    state.counters["skill_casts_per_run"] = benchmark::Counter(casts / runs);
    state.counters["swings_per_run"] = benchmark::Counter(swings / runs);
    state.counters["dead_per_run"] = benchmark::Counter(deaths / runs);
    if (made != state.range(0))
        state.SkipWithError("not every bot loaded");
}
BENCHMARK(BM_ShippedBotsTick)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What one more shipped-class bot costs in heap: the difference between a
// world of 2n bots and one of n, over n (the first n load whatever is shared).
static void BM_ShippedBotHeap(benchmark::State& state)
{
    const int n = int(state.range(0));
    double perBot = 0.0;
    for (auto _ : state)
    {
        ShippedBots bots(n);
        const size_t before = HeapInUse();
        bots.Add(n);
        const size_t after = HeapInUse();
        perBot += (double(after) - double(before)) / double(n);
        if (int(bots.mBots.Size()) != 2 * n)
            state.SkipWithError("not every bot loaded");
    }
    state.counters["heap_KB_per_bot"] = benchmark::Counter(perBot / 1024.0 / double(state.iterations()));
}
BENCHMARK(BM_ShippedBotHeap)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
