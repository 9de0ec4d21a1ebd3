// The server's tick with 32 well-behaved in-process players, alone and with
// 32 hostile clients that send random and truncated messages as fast as a
// tick allows and connect again each time they are thrown out: what the
// flood costs the server thread. The clients' own sending and reading are
// not counted. The arguments: hostile clients, creatures (the players alone,
// or a populated level with monsters making up the rest) and the messages
// each hostile client sends a tick.
#include "benchmarks/support/benchCrowd.h"
#include "mireluneSourcePaths.h"
#include "tests/support/soakGame.h"

#include <benchmark/benchmark.h>

static void BM_TickWithHostileClients(benchmark::State& state)
{
    SoakGame game(MIRELUNE_GAME_DIR, 32, int(state.range(0)), 20261227, int(state.range(2)));
    if (state.range(1) > 32)
    {
        PlaceBenchCrowd(game.mServer, *game.mWorld, int(state.range(1)));
        game.Drain();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        game.SendFromClients();
        state.ResumeTiming();
        game.ServerTick();
        state.PauseTiming();
        game.Drain();
        state.ResumeTiming();
    }
    unsigned wellBehavedSnapshots = 0;
    unsigned hostileConnects = 0;
    for (const SoakGame::Client& client : game.mClients)
    {
        wellBehavedSnapshots += client.mHostile ? 0u : client.mSnapshots;
        hostileConnects += client.mHostile ? client.mConnects : 0u;
    }
    const double ticks = double(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["hostile"] = double(state.range(0));
    state.counters["burst"] = double(state.range(2));
    state.counters["creatures"] = double(game.mWorld->mCreatures.Size());
    state.counters["hostileConnectsPerTick"] = double(hostileConnects) / ticks;
    state.counters["snapshotsPerPlayerPerTick"] = double(wellBehavedSnapshots) / 32.0 / ticks;
}
BENCHMARK(BM_TickWithHostileClients)
    ->Args({0, 32, 0})
    ->Args({32, 32, 8})
    ->Args({32, 32, 24})
    ->Args({0, 200, 0})
    ->Args({32, 200, 8})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
