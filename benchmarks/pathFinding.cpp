#include "creatures/walkableGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr uint32_t kSize = 1024;

// Open ground with a walled-in pocket near the far corner and scattered
// half-walkable cells, which break the lines of free ground the search jumps
// along; 1024 is the largest level the editor makes.
std::unique_ptr<WalkableGrid> OpenLevel(uint32_t size = kSize)
{
    auto grid = std::make_unique<WalkableGrid>(size, size);
    for (uint32_t z = 0; z < size; z += 7)
        for (uint32_t x = (z * 13) % 11; x < size; x += 11)
            grid->SetWalkability(x, z, 128);
    const uint32_t pocket = size - 24;
    for (uint32_t i = pocket; i <= pocket + 10; ++i)
    {
        grid->SetWalkability(i, pocket, 0);
        grid->SetWalkability(i, pocket + 10, 0);
        grid->SetWalkability(pocket, i, 0);
        grid->SetWalkability(pocket + 10, i, 0);
    }
    return grid;
}

// A wall across the middle with its one gap at the far end: the search has
// to flood half the level to get round it.
std::unique_ptr<WalkableGrid> WalledLevel(uint32_t size)
{
    auto grid = std::make_unique<WalkableGrid>(size, size);
    for (uint32_t x = 0; x + 1 < size; ++x)
        grid->SetWalkability(x, size / 2, 0);
    return grid;
}

// Walls every 8 rows, their gaps at alternating ends: the way to the goal
// crosses every cell of the level, the worst a reachable goal can cost.
std::unique_ptr<WalkableGrid> SerpentineLevel(uint32_t size)
{
    auto grid = std::make_unique<WalkableGrid>(size, size);
    for (uint32_t z = 8, n = 0; z < size; z += 8, ++n)
        for (uint32_t x = 0; x < size; ++x)
            if (n % 2 == 0 ? x + 1 < size : x > 0)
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

// From one corner to beside the pocket at the other, on square grids of 128
// to 1024 cells a side.
void ReachableAcrossOpenGround(benchmark::State& state)
{
    const uint32_t size = uint32_t(state.range(0));
    auto grid = OpenLevel(size);
    Search(state, *grid, 2, 2, size - 34, size - 4, true);
}
BENCHMARK(ReachableAcrossOpenGround)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The hard cases on square grids of 128 to 1024 cells a side, so that the
// growth with the level's size shows.
void ReachableRoundAWall(benchmark::State& state)
{
    const uint32_t size = uint32_t(state.range(0));
    auto grid = WalledLevel(size);
    Search(state, *grid, 10, 10, 10, size - 10, true);
}
BENCHMARK(ReachableRoundAWall)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

void ReachableThroughSerpentine(benchmark::State& state)
{
    const uint32_t size = uint32_t(state.range(0));
    auto grid = SerpentineLevel(size);
    Search(state, *grid, 0, 0, 0, size - 1, true);
}
BENCHMARK(ReachableThroughSerpentine)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The two refusals: a goal walled in by blocked cells is refused by the
// region labels and a blocked goal cell at once, so these time the checks
// that spare the search, not a search.
void RefusedWalledInGoal(benchmark::State& state)
{
    auto grid = OpenLevel();
    Search(state, *grid, 2, 2, kSize - 19, kSize - 19, false);
}
BENCHMARK(RefusedWalledInGoal)->Unit(benchmark::kMicrosecond);

void RefusedBlockedGoal(benchmark::State& state)
{
    auto grid = OpenLevel();
    Search(state, *grid, 2, 2, kSize - 24, kSize - 19, false);
}
BENCHMARK(RefusedBlockedGoal)->Unit(benchmark::kMicrosecond);

// Blocking and unblocking a cell in open ground: the blocking floods round
// the cell until the cut turns out to leave the region whole, the unblocking
// joins labels. The refused search after it costs nothing, so this times the
// upkeep of the regions.
void RelabelAfterBlocking(benchmark::State& state)
{
    auto grid = OpenLevel();
    PathResult result;
    for (auto _ : state)
    {
        grid->SetWalkability(500, 500, 0);
        grid->SetWalkability(500, 500, 255);
        benchmark::DoNotOptimize(grid->FindPath(result, 2, 2, kSize - 19, kSize - 19));
    }
}
BENCHMARK(RelabelAfterBlocking)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// The dearest cut there is: blocking the one gap of a wall across the middle
// halves the level. The cut is settled a slice per call, so a blocking, a
// search across the cut and an unblocking each cost at most a slice (the
// search, not refused while the cut is unsettled, explores the start's half).
void RelabelAfterHalving(benchmark::State& state)
{
    auto grid = WalledLevel(kSize);
    PathResult result;
    for (auto _ : state)
    {
        grid->SetWalkability(kSize - 1, kSize / 2, 0);
        benchmark::DoNotOptimize(grid->FindPath(result, 10, 10, 10, kSize - 10));
        grid->SetWalkability(kSize - 1, kSize / 2, 255);
    }
}
BENCHMARK(RelabelAfterHalving)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// A second cell blocked while the halving cut is unsettled joins the cut, so
// the blockings and the search still cost a slice each rather than the whole
// cut.
void RelabelAfterHalvingAndABlock(benchmark::State& state)
{
    auto grid = WalledLevel(kSize);
    PathResult result;
    for (auto _ : state)
    {
        grid->SetWalkability(kSize - 1, kSize / 2, 0);
        grid->SetWalkability(kSize / 4, kSize / 4, 0);
        benchmark::DoNotOptimize(grid->FindPath(result, 10, 10, 10, kSize - 10));
        grid->SetWalkability(kSize / 4, kSize / 4, 255);
        grid->SetWalkability(kSize - 1, kSize / 2, 255);
    }
}
BENCHMARK(RelabelAfterHalvingAndABlock)->Unit(benchmark::kMicrosecond);
} // namespace
