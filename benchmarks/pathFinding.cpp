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

#include "mireluneSourcePaths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The walkability of a shipped level as the loader reads it: the second byte
// of each four-byte pixel after the 128-byte header; empty when the file is
// missing or short.
std::vector<uint8_t> ReadWalkability(const std::string& level, uint32_t& width, uint32_t& height)
{
    const std::string path = std::string(MIRELUNE_GAME_DIR) + "/levels/" + level + "/walkable.dds";
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        uint8_t chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    auto word = [&](size_t at)
    {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    std::vector<uint8_t> values;
    if (bytes.size() < 128)
        return values;
    height = word(12);
    width = word(16);
    if (128 + uint64_t(width) * height * 4 > bytes.size())
        return values;
    values.resize(size_t(width) * height);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = bytes[128 + i * 4 + 1];
    return values;
}

// A shipped level's walls, rough edges and mud, each sample stretched over a
// block of cells so that the level spans `size` cells a side.
std::unique_ptr<WalkableGrid> ShippedShape(const std::string& level, uint32_t size)
{
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> values = ReadWalkability(level, width, height);
    if (values.empty())
        return nullptr;
    std::vector<uint8_t> scaled(size_t(size) * size);
    for (uint32_t z = 0; z < size; ++z)
        for (uint32_t x = 0; x < size; ++x)
            scaled[x + size_t(z) * size] = values[x * width / size + size_t(z * height / size) * width];
    auto grid = std::make_unique<WalkableGrid>(size, size);
    grid->FillFromImage(scaled.data(), size, size);
    return grid;
}

// A fixed sequence, so every run times the same searches.
struct PairPicker
{
    uint64_t mState = 0x9E3779B97F4A7C15ull;
    uint32_t Next(uint32_t below)
    {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t((mState >> 33) % below);
    }
};

// What a path costs by the search's step rules.
int64_t PathCost(const WalkableGrid& grid, uint32_t x, uint32_t z, const PathResult& result)
{
    int64_t cost = 0;
    for (const PathCell& cell : result.mCells)
    {
        const bool diagonal = cell.mColumn != x && cell.mRow != z;
        cost += (diagonal ? 14 : 10) + 255 - int64_t(grid.GetWalkability(cell.mColumn, cell.mRow));
        x = cell.mColumn;
        z = cell.mRow;
    }
    return cost;
}

// Searches between 300 random pairs of walkable cells that share a region
// (goals in another region are refused before any search, so they would only
// dilute the figures); reports the worst and the median search, and on a
// grid large enough for the coarse level how much dearer its paths are than
// the cheapest (worstRatio, meanRatio), the worst search of a first pass
// that prepares the coarse level as it goes (coldWorstUs), and the memory
// of the coarse level. The timed runs are on the prepared level.
void RandomPairs(benchmark::State& state, WalkableGrid& grid)
{
    const uint32_t size = grid.GetWidth();
    struct Pair
    {
        uint32_t sx, sz, gx, gz;
    };
    std::vector<Pair> pairs;
    PairPicker pick;
    while (pairs.size() < 300)
    {
        const Pair pair{pick.Next(size), pick.Next(size), pick.Next(size), pick.Next(size)};
        if (grid.GetWalkability(pair.sx, pair.sz) == 0 || grid.GetWalkability(pair.gx, pair.gz) == 0 ||
            grid.GetRegion(pair.sx, pair.sz) != grid.GetRegion(pair.gx, pair.gz))
            continue;
        pairs.push_back(pair);
    }
    if (grid.UsesCoarseSearch())
    {
        // The cheapest paths first, by the exact search alone, timed once to
        // set beside the coarse level's (exactWorstUs, exactMedianUs).
        std::vector<int64_t> cheapest(pairs.size());
        std::vector<double> exactTimes(pairs.size());
        PathResult path;
        grid.AllowCoarseSearch(false);
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            const auto begin = std::chrono::steady_clock::now();
            grid.FindPath(path, pairs[i].sx, pairs[i].sz, pairs[i].gx, pairs[i].gz);
            exactTimes[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
            cheapest[i] = PathCost(grid, pairs[i].sx, pairs[i].sz, path);
        }
        std::sort(exactTimes.begin(), exactTimes.end());
        state.counters["exactWorstUs"] = exactTimes.back();
        state.counters["exactMedianUs"] = exactTimes[exactTimes.size() / 2];
        // Then the searches on the level as it loads, which prepare the
        // blocks of the coarse level as they first reach them.
        grid.AllowCoarseSearch(true);
        double worstRatio = 1.0, sumRatio = 0.0, coldWorst = 0.0;
        uint32_t coldWorstWork = 0;
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            const auto begin = std::chrono::steady_clock::now();
            uint32_t work = 0xFFFFFFFFu;
            if (grid.BeginSearch(path, pairs[i].sx, pairs[i].sz, pairs[i].gx, pairs[i].gz) == WalkableGrid::kRunning)
                grid.ContinueSearch(path, work);
            coldWorstWork = std::max(coldWorstWork, 0xFFFFFFFFu - work);
            coldWorst = std::max(
                coldWorst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
            const double ratio =
                cheapest[i] > 0 ? double(PathCost(grid, pairs[i].sx, pairs[i].sz, path)) / double(cheapest[i]) : 1.0;
            worstRatio = std::max(worstRatio, ratio);
            sumRatio += ratio;
        }
        grid.PrepareCoarseLevel();
        state.counters["coldWorstUs"] = coldWorst;
        state.counters["coldWorstWork"] = coldWorstWork;
        state.counters["coarseKB"] = double(grid.GetCoarseLevelBytes()) / 1024.0;
        state.counters["worstRatio"] = worstRatio;
        state.counters["meanRatio"] = sumRatio / double(pairs.size());
    }
    std::vector<double> times(pairs.size());
    std::vector<double> fastest(pairs.size(), 1.0e30);
    PathResult result;
    for (auto _ : state)
    {
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            const Pair& p = pairs[i];
            const auto begin = std::chrono::steady_clock::now();
            const bool found = grid.FindPath(result, p.sx, p.sz, p.gx, p.gz);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
            if (!found)
                state.SkipWithError("a pair in one region has no path");
            times[i] = us;
            fastest[i] = std::min(fastest[i], us);
        }
    }
    // The work of the searches (cells taken from the open list and cells
    // scanned diagonally), which the per-tick budget of path requests counts.
    uint32_t worstWork = 0;
    for (const Pair& p : pairs)
    {
        constexpr uint32_t kPlenty = 0xFFFFFFFFu;
        uint32_t work = kPlenty;
        WalkableGrid::Progress progress = grid.BeginSearch(result, p.sx, p.sz, p.gx, p.gz);
        if (progress == WalkableGrid::kRunning)
            grid.ContinueSearch(result, work);
        worstWork = std::max(worstWork, kPlenty - work);
    }
    state.counters["worstWork"] = worstWork;
    // The worst pair is the one whose fastest run was the slowest, so that a
    // run the machine interrupted does not stand for the search; the median
    // is of the last run.
    std::sort(times.begin(), times.end());
    state.counters["worstUs"] = *std::max_element(fastest.begin(), fastest.end());
    state.counters["medianUs"] = times[times.size() / 2];
}

void ShippedLevelPairs(benchmark::State& state, const char* level)
{
    auto grid = ShippedShape(level, kSize);
    if (grid == nullptr)
    {
        state.SkipWithError("the level's walkable.dds could not be read");
        return;
    }
    RandomPairs(state, *grid);
}
// The same on the level as shipped, at its own size: whether a search there
// fits in one tick's budget of work.
void ShippedLevelPairsAsShipped(benchmark::State& state, const char* level)
{
    uint32_t width = 0, height = 0;
    if (ReadWalkability(level, width, height).empty())
    {
        state.SkipWithError("the level's walkable.dds could not be read");
        return;
    }
    auto grid = ShippedShape(level, width);
    RandomPairs(state, *grid);
}
BENCHMARK_CAPTURE(ShippedLevelPairsAsShipped, vale, "vale")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairsAsShipped, lobby, "lobby")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairsAsShipped, FenholtCrossing, "Fenholt Crossing")->Unit(benchmark::kMillisecond);

// Preparing every block of the coarse level of a shipped shape at 1024² at
// once, which searches otherwise do block by block as they reach them.
void PrepareCoarseLevel(benchmark::State& state, const char* level)
{
    auto grid = ShippedShape(level, kSize);
    if (grid == nullptr)
    {
        state.SkipWithError("the level's walkable.dds could not be read");
        return;
    }
    std::vector<uint8_t> values(size_t(kSize) * kSize);
    for (uint32_t z = 0; z < kSize; ++z)
        for (uint32_t x = 0; x < kSize; ++x)
            values[x + size_t(z) * kSize] = uint8_t(grid->GetWalkability(x, z));
    for (auto _ : state)
    {
        state.PauseTiming();
        grid->FillFromImage(values.data(), kSize, kSize);
        state.ResumeTiming();
        grid->PrepareCoarseLevel();
    }
    state.counters["coarseKB"] = double(grid->GetCoarseLevelBytes()) / 1024.0;
}
BENCHMARK_CAPTURE(PrepareCoarseLevel, FenholtCrossing, "Fenholt Crossing")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrepareCoarseLevel, lobby, "lobby")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrepareCoarseLevel, vale, "vale")->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(ShippedLevelPairs, FenholtCrossing, "Fenholt Crossing")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairs, Marrowbrook, "Marrowbrook")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairs, RuinsOfOldmere, "Ruins of Oldmere")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairs, crossing, "crossing")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairs, lobby, "lobby")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairs, lounge, "lounge")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairs, shrines, "shrines")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairs, tutorial, "tutorial")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShippedLevelPairs, vale, "vale")->Unit(benchmark::kMillisecond);

// The wall across the middle with half-walkable cells along both faces, as
// the shipped levels draw the foot of a wall.
void RoughWallPairs(benchmark::State& state)
{
    auto grid = WalledLevel(kSize);
    PairPicker pick;
    for (uint32_t x = 0; x + 1 < kSize; ++x)
        for (uint32_t z : {kSize / 2 - 1, kSize / 2 + 1})
            if (pick.Next(3) != 0)
                grid->SetWalkability(x, z, 128);
    RandomPairs(state, *grid);
}
BENCHMARK(RoughWallPairs)->Unit(benchmark::kMillisecond);

// Mud over the whole level, and mud in scattered patches of a few cells.
void MudEverywherePairs(benchmark::State& state)
{
    auto grid = std::make_unique<WalkableGrid>(kSize, kSize);
    grid->FillAll(128);
    RandomPairs(state, *grid);
}
BENCHMARK(MudEverywherePairs)->Unit(benchmark::kMillisecond);

void MudPatchesPairs(benchmark::State& state)
{
    auto grid = std::make_unique<WalkableGrid>(kSize, kSize);
    PairPicker pick;
    for (int patch = 0; patch < 2000; ++patch)
    {
        const uint32_t x0 = pick.Next(kSize - 8), z0 = pick.Next(kSize - 8), side = 2 + pick.Next(6);
        for (uint32_t z = z0; z < z0 + side; ++z)
            for (uint32_t x = x0; x < x0 + side; ++x)
                grid->SetWalkability(x, z, 128);
    }
    RandomPairs(state, *grid);
}
BENCHMARK(MudPatchesPairs)->Unit(benchmark::kMillisecond);
} // namespace
