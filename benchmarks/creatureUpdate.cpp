#include <benchmark/benchmark.h>

#include <cmath>

#include "app/settings.h"
#include "benchmarks/support/benchGround.h"
#include "benchmarks/support/discardingServer.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/effect.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "server/server.h"
#include "util/random.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

namespace
{
// Walks to its destination and, once there, is sent somewhere else: the
// movement a crowd of players under orders produces.
class WanderController : public CreatureController
{
public:
    WanderController(Creature* creature, float extent) : CreatureController(creature), mExtent(extent) {}
    void Update(float dt) override
    {
        if (Creature::MoveTowards(mCreature, mCreature->mDestination, dt) == 3)
        {
            mCreature->SetDestination(
                Vector3(4.0f + RandomFloat(mExtent - 8.0f), 0.0f, -4.0f - RandomFloat(mExtent - 8.0f)), false);
        }
    }
    float mExtent;
};

// A status that runs for a few seconds and is put back when it ends.
class TimedStatus : public Effect
{
public:
    explicit TimedStatus(Creature* creature) : Effect("Poisoned", creature, nullptr)
    {
        mDuration = 2.0f + RandomFloat(3.0f);
    }
};
} // namespace

// One server tick of a world of 50 to 800 creatures walking under orders
// over a terrain, each carrying a timed effect and now and then pushed. The
// time per iteration is the time per tick; the terrain grows with the crowd
// so that every size walks at the same density.
static void BM_CreatureWorldTick(benchmark::State& state)
{
    gSettings.mUsePacketMerging = true;
    SeedRand15(1);
    World world(World::kServer);
    // 8 x 8 patches hold 200 creatures; the side grows with the root of the
    // count, so that every size has the same crowding. Gentle hills, so that
    // the walk's slope factor varies.
    const int count = int(state.range(0));
    const uint32_t patches = uint32_t(std::lround(8.0 * std::sqrt(double(count) / 200.0)));
    Terrain& terrain = MakeBenchGround(world, patches,
                                       [](uint32_t x, uint32_t z) {
                                           return BenchGroundSample{int16_t((x * 7 + z * 3) % 50 * 4), true};
                                       });
    const float extent = 2.0f * float(terrain.sizeX - 1);
    DiscardingServer discarding(world);
    Server& server = discarding.mServer;

    for (int i = 0; i < count; ++i)
    {
        auto* creature = new Creature(&world);
        for (int a = 0; a < ATTRIBUTE_COUNT; ++a)
        {
            creature->mAttributes[a] = creature->mBaseAttributes[a];
        }
        creature->mHealth = {100.0f, 100.0f, 1.0f};
        creature->mMana = {50.0f, 100.0f, 2.0f};
        creature->mStamina = {50.0f, 100.0f, 2.0f};
        creature->SetPosition(Vector3(4.0f + RandomFloat(extent - 8.0f), 0.0f, -4.0f - RandomFloat(extent - 8.0f)));
        creature->mController = new WanderController(creature, extent);
        creature->SetDestination(creature->mPosition, false);
        world.AddObject(creature);
        creature->Release();
    }
    world.Update(0.0f);

    int tick = 0;
    for (auto _ : state)
    {
        world.Update(0.033f);
        server.FlushMergePacket();
        state.PauseTiming();
        for (Creature* creature : world.mCreatures)
        {
            if (creature->mEffects.IsEmpty())
            {
                auto* effect = new TimedStatus(creature);
                creature->AddEffect(effect);
                effect->Release();
            }
        }
        if (++tick % 30 == 0)
        {
            Creature* target = world.mCreatures[unsigned(RandomInt(int(world.mCreatures.Size())))];
            PushParameters push;
            push.immobilizes = true;
            push.direction = target->GetDirection() * -1.0f;
            push.distance = 3.0f;
            push.duration = 0.4f;
            auto* effect = new PushEffect(target, nullptr, push);
            target->AddEffect(effect);
            effect->Release();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    benchmark::DoNotOptimize(discarding.mNet.mBytes);
}
BENCHMARK(BM_CreatureWorldTick)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);
