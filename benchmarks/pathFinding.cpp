#include "creatures/walkableGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr uint32_t kSize = 1024;

// The largest level the editor makes. Open ground with a walled-in pocket
// at the far corner and scattered half-walkable cells.
std::unique_ptr<WalkableGrid> OpenLevel()
{
    auto grid = std::make_unique<WalkableGrid>(kSize, kSize);
    for (uint32_t z = 0; z < kSize; z += 7)
        for (uint32_t x = (z * 13) % 11; x < kSize; x += 11)
            grid->SetWalkability(x, z, 128);
    for (uint32_t i = 1000; i <= 1010; ++i)
    {
        grid->SetWalkability(i, 1000, 0);
        grid->SetWalkability(i, 1010, 0);
        grid->SetWalkability(1000, i, 0);
        grid->SetWalkability(1010, i, 0);
    }
    return grid;
}

// A wall across the middle with its one gap at the far end: the search has
// to flood half the level to get round it.
std::unique_ptr<WalkableGrid> WalledLevel()
{
    auto grid = std::make_unique<WalkableGrid>(kSize, kSize);
    for (uint32_t x = 0; x + 1 < kSize; ++x)
        grid->SetWalkability(x, kSize / 2, 0);
    return grid;
}

// Walls every 8 rows, their gaps at alternating ends: the way to the goal
// crosses every cell of the level, the worst a reachable goal can cost.
std::unique_ptr<WalkableGrid> SerpentineLevel()
{
    auto grid = std::make_unique<WalkableGrid>(kSize, kSize);
    for (uint32_t z = 8, n = 0; z < kSize; z += 8, ++n)
        for (uint32_t x = 0; x < kSize; ++x)
            if (n % 2 == 0 ? x + 1 < kSize : x > 0)
                grid->SetWalkability(x, z, 0);
    return grid;
}

void Search(benchmark::State& state, WalkableGrid& grid, uint32_t sx, uint32_t sz, uint32_t gx, uint32_t gz,
            bool expected)
{
    PathResult result;
    grid.FindPath(result, sx, sz, gx, gz); // the first search after a fill labels the regions
    for (auto _ : state)
    {
        bool found = grid.FindPath(result, sx, sz, gx, gz);
        if (found != expected)
            state.SkipWithError("unexpected search result");
        benchmark::DoNotOptimize(result.mCells.GetData());
    }
    state.counters["pathCells"] = result.mCells.Size();
}

void ReachableAcrossOpenGround(benchmark::State& state)
{
    auto grid = OpenLevel();
    Search(state, *grid, 2, 2, 990, 1020, true);
}
BENCHMARK(ReachableAcrossOpenGround)->Unit(benchmark::kMicrosecond);

void ReachableRoundAWall(benchmark::State& state)
{
    auto grid = WalledLevel();
    Search(state, *grid, 10, 10, 10, kSize - 10, true);
}
BENCHMARK(ReachableRoundAWall)->Unit(benchmark::kMicrosecond);

void ReachableThroughSerpentine(benchmark::State& state)
{
    auto grid = SerpentineLevel();
    Search(state, *grid, 0, 0, 0, kSize - 1, true);
}
BENCHMARK(ReachableThroughSerpentine)->Unit(benchmark::kMicrosecond);

void UnreachableWalledInGoal(benchmark::State& state)
{
    auto grid = OpenLevel();
    Search(state, *grid, 2, 2, 1005, 1005, false);
}
BENCHMARK(UnreachableWalledInGoal)->Unit(benchmark::kMicrosecond);

void UnreachableBlockedGoal(benchmark::State& state)
{
    auto grid = OpenLevel();
    Search(state, *grid, 2, 2, 1000, 1005, false);
}
BENCHMARK(UnreachableBlockedGoal)->Unit(benchmark::kMicrosecond);

// What the first search after blocking or unblocking a cell costs on top:
// labelling the regions of the whole grid (level loading pays it once).
void FirstSearchAfterBlocking(benchmark::State& state)
{
    auto grid = OpenLevel();
    PathResult result;
    for (auto _ : state)
    {
        grid->SetWalkability(500, 500, 0);
        grid->SetWalkability(500, 500, 255);
        benchmark::DoNotOptimize(grid->FindPath(result, 2, 2, 1005, 1005));
    }
}
BENCHMARK(FirstSearchAfterBlocking)->Unit(benchmark::kMicrosecond);
} // namespace
