// The server's tick in a hosted game of 64 players, 48 of them playing and
// 16 flooding every kind of message (tests/support/floodSoak.h), beside the
// same game without the flood, with what the honest players saw. The
// clients' own sending and reading are not timed. The argument: how many of
// each kind a flooder sends a tick (0: no flood).
#include "tests/support/floodSoak.h"
#include "mireluneSourcePaths.h"

#include <benchmark/benchmark.h>

static void BM_FloodSoak(benchmark::State& state)
{
    FloodSoak soak(MIRELUNE_GAME_DIR, int(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        soak.SendFromClients();
        state.ResumeTiming();
        soak.ServerTick();
        state.PauseTiming();
        soak.Drain();
        state.ResumeTiming();
    }
    const double ticks = double(soak.mTick > 0 ? soak.mTick : 1);
    state.counters["burst"] = double(state.range(0));
    state.counters["snapshotsPerHonestPerTick"] = double(soak.HonestSnapshots()) / double(FloodSoak::kHonest) / ticks;
    state.counters["longestSnapshotGapTicks"] = double(soak.LongestHonestGap());
    state.counters["saysHeardShare"] = soak.mSaid > 0 ? double(soak.mHeard) / double(soak.mSaid) : 0.0;
    state.counters["sayTicksMean"] = soak.mHeard > 0 ? soak.mDelaySum / double(soak.mHeard) : 0.0;
    state.counters["sayTicksMost"] = double(soak.mDelayMost);
    state.counters["honestDisconnects"] = double(soak.Disconnects(false));
    state.counters["flooderDisconnects"] = double(soak.Disconnects(true));
}
// A run without the flood beside two floods: one of each kind a tick per
// flooder (some 3,400 messages a second from the sixteen), and eight.
BENCHMARK(BM_FloodSoak)->Arg(0)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(900);
