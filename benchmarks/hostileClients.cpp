// The server's tick with 32 well-behaved in-process players, alone and with
// 32 hostile clients that send random and truncated messages as fast as a
// tick allows: what the flood costs the server thread. The clients' own
// sending and reading are not counted.
#include "mireluneSourcePaths.h"
#include "tests/support/soakGame.h"

#include <benchmark/benchmark.h>

static void BM_TickWithHostileClients(benchmark::State& state)
{
    SoakGame game(MIRELUNE_GAME_DIR, 32, int(state.range(0)), 20261227);
    unsigned wellBehavedSnapshots = 0;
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
    for (const SoakGame::Client& client : game.mClients)
    {
        wellBehavedSnapshots += client.mHostile ? 0u : client.mSnapshots;
    }
    state.counters["hostile"] = double(state.range(0));
    state.counters["snapshotsPerPlayerPerTick"] =
        double(wellBehavedSnapshots) / 32.0 / double(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_TickWithHostileClients)->Arg(0)->Arg(32)->Unit(benchmark::kMicrosecond)->Iterations(3000);
