/*
 * Times three parts of a server's work: updating the world's objects, merging small broadcasts and
 * making a snapshot. Each benchmark builds its world once, before the timed loop, so state carries
 * over from pass to pass. The broadcasts and snapshots go through a Server whose network only
 * counts bytes.
 */
#include <benchmark/benchmark.h>

#include "app/settings.h"
#include "benchmarks/support/discardingServer.h"
#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "server/server.h"
#include "world/world.h"
#include "world/worldObject.h"

namespace
{
// An object that stays and does no work of its own: what is measured is the
// world's bookkeeping around it.
class IdleObject : public WorldObject
{
public:
    // The id gets its type in the constructor, so the object already has one when it reaches
    // AddObject.
    explicit IdleObject(World* world) : WorldObject(world) { mWorldId.SetType(WorldId::POSITIONED_SOUND); }
    bool Update(float) override { return true; }
};

class DiscardingNet : public NetServerInterface
{
public:
    bool Start(unsigned short, unsigned short) override { return true; }
    bool IsStarted() const override { return true; }
    void Stop() override {}
    void Send(NetPlayer*, NetPacket& packet, unsigned, unsigned) override { mBytes += packet.GetSize(); }
    bool Receive(NetPacket&) override { return false; }
    void Disconnect(NetPlayer*) override {}
    void DisconnectAll() override {}
    size_t mBytes = 0;
};
} // namespace

// One server tick of a world with n creatures and n other objects.
static void BM_WorldUpdate(benchmark::State& state)
{
    World world(World::kServer);
    for (int i = 0; i < state.range(0); ++i)
    {
        WorldObject* creature = new Creature(&world);
        WorldObject* object = new IdleObject(&world);
        world.AddObject(creature);
        world.AddObject(object);
        // Gives up the references held since creation; from here on the world keeps both objects
        // alive.
        creature->Release();
        object->Release();
    }
    for (auto _ : state)
    {
        world.Update(0.033f);
    }
    // Each count stands for one creature and one idle object, so an argument of 64 means 128 items
    // per tick.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_WorldUpdate)->Arg(64)->Arg(1024);

// A tick's worth of small broadcasts merged into one batch and flushed.
static void BM_MergedBroadcasts(benchmark::State& state)
{
    // Merging is chosen by a global setting, which has to be on before the first broadcast.
    gSettings.mUsePacketMerging = true;
    World world(World::kServer);
    // The world is not told of this server; the benchmark calls it directly.
    DiscardingServer discarding(world, false);
    Server& server = discarding.mServer;
    NetPacket message(12);
    for (int i = 0; i < 20; ++i)
    {
        message.WriteUInt8(uint8_t(i));
    }
    for (auto _ : state)
    {
        for (int i = 0; i < state.range(0); ++i)
        {
            server.Broadcast(&message);
        }
        // Flushing in every pass closes the batch, so messages do not pile up from one iteration
        // to the next.
        server.FlushMergePacket();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    benchmark::DoNotOptimize(discarding.mNet.mBytes);
}
BENCHMARK(BM_MergedBroadcasts)->Arg(16)->Arg(256);

// The snapshot of n moving creatures.
static void BM_WorldSnapshot(benchmark::State& state)
{
    World world(World::kServer);
    DiscardingServer discarding(world, false);
    Server& server = discarding.mServer;
    for (int i = 0; i < state.range(0); ++i)
    {
        auto* creature = new Creature(&world);
        // Written straight to the field before the world has the creature; the crowd stands on a
        // diagonal, number 5 at (5, 0, -5).
        creature->mPosition = Vector3(float(i), 0.0f, -float(i));
        world.AddObject(creature);
        creature->Release();
    }
    for (auto _ : state)
    {
        server.SendWorldSnapshot();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorldSnapshot)->Arg(64);
