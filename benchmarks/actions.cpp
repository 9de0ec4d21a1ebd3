/*
 * Measures what a server tick costs when every creature starts an action. The setup gives each
 * creature eight actions; in an iteration each creature uses one by hash, then has its times
 * advanced, its actions updated and its interrupted ones refunded. One flush of the server's merge
 * packet ends the tick.
 */
#include <benchmark/benchmark.h>

#include "app/settings.h"
#include "benchmarks/support/discardingServer.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "server/server.h"
#include "util/crc32.h"
#include "world/world.h"

namespace
{
class PlainAction : public Action
{
public:
    explicit PlainAction(const char* name) : Action(name) {}
    Action* Clone() override
    {
        PlainAction* clone = new PlainAction(mName);
        CopyTo(*clone);
        return clone;
    }
    bool Start(Creature* executor, const ActionTarget& target) override { return StartBase(executor, target); }
    // The original leaves updating to the base class, while a clone runs until it is ended or its
    // elapsed time reaches half a second.
    bool Update(float dt) override { return mClonedFrom == nullptr ? Action::Update(dt) : !mEnded && mElapsed < 0.5f; }
};

const char* const kNames[] = {"Attack", "Interact", "Gash", "Heal", "Bash", "Cure", "Sprint", "Taunt"};
} // namespace

// Every creature of a server world uses an action by its name hash each tick
// (validation, start, clone, the start message) and the tick then advances,
// updates and retires the clones.
static void BM_UseActionsAndTick(benchmark::State& state)
{
    gSettings.mUsePacketMerging = true;
    World world(World::kServer);
    DiscardingServer discarding(world);
    Server& server = discarding.mServer;
    std::vector<Creature*> creatures;
    for (int i = 0; i < state.range(0); ++i)
    {
        Creature* creature = new Creature(&world);
        creature->mBaseAttributes[ATTRIBUTE_HEALTH] = 100.0f;
        world.AddObject(creature);
        // Drops the reference from creation; the world keeps the creature alive from here on.
        creature->Release();
        for (const char* name : kNames)
        {
            PlainAction* action = new PlainAction(name);
            action->mExecutor = creature;
            action->mTargetKind = TARGET_SELF;
            creature->mOwnActions.Add(action);
        }
        creatures.push_back(creature);
    }
    uint32_t hashes[8];
    for (int i = 0; i < 8; ++i)
    {
        // Hashed ahead of the loop, so that the timing leaves it out.
        hashes[i] = Crc32(kNames[i]);
    }
    ActionTarget self;
    self.mKind = TARGET_SELF;
    unsigned tick = 0;
    for (auto _ : state)
    {
        for (Creature* creature : creatures)
        {
            // All creatures use the same action within a tick and move on together: tick 0 takes
            // index 2, "Gash", and tick 6 wraps round to "Attack".
            benchmark::DoNotOptimize(creature->UseActionByCrc(hashes[(tick + 2) % 8], self, -1));
            creature->AdvanceActionAndEffectTimes(0.1f);
            creature->UpdateActions(0.1f);
            creature->RefundInterruptedActions();
        }
        server.FlushMergePacket();
        ++tick;
    }
    // An item is one creature's tick, which makes the rates for 16 and 128 creatures comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UseActionsAndTick)->Arg(16)->Arg(128);

BENCHMARK_MAIN();
