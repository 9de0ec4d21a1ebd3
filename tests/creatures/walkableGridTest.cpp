#include "creatures/walkableGrid.h"
#include "util/random.h"

#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <queue>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A grid drawn as rows of text: '#' blocked, '.' freely walkable, 'h' half
// walkable (128).
std::unique_ptr<WalkableGrid> Draw(const std::vector<std::string>& rows)
{
    auto grid =
        std::make_unique<WalkableGrid>(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()));
    for (uint32_t z = 0; z < rows.size(); ++z)
        for (uint32_t x = 0; x < rows[z].size(); ++x)
            grid->SetWalkability(x, z, rows[z][x] == '#' ? 0 : rows[z][x] == 'h' ? 128 : 255);
    return grid;
}

std::vector<std::pair<uint32_t, uint32_t>> Cells(const PathResult& result)
{
    std::vector<std::pair<uint32_t, uint32_t>> cells;
    for (const PathCell& cell : result.mCells)
        cells.emplace_back(cell.mColumn, cell.mRow);
    return cells;
}

using Path = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(WalkableGrid, SearchesFollowTheStepRules)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        uint32_t startX, startZ, goalX, goalZ;
        bool found;
        Path path;
    } cases[] = {
        {"corridor", {"....."}, 0, 0, 4, 0, true, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"open diagonal step", {"..", ".."}, 0, 0, 1, 1, true, {{1, 1}}},
        {"no corner cutting", {".#", ".."}, 0, 0, 1, 1, true, {{0, 1}, {1, 1}}},
        {"diagonal gap between blocked cells", {".#", "#."}, 0, 0, 1, 1, false, {}},
        // Each step onto a 128 cell costs 127 more, so the equally long
        // route over freely walkable cells wins, whichever side it is on.
        {"cheaper bottom route",
         {"hhhhh", ".###.", "....."},
         0,
         1,
         4,
         1,
         true,
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {4, 1}}},
        {"cheaper top route",
         {".....", ".###.", "hhhhh"},
         0,
         1,
         4,
         1,
         true,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}}},
        {"same cell", {"..."}, 1, 0, 1, 0, true, {}},
        {"blocked goal", {"..#"}, 0, 0, 2, 0, false, {}},
        {"walled-in goal", {".....", ".###.", ".#.#.", ".###."}, 0, 0, 2, 2, false, {}},
        {"blocked start still searches", {"#.."}, 0, 0, 2, 0, true, {{1, 0}, {2, 0}}},
        {"blocked start enters a diagonal only past open sides", {"#.", ".."}, 0, 0, 1, 1, true, {{1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto grid = Draw(c.rows);
        PathResult result;
        result.mCells.Add(PathCell{9, 9}); // left over from an earlier plan
        EXPECT_EQ(grid->FindPath(result, c.startX, c.startZ, c.goalX, c.goalZ), c.found);
        EXPECT_EQ(result.mFound, c.found);
        EXPECT_EQ(Cells(result), c.path);
    }
}

TEST(WalkableGrid, EitherOfTwoEqualRoutesMayBeTaken)
{
    const std::vector<std::string> rows = {".....", ".###.", "....."};
    auto grid = Draw(rows);
    PathResult result;
    ASSERT_TRUE(grid->FindPath(result, 0, 1, 4, 1));
    const Path top = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}};
    const Path bottom = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {4, 1}};
    const Path path = Cells(result);
    EXPECT_TRUE(path == top || path == bottom) << path.size() << " cells";
}

TEST(WalkableGrid, CellsOffTheGridAreRefused)
{
    auto grid = Draw({"....", "....", "...."});
    const uint32_t minusOne = static_cast<uint32_t>(-1);
    struct Case
    {
        uint32_t startX, startZ, goalX, goalZ;
    } cases[] = {
        {0, 0, 4, 0},
        {0, 0, 0, 3},
        {0, 0, minusOne, 0},
        {0, 0, 1, minusOne},
        {4, 0, 1, 1},
        {0, 3, 1, 1},
        {minusOne, 0, 1, 1},
        {0, 0, 0x7FFFFFFF, 0x7FFFFFFF},
        {minusOne, minusOne, minusOne, minusOne},
    };
    for (const Case& c : cases)
    {
        PathResult result;
        EXPECT_FALSE(grid->FindPath(result, c.startX, c.startZ, c.goalX, c.goalZ))
            << c.startX << "," << c.startZ << " -> " << c.goalX << "," << c.goalZ;
        EXPECT_FALSE(result.mFound);
        EXPECT_TRUE(result.mCells.IsEmpty());
    }
    // The grid still works afterwards.
    PathResult result;
    EXPECT_TRUE(grid->FindPath(result, 0, 0, 3, 2));
}

// Which cells a search from start may enter, found independently of the
// grid: breadth first over the same step rules.
std::vector<bool> Reachable(const WalkableGrid& grid, uint32_t startX, uint32_t startZ)
{
    const int w = static_cast<int>(grid.GetWidth()), h = static_cast<int>(grid.GetHeight());
    auto open = [&](int x, int z) { return x >= 0 && z >= 0 && x < w && z < h && grid.GetWalkability(x, z) != 0; };
    std::vector<bool> seen(static_cast<size_t>(w) * h, false);
    std::deque<std::pair<int, int>> queue{{static_cast<int>(startX), static_cast<int>(startZ)}};
    seen[startX + startZ * w] = true;
    while (!queue.empty())
    {
        auto [x, z] = queue.front();
        queue.pop_front();
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
            {
                int nx = x + dx, nz = z + dz;
                if (!open(nx, nz) || seen[nx + nz * w])
                    continue;
                if (dx != 0 && dz != 0 && (!open(nx, z) || !open(x, nz)))
                    continue;
                seen[nx + nz * w] = true;
                queue.emplace_back(nx, nz);
            }
    }
    return seen;
}

void ExpectValidPath(const WalkableGrid& grid, uint32_t startX, uint32_t startZ, uint32_t goalX, uint32_t goalZ,
                     const PathResult& result)
{
    int x = static_cast<int>(startX), z = static_cast<int>(startZ);
    std::vector<bool> visited(grid.GetWidth() * grid.GetHeight(), false);
    for (const PathCell& cell : result.mCells)
    {
        int nx = static_cast<int>(cell.mColumn), nz = static_cast<int>(cell.mRow);
        ASSERT_TRUE(grid.IsOnGrid(cell.mColumn, cell.mRow));
        ASSERT_LE(std::abs(nx - x), 1);
        ASSERT_LE(std::abs(nz - z), 1);
        ASSERT_FALSE(nx == x && nz == z);
        ASSERT_NE(grid.GetWalkability(nx, nz), 0u);
        if (nx != x && nz != z)
        {
            ASSERT_NE(grid.GetWalkability(nx, z), 0u) << "corner cut at " << nx << "," << nz;
            ASSERT_NE(grid.GetWalkability(x, nz), 0u) << "corner cut at " << nx << "," << nz;
        }
        ASSERT_FALSE(visited[nx + nz * grid.GetWidth()]) << "cell visited twice";
        visited[nx + nz * grid.GetWidth()] = true;
        x = nx;
        z = nz;
    }
    EXPECT_EQ(static_cast<uint32_t>(x), goalX);
    EXPECT_EQ(static_cast<uint32_t>(z), goalZ);
}

// Many searches on one grid reuse its marks; each must still agree with the
// independent reachability and yield a sound path.
TEST(WalkableGrid, RandomGridsAgreeWithReachability)
{
    SeedRand15(1234);
    const uint8_t values[] = {0, 0, 64, 128, 255, 255, 255};
    for (int round = 0; round < 6; ++round)
    {
        WalkableGrid grid(23, 17);
        for (uint32_t z = 0; z < grid.GetHeight(); ++z)
            for (uint32_t x = 0; x < grid.GetWidth(); ++x)
                grid.SetWalkability(x, z, values[RandomInt(sizeof(values))]);
        for (int search = 0; search < 300; ++search)
        {
            uint32_t sx = RandomInt(23), sz = RandomInt(17), gx = RandomInt(23), gz = RandomInt(17);
            if (search == 150)
                grid.SetWalkability(sx, sz, grid.GetWalkability(sx, sz) == 0 ? 255 : 0); // regions change
            PathResult result;
            bool found = grid.FindPath(result, sx, sz, gx, gz);
            bool expected =
                (sx == gx && sz == gz) || (grid.GetWalkability(gx, gz) != 0 && Reachable(grid, sx, sz)[gx + gz * 23]);
            ASSERT_EQ(found, expected) << "round " << round << " " << sx << "," << sz << " -> " << gx << "," << gz;
            if (found)
                ExpectValidPath(grid, sx, sz, gx, gz, result);
        }
    }
}

// The cost of a path by the search's step rules, from the start.
int PathCost(const WalkableGrid& grid, uint32_t startX, uint32_t startZ, const PathResult& result)
{
    int cost = 0;
    uint32_t x = startX, z = startZ;
    for (const PathCell& cell : result.mCells)
    {
        cost += (cell.mColumn != x && cell.mRow != z ? 14 : 10) + 255 -
                static_cast<int>(grid.GetWalkability(cell.mColumn, cell.mRow));
        x = cell.mColumn;
        z = cell.mRow;
    }
    return cost;
}

// A plain A* over single steps, with the same step rules and costs and an
// estimate that never overestimates, so its cost is the least there is:
// -1 when the goal cannot be reached.
int ReferenceCost(const WalkableGrid& grid, int startX, int startZ, int goalX, int goalZ)
{
    const int w = static_cast<int>(grid.GetWidth()), h = static_cast<int>(grid.GetHeight());
    auto open = [&](int x, int z) { return x >= 0 && z >= 0 && x < w && z < h && grid.GetWalkability(x, z) != 0; };
    auto estimate = [&](int x, int z)
    {
        int dx = std::abs(x - goalX), dz = std::abs(z - goalZ);
        return 14 * std::min(dx, dz) + 10 * (std::max(dx, dz) - std::min(dx, dz));
    };
    std::vector<int> best(static_cast<size_t>(w) * h, INT32_MAX);
    using Entry = std::tuple<int, int, int, int>; // F, G, x, z
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    best[startX + startZ * w] = 0;
    queue.emplace(estimate(startX, startZ), 0, startX, startZ);
    while (!queue.empty())
    {
        auto [f, g, x, z] = queue.top();
        queue.pop();
        if (x == goalX && z == goalZ)
            return g;
        if (g > best[x + z * w])
            continue;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
            {
                int nx = x + dx, nz = z + dz;
                if ((dx == 0 && dz == 0) || !open(nx, nz))
                    continue;
                if (dx != 0 && dz != 0 && (!open(nx, z) || !open(x, nz)))
                    continue;
                int ng = g + (dx != 0 && dz != 0 ? 14 : 10) + 255 - static_cast<int>(grid.GetWalkability(nx, nz));
                if (ng < best[nx + nz * w])
                {
                    best[nx + nz * w] = ng;
                    queue.emplace(ng + estimate(nx, nz), ng, nx, nz);
                }
            }
    }
    return -1;
}

// The search finds a path exactly when the plain search does, and one that
// follows the step rules and costs the least.
void ExpectCheapestPath(WalkableGrid& grid, uint32_t sx, uint32_t sz, uint32_t gx, uint32_t gz)
{
    SCOPED_TRACE(testing::Message() << grid.GetWidth() << "x" << grid.GetHeight() << " " << sx << "," << sz << " -> "
                                    << gx << "," << gz);
    PathResult result;
    const bool found = grid.FindPath(result, sx, sz, gx, gz);
    const int expected = (sx == gx && sz == gz)             ? 0
                         : grid.GetWalkability(gx, gz) == 0 ? -1
                                                            : ReferenceCost(grid, sx, sz, gx, gz);
    ASSERT_EQ(found, expected >= 0);
    if (!found)
        return;
    ExpectValidPath(grid, sx, sz, gx, gz, result);
    ASSERT_EQ(PathCost(grid, sx, sz, result), expected);
}

// The search skips over free ground and stops where walls and dearer cells
// change the way; on grids of all three kinds of cell, of sparse and of
// dense walls, its paths must cost exactly the least a step-by-step search
// finds.
TEST(WalkableGrid, PathsCostTheLeastAPlainSearchFinds)
{
    SeedRand15(4321);
    struct Mix
    {
        const char* what;
        int blockedPercent, dearPercent;
    } mixes[] = {{"open ground, few dear cells", 5, 3},
                 {"walls and dear cells", 25, 15},
                 {"dense walls", 40, 5},
                 {"mostly dear", 10, 60}};
    const uint8_t dear[] = {1, 64, 128, 200, 254};
    for (const Mix& mix : mixes)
    {
        SCOPED_TRACE(mix.what);
        for (int round = 0; round < 8; ++round)
        {
            const uint32_t w = 8 + RandomInt(40), h = 8 + RandomInt(40);
            WalkableGrid grid(w, h);
            for (uint32_t z = 0; z < h; ++z)
                for (uint32_t x = 0; x < w; ++x)
                {
                    int roll = static_cast<int>(RandomInt(100));
                    grid.SetWalkability(x, z,
                                        roll < mix.blockedPercent                     ? 0
                                        : roll < mix.blockedPercent + mix.dearPercent ? dear[RandomInt(sizeof(dear))]
                                                                                      : 255);
                }
            for (int search = 0; search < 60; ++search)
            {
                uint32_t sx = RandomInt(w), sz = RandomInt(h), gx = RandomInt(w), gz = RandomInt(h);
                if (search == 30)
                    grid.SetWalkability(gx, gz, 255); // a change between searches
                ASSERT_NO_FATAL_FAILURE(ExpectCheapestPath(grid, sx, sz, gx, gz));
            }
        }
    }
}

// The search jumps across ground of one cost whatever that cost is, and
// weighs each step only where costs change: on mud in patches, mud over the
// whole grid and walls among them, its paths must still cost the least.
TEST(WalkableGrid, PathsOverPatchesOfOneCostCostTheLeast)
{
    SeedRand15(2468);
    const uint8_t dear[] = {1, 100, 128, 200, 254};
    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE(round);
        const uint32_t w = 10 + RandomInt(40), h = 10 + RandomInt(40);
        WalkableGrid grid(w, h);
        // Every third grid is mud all over, before its patches.
        grid.FillAll(round % 3 == 0 ? dear[RandomInt(sizeof(dear))] : 255);
        for (int patch = 0; patch < 12; ++patch)
        {
            const uint32_t x0 = RandomInt(w), z0 = RandomInt(h);
            const uint32_t x1 = std::min(w, x0 + 1 + RandomInt(9)), z1 = std::min(h, z0 + 1 + RandomInt(9));
            const uint8_t value = patch % 4 == 0 ? 0 : patch % 4 == 1 ? 255 : dear[RandomInt(sizeof(dear))];
            for (uint32_t z = z0; z < z1; ++z)
                for (uint32_t x = x0; x < x1; ++x)
                    grid.SetWalkability(x, z, value);
        }
        for (int search = 0; search < 40; ++search)
        {
            const uint32_t sx = RandomInt(w), sz = RandomInt(h), gx = RandomInt(w), gz = RandomInt(h);
            ASSERT_NO_FATAL_FAILURE(ExpectCheapestPath(grid, sx, sz, gx, gz));
        }
    }
}

// A search given its work in small parts finds the very path of a whole one,
// and a change of the ground in between starts it again rather than mix the
// old ground's costs into the new.
TEST(WalkableGrid, ASearchInPartsFindsTheWholeSearchsPath)
{
    SeedRand15(1357);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        const uint32_t w = 20 + RandomInt(30), h = 20 + RandomInt(30);
        WalkableGrid grid(w, h);
        for (uint32_t z = 0; z < h; ++z)
            for (uint32_t x = 0; x < w; ++x)
            {
                const uint32_t roll = RandomInt(100);
                grid.SetWalkability(x, z, roll < 20 ? 0 : roll < 30 ? 128 : 255);
            }
        for (int search = 0; search < 20; ++search)
        {
            const uint32_t sx = RandomInt(w), sz = RandomInt(h), gx = RandomInt(w), gz = RandomInt(h);
            PathResult whole;
            const bool found = grid.FindPath(whole, sx, sz, gx, gz);
            PathResult parts;
            WalkableGrid::Progress progress = grid.BeginSearch(parts, sx, sz, gx, gz);
            int calls = 0;
            while (progress == WalkableGrid::kRunning)
            {
                uint32_t work = 1 + RandomInt(5);
                progress = grid.ContinueSearch(parts, work);
                ASSERT_LT(++calls, 100000);
            }
            ASSERT_EQ(progress == WalkableGrid::kFound, found);
            EXPECT_EQ(Cells(parts), Cells(whole)) << sx << "," << sz << " -> " << gx << "," << gz;
        }
    }

    // A change of the ground drops the search under way, which then answers
    // that none is running; begun again it weighs the new ground.
    auto grid = Draw({".........", ".#######.", ".#.....#.", ".#.....#.", ".#######.", "........."});
    PathResult result;
    ASSERT_EQ(grid->BeginSearch(result, 0, 2, 8, 2), WalkableGrid::kRunning);
    uint32_t work = 2;
    ASSERT_EQ(grid->ContinueSearch(result, work), WalkableGrid::kRunning);
    grid->SetWalkability(4, 0, 0);
    work = 2;
    EXPECT_EQ(grid->ContinueSearch(result, work), WalkableGrid::kNotFound);
    EXPECT_FALSE(result.mFound);
    PathResult whole;
    ASSERT_TRUE(grid->FindPath(whole, 0, 2, 8, 2));
    EXPECT_EQ(whole.mCells[whole.mCells.Size() / 2].mRow, 5u) << "the way round the bottom";
}

// Many walkers ask for long searches at once: each tick spends no more than
// its budget between them (a cell's scans may overrun it), the requests are
// answered in the order asked with the paths a whole search finds, and a
// walker that stops asking loses its place.
TEST(WalkableGrid, RequestsShareTheBudgetOfATickInOrder)
{
    // Walls every 4 rows with gaps at alternating ends: every way is long.
    const uint32_t size = 40;
    WalkableGrid grid(size, size);
    for (uint32_t z = 4, n = 0; z < size; z += 4, ++n)
        for (uint32_t x = 0; x < size; ++x)
            if (n % 2 == 0 ? x + 1 < size : x > 0)
                grid.SetWalkability(x, z, 0);
    for (uint32_t x = 3; x < size; x += 7)
        grid.SetWalkability(x, 2, 128);
    constexpr uint32_t kBudget = 40;
    const uint32_t overrun = 4 * size;
    grid.SetWorkPerTick(kBudget);

    struct Walker
    {
        uint32_t sx, sz, gx, gz;
        uint32_t ticket = 0;
        bool answered = false;
        uint64_t answeredTick = 0;
        PathResult result;
    };
    std::vector<Walker> walkers;
    for (uint32_t i = 0; i < 12; ++i)
        walkers.push_back(Walker{i, 0, size - 1 - i, size - 1});
    // One more that asks once and is never seen again.
    uint32_t gone = 0;
    PathResult ignored;
    ASSERT_EQ(grid.RequestPath(ignored, gone, 0, 1, 0, size - 1, 1), WalkableGrid::kRunning);
    EXPECT_NE(gone, 0u);

    uint64_t tick = 2;
    for (; tick < 10000; ++tick)
    {
        bool waiting = false;
        for (Walker& walker : walkers)
        {
            if (walker.answered)
                continue;
            const WalkableGrid::Progress progress =
                grid.RequestPath(walker.result, walker.ticket, walker.sx, walker.sz, walker.gx, walker.gz, tick);
            if (progress == WalkableGrid::kRunning)
            {
                EXPECT_NE(walker.ticket, 0u);
                waiting = true;
                continue;
            }
            EXPECT_EQ(progress, WalkableGrid::kFound);
            EXPECT_EQ(walker.ticket, 0u);
            walker.answered = true;
            walker.answeredTick = tick;
        }
        EXPECT_LE(grid.GetTickWork(), kBudget + overrun) << "tick " << tick;
        if (!waiting)
            break;
    }
    ASSERT_LT(tick, 10000u);
    EXPECT_EQ(grid.GetWaitingRequests(), 0u);
    // A search this long does not fit in a tick, so the answers came over
    // many ticks, first asked first answered.
    EXPECT_GT(walkers.back().answeredTick, 10u);
    for (size_t i = 0; i < walkers.size(); ++i)
    {
        SCOPED_TRACE(i);
        if (i > 0)
        {
            EXPECT_LE(walkers[i - 1].answeredTick, walkers[i].answeredTick);
        }
        PathResult whole;
        ASSERT_TRUE(grid.FindPath(whole, walkers[i].sx, walkers[i].sz, walkers[i].gx, walkers[i].gz));
        EXPECT_EQ(Cells(walkers[i].result), Cells(whole));
    }

    // What needs no search is answered at once, even while others wait.
    uint32_t first = 0, second = 0;
    PathResult result;
    ASSERT_EQ(grid.RequestPath(result, first, 0, 0, 0, size - 1, tick + 1), WalkableGrid::kRunning);
    EXPECT_EQ(grid.RequestPath(result, second, 5, 0, 5, 0, tick + 1), WalkableGrid::kFound);
    EXPECT_EQ(grid.RequestPath(result, second, 5, 0, 0, 4, tick + 1), WalkableGrid::kNotFound);
    EXPECT_EQ(second, 0u);
    // Withdrawn, the request is gone and its ticket cleared.
    grid.DropRequest(first);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(grid.GetWaitingRequests(), 0u);
}

// The walkability of a shipped level as the loader reads it (the second byte
// of each four-byte pixel after the 128-byte header), each sample stretched
// over a block of cells so that the level spans `size` cells a side; null
// when the file cannot be read.
std::unique_ptr<WalkableGrid> ShippedShape(const std::string& level, uint32_t size)
{
    std::vector<uint8_t> bytes;
    if (FILE* file =
            std::fopen((std::string(MIRELUNE_TEST_GAME_DIR) + "/levels/" + level + "/walkable.dds").c_str(), "rb"))
    {
        uint8_t chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    if (bytes.size() < 128)
        return nullptr;
    auto word = [&](size_t at)
    {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    const uint32_t height = word(12), width = word(16);
    if (width == 0 || height == 0 || 128 + uint64_t(width) * height * 4 > bytes.size())
        return nullptr;
    std::vector<uint8_t> scaled(size_t(size) * size);
    for (uint32_t z = 0; z < size; ++z)
        for (uint32_t x = 0; x < size; ++x)
            scaled[x + size_t(z) * size] = bytes[128 + (x * width / size + size_t(z * height / size) * width) * 4 + 1];
    auto grid = std::make_unique<WalkableGrid>(size, size);
    grid->FillFromImage(scaled.data(), size, size);
    return grid;
}

// A whole search by parts, telling the work it took.
WalkableGrid::Progress SearchCountingWork(WalkableGrid& grid, PathResult& result, uint32_t sx, uint32_t sz, uint32_t gx,
                                          uint32_t gz, uint32_t& spent)
{
    uint32_t work = UINT32_MAX;
    WalkableGrid::Progress progress = grid.BeginSearch(result, sx, sz, gx, gz);
    if (progress == WalkableGrid::kRunning)
        progress = grid.ContinueSearch(result, work);
    spent = UINT32_MAX - work;
    return progress;
}

// Open ground with mud scattered over it every few cells, which makes the
// jump search stop almost everywhere, as on the shipped levels stretched
// large: long searches there go over the coarse level.
std::vector<uint8_t> SpeckledGround(uint32_t size)
{
    std::vector<uint8_t> values(size_t(size) * size, 255);
    for (uint32_t z = 0; z < size; z += 3)
        for (uint32_t x = (z * 7) % 5; x < size; x += 5)
            values[x + size_t(z) * size] = 128;
    return values;
}

// On the shipped levels' shapes stretched large enough for the coarse
// level, every reachable goal is found by a path that keeps to the step
// rules and costs at most a quarter more than the cheapest (at 1024² the
// worst of 300 pairs per level is 18 % dearer, the mean half a per cent).
TEST(WalkableGrid, CoarsePathsOnShippedShapesStayNearTheCheapest)
{
    for (const char* level : {"lobby", "Fenholt Crossing", "Ruins of Oldmere"})
    {
        SCOPED_TRACE(level);
        auto grid = ShippedShape(level, 384);
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->UsesCoarseSearch());
        SeedRand15(97);
        int overCoarseLevel = 0;
        for (int pair = 0; pair < 30;)
        {
            const uint32_t sx = RandomInt(384), sz = RandomInt(384), gx = RandomInt(384), gz = RandomInt(384);
            if (grid->GetWalkability(sx, sz) == 0 || grid->GetWalkability(gx, gz) == 0 ||
                grid->GetRegion(sx, sz) != grid->GetRegion(gx, gz))
                continue;
            ++pair;
            SCOPED_TRACE(testing::Message() << sx << "," << sz << " -> " << gx << "," << gz);
            grid->AllowCoarseSearch(false);
            PathResult cheapest;
            ASSERT_TRUE(grid->FindPath(cheapest, sx, sz, gx, gz));
            grid->AllowCoarseSearch(true);
            PathResult result;
            uint32_t spent = 0;
            ASSERT_EQ(SearchCountingWork(*grid, result, sx, sz, gx, gz, spent), WalkableGrid::kFound);
            overCoarseLevel += spent > WalkableGrid::kExactTry ? 1 : 0;
            ASSERT_NO_FATAL_FAILURE(ExpectValidPath(*grid, sx, sz, gx, gz, result));
            EXPECT_LE(PathCost(*grid, sx, sz, result), PathCost(*grid, sx, sz, cheapest) * 5 / 4);
        }
        EXPECT_GT(overCoarseLevel, 0) << "no search went over the coarse level";
    }
}

// Walls with gaps on and beside the blocks' borders and corners, mud of
// every value, blocked starts: a goal is found exactly when it can be
// reached, by a path that keeps to the step rules.
TEST(WalkableGrid, CoarseSearchesFindEveryReachableGoal)
{
    SeedRand15(8642);
    constexpr uint32_t kSide = 300;
    constexpr uint32_t kBlock = WalkableGrid::kBlockSide;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<uint8_t> values = SpeckledGround(kSide);
        auto set = [&](uint32_t x, uint32_t z, uint8_t value)
        {
            if (x < kSide && z < kSide)
                values[x + size_t(z) * kSide] = value;
        };
        // Walls along block borders with one-cell gaps at a corner, beside a
        // corner and mid-border, and walls at random.
        for (uint32_t z = 0; z < kSide; ++z)
            if (z != 3 * kBlock - 1 && z != 3 * kBlock + 1 && z != 7 * kBlock + 15)
                set(2 * kBlock - round, z, 0);
        for (uint32_t x = 0; x < kSide; ++x)
            if (x != 5 * kBlock && x != kBlock / 2)
                set(x, 4 * kBlock + round, 0);
        for (int wall = 0; wall < 40; ++wall)
        {
            const uint32_t x = RandomInt(kSide), z = RandomInt(kSide), length = 10 + RandomInt(150);
            const bool across = RandomInt(2) == 0;
            for (uint32_t i = 0; i < length; ++i)
                set(across ? x + i : x, across ? z : z + i, 0);
        }
        const uint8_t dear[] = {1, 64, 128, 200, 254};
        for (int patch = 0; patch < 40; ++patch)
        {
            const uint32_t x0 = RandomInt(kSide), z0 = RandomInt(kSide), side = 2 + RandomInt(30);
            const uint8_t value = dear[RandomInt(sizeof(dear))];
            for (uint32_t z = z0; z < z0 + side; ++z)
                for (uint32_t x = x0; x < x0 + side; ++x)
                    set(x, z, value);
        }
        WalkableGrid grid(kSide, kSide);
        grid.FillFromImage(values.data(), kSide, kSide);
        ASSERT_TRUE(grid.UsesCoarseSearch());
        int overCoarseLevel = 0;
        for (int search = 0; search < 40; ++search)
        {
            // A start on a blocked cell now and then, as a walker pushed
            // into a wall stands.
            const uint32_t sx = RandomInt(kSide), sz = RandomInt(kSide), gx = RandomInt(kSide), gz = RandomInt(kSide);
            SCOPED_TRACE(testing::Message() << sx << "," << sz << " -> " << gx << "," << gz);
            PathResult result;
            uint32_t spent = 0;
            const bool found = SearchCountingWork(grid, result, sx, sz, gx, gz, spent) == WalkableGrid::kFound;
            const bool expected = (sx == gx && sz == gz) ||
                                  (grid.GetWalkability(gx, gz) != 0 && Reachable(grid, sx, sz)[gx + gz * kSide]);
            ASSERT_EQ(found, expected);
            if (found)
            {
                ASSERT_NO_FATAL_FAILURE(ExpectValidPath(grid, sx, sz, gx, gz, result));
            }
            overCoarseLevel += spent > WalkableGrid::kExactTry ? 1 : 0;
        }
        EXPECT_GT(overCoarseLevel, 0) << "no search went over the coarse level";
    }
}

// A change of the ground reaches the coarse level: a gap closed is no longer
// crossed, a gap opened is, and once the last is closed nothing crosses;
// with the wall on a border of blocks across the grid and down it.
TEST(WalkableGrid, ChangedGroundReachesTheCoarseLevel)
{
    constexpr uint32_t kSide = 320;
    constexpr uint32_t kWall = kSide / 2;
    for (const bool across : {true, false})
    {
        SCOPED_TRACE(across ? "across" : "down");
        // Along the wall and away from it, as column and row.
        auto at = [&](uint32_t along, uint32_t away)
        { return across ? std::pair(along, away) : std::pair(away, along); };
        WalkableGrid grid(kSide, kSide);
        std::vector<uint8_t> values = SpeckledGround(kSide);
        for (uint32_t i = 0; i < kSide; ++i)
        {
            const auto [x, z] = at(i, kWall);
            values[x + size_t(z) * kSide] = i == 5 ? 255 : 0;
        }
        grid.FillFromImage(values.data(), kSide, kSide);
        const auto [sx, sz] = at(300, 10);
        const auto [gx, gz] = at(290, 310);
        auto set = [&](uint32_t along, uint8_t value)
        {
            const auto [x, z] = at(along, kWall);
            grid.SetWalkability(x, z, value);
        };
        auto crossesAt = [&](uint32_t along)
        {
            PathResult result;
            uint32_t spent = 0;
            EXPECT_EQ(SearchCountingWork(grid, result, sx, sz, gx, gz, spent), WalkableGrid::kFound);
            EXPECT_GT(spent, WalkableGrid::kExactTry) << "the search went over the coarse level";
            ExpectValidPath(grid, sx, sz, gx, gz, result);
            const auto [x, z] = at(along, kWall);
            bool through = false;
            for (const PathCell& cell : result.mCells)
                through = through || (cell.mColumn == x && cell.mRow == z);
            return through;
        };
        EXPECT_TRUE(crossesAt(5));
        // A second gap nearer the way, then the first closed.
        set(200, 255);
        EXPECT_TRUE(crossesAt(200));
        set(200, 0);
        set(5, 0);
        set(kSide - 1, 255);
        EXPECT_TRUE(crossesAt(kSide - 1));
        // Mud laid over the gap is crossed still, at its cost.
        set(kSide - 1, 60);
        EXPECT_TRUE(crossesAt(kSide - 1));
        set(kSide - 1, 0);
        PathResult result;
        EXPECT_FALSE(grid.FindPath(result, sx, sz, gx, gz));
    }
}

// Long searches over the coarse level share the budget of a tick too: no
// tick spends more than its budget and one step of a search, and the
// answers are the paths of whole searches.
TEST(WalkableGrid, CoarseSearchesShareTheBudgetOfATick)
{
    constexpr uint32_t kSide = 320;
    WalkableGrid grid(kSide, kSide);
    std::vector<uint8_t> values = SpeckledGround(kSide);
    for (uint32_t z = 40, n = 0; z < kSide; z += 40, ++n)
        for (uint32_t x = 0; x < kSide; ++x)
            if (n % 2 == 0 ? x + 20 < kSide : x > 20)
                values[x + size_t(z) * kSide] = 0;
    grid.FillFromImage(values.data(), kSide, kSide);
    constexpr uint32_t kBudget = 3000;
    grid.SetWorkPerTick(kBudget);
    // Prepared blocks leave steps of at most two searches inside a block.
    grid.PrepareCoarseLevel();
    const uint32_t step = 2 * WalkableGrid::kBlockSide * WalkableGrid::kBlockSide + 4 * kSide;
    struct Walker
    {
        uint32_t sx, sz, gx, gz;
        uint32_t ticket = 0;
        bool answered = false;
        PathResult result;
    };
    std::vector<Walker> walkers;
    for (uint32_t i = 0; i < 5; ++i)
        walkers.push_back(Walker{10 + 60 * i, 5, 300 - 60 * i, 315});
    uint64_t tick = 1;
    for (bool waiting = true; waiting && tick < 10000; ++tick)
    {
        waiting = false;
        for (Walker& walker : walkers)
        {
            if (walker.answered)
                continue;
            const WalkableGrid::Progress progress =
                grid.RequestPath(walker.result, walker.ticket, walker.sx, walker.sz, walker.gx, walker.gz, tick);
            walker.answered = progress != WalkableGrid::kRunning;
            waiting = waiting || !walker.answered;
            if (walker.answered)
            {
                EXPECT_EQ(progress, WalkableGrid::kFound);
            }
        }
        EXPECT_LE(grid.GetTickWork(), kBudget + step) << "tick " << tick;
    }
    ASSERT_LT(tick, 10000u);
    EXPECT_GT(tick, 5u) << "the searches took many ticks";
    for (const Walker& walker : walkers)
    {
        PathResult whole;
        ASSERT_TRUE(grid.FindPath(whole, walker.sx, walker.sz, walker.gx, walker.gz));
        EXPECT_EQ(Cells(walker.result), Cells(whole));
        ExpectValidPath(grid, walker.sx, walker.sz, walker.gx, walker.gz, walker.result);
    }
}

// The work a tick's requests leave over prepares the coarse level ahead, and
// a request later in the same tick is still answered in it.
TEST(WalkableGrid, LeftOverWorkPreparesTheCoarseLevelAhead)
{
    constexpr uint32_t kSide = 320;
    WalkableGrid grid(kSide, kSide);
    const std::vector<uint8_t> values = SpeckledGround(kSide);
    grid.FillFromImage(values.data(), kSide, kSide);
    ASSERT_FALSE(grid.IsCoarseLevelPrepared());
    uint64_t tick = 1;
    for (; tick < 2000 && !grid.IsCoarseLevelPrepared(); ++tick)
    {
        // Two walkers a few cells from their goals, which change every tick.
        for (uint32_t walker = 0; walker < 2; ++walker)
        {
            uint32_t ticket = 0;
            PathResult result;
            const uint32_t x = 10 + 100 * walker, z = 10 + uint32_t(tick % 2);
            ASSERT_EQ(grid.RequestPath(result, ticket, x, z, x + 6, z + 5, tick), WalkableGrid::kFound)
                << "tick " << tick << " walker " << walker;
            EXPECT_EQ(ticket, 0u);
        }
    }
    EXPECT_TRUE(grid.IsCoarseLevelPrepared()) << "after " << tick << " ticks";
    EXPECT_GT(tick, 2u) << "the preparation was spread over ticks";
}

TEST(WalkableGrid, SearchesStayCorrectAcrossTheStampWrapping)
{
    auto fresh = Draw({"......", ".####.", "....#.", "##.#..", "......"});
    auto reused = Draw({"......", ".####.", "....#.", "##.#..", "......"});
    // The second search is the one at which the stamp wraps, with most cells
    // still untouched.
    reused->SetSearchStamp(0xFFFFFFFCu);
    const uint32_t goals[][2] = {{1, 0}, {0, 4}, {5, 0}, {3, 2}, {5, 4}, {2, 3}, {0, 2}, {5, 2}};
    for (const auto& goal : goals)
    {
        PathResult expected, actual;
        ASSERT_TRUE(fresh->FindPath(expected, 0, 0, goal[0], goal[1]));
        ASSERT_TRUE(reused->FindPath(actual, 0, 0, goal[0], goal[1])) << "stamp " << reused->GetSearchStamp();
        EXPECT_EQ(Cells(actual), Cells(expected));
    }
    EXPECT_LT(reused->GetSearchStamp(), 0xFFFFFFFCu);
}

TEST(WalkableGrid, LargeGridSearchesEnd)
{
    WalkableGrid grid(1024, 1024);
    // A walled-in pocket at the far corner, and a wall across the middle
    // with one gap at its end.
    for (uint32_t i = 1000; i <= 1010; ++i)
    {
        grid.SetWalkability(i, 1000, 0);
        grid.SetWalkability(i, 1010, 0);
        grid.SetWalkability(1000, i, 0);
        grid.SetWalkability(1010, i, 0);
    }
    for (uint32_t x = 0; x < 1023; ++x)
        grid.SetWalkability(x, 512, 0);

    PathResult result;
    EXPECT_FALSE(grid.FindPath(result, 0, 0, 1005, 1005));
    EXPECT_FALSE(result.mFound);
    // Started inside the pocket, nothing outside is reachable either.
    EXPECT_FALSE(grid.FindPath(result, 1005, 1005, 0, 0));

    ASSERT_TRUE(grid.FindPath(result, 0, 0, 0, 1023));
    ExpectValidPath(grid, 0, 0, 0, 1023, result);
    bool throughGap = false;
    for (const PathCell& cell : result.mCells)
        throughGap = throughGap || (cell.mColumn == 1023 && cell.mRow == 512);
    EXPECT_TRUE(throughGap);
}

TEST(WalkableGrid, FillsFromImagesOfAnySize)
{
    struct Case
    {
        const char* what;
        uint32_t imageWidth, imageHeight;
    } cases[] = {{"same size", 4, 3}, {"smaller", 2, 1}, {"larger", 6, 5}, {"wider, lower", 7, 2}, {"empty", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> pixels(static_cast<size_t>(c.imageWidth) * c.imageHeight);
        for (uint32_t r = 0; r < c.imageHeight; ++r)
            for (uint32_t col = 0; col < c.imageWidth; ++col)
                pixels[col + r * c.imageWidth] = static_cast<uint8_t>(10 * r + col);
        WalkableGrid grid(4, 3);
        grid.FillAll(0);
        grid.FillFromImage(pixels.data(), c.imageWidth, c.imageHeight);
        for (uint32_t z = 0; z < 3; ++z)
            for (uint32_t x = 0; x < 4; ++x)
            {
                uint32_t expected = x < c.imageWidth && z < c.imageHeight ? 10 * z + x : 255;
                EXPECT_EQ(grid.GetWalkability(x, z), expected) << x << "," << z;
            }
    }
}

TEST(WalkableGrid, RegionsFollowRefills)
{
    // A search result must not come from regions of an earlier filling.
    WalkableGrid grid(3, 1);
    PathResult result;
    const uint8_t wall[] = {255, 0, 255};
    grid.FillFromImage(wall, 3, 1);
    EXPECT_FALSE(grid.FindPath(result, 0, 0, 2, 0));
    grid.FillAll(255);
    EXPECT_TRUE(grid.FindPath(result, 0, 0, 2, 0));
    grid.SetWalkability(1, 0, 0);
    EXPECT_FALSE(grid.FindPath(result, 0, 0, 2, 0));
}
} // namespace

namespace
{
// Whether two grids of one size group their cells into the same regions:
// the numbers may differ, but each number of one must stand for exactly one
// number of the other.
::testing::AssertionResult SameRegions(WalkableGrid& kept, WalkableGrid& labelled)
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t z = 0; z < kept.GetHeight(); ++z)
        for (uint32_t x = 0; x < kept.GetWidth(); ++x)
            pairs.emplace_back(kept.GetRegion(x, z), labelled.GetRegion(x, z));
    std::vector<std::pair<uint32_t, uint32_t>> forth(pairs), back;
    for (auto [a, b] : pairs)
        back.emplace_back(b, a);
    for (auto* map : {&forth, &back})
    {
        std::sort(map->begin(), map->end());
        map->erase(std::unique(map->begin(), map->end()), map->end());
        for (size_t i = 1; i < map->size(); ++i)
            if ((*map)[i].first == (*map)[i - 1].first)
                return ::testing::AssertionFailure() << "region " << (*map)[i].first << " stands for both "
                                                     << (*map)[i - 1].second << " and " << (*map)[i].second;
    }
    for (auto [a, b] : pairs)
        if ((a == 0) != (b == 0))
            return ::testing::AssertionFailure() << "a blocked cell has a region";
    return ::testing::AssertionSuccess();
}
} // namespace

// Blocking and unblocking cells one at a time keeps the regions as a labelling
// of the whole grid from scratch finds them: cuts into two, three and four
// pieces, pockets closed and opened again, joins of several regions.
TEST(WalkableGrid, RegionsKeptAcrossChangesMatchAFreshLabelling)
{
    SeedRand15(99);
    struct Mix
    {
        uint32_t width, height;
        int blockedPercent; // of the cells changed
    };
    const Mix mixes[] = {{12, 9, 50}, {20, 20, 35}, {31, 7, 60}, {1, 25, 40}};
    for (const Mix& mix : mixes)
    {
        WalkableGrid kept(mix.width, mix.height);
        WalkableGrid labelled(mix.width, mix.height);
        std::vector<uint8_t> image(static_cast<size_t>(mix.width) * mix.height, 255);
        for (int change = 0; change < 1500; ++change)
        {
            const uint32_t x = RandomInt(mix.width), z = RandomInt(mix.height);
            const uint8_t value = static_cast<int>(RandomInt(100)) < mix.blockedPercent ? 0 : (change % 3 ? 255 : 90);
            kept.SetWalkability(x, z, value);
            image[x + static_cast<size_t>(z) * mix.width] = value;
            labelled.FillFromImage(image.data(), mix.width, mix.height);
            ASSERT_TRUE(SameRegions(kept, labelled)) << mix.width << "x" << mix.height << " change " << change;
        }
    }
}

// A cell that cuts a corridor in two must refuse the far end at once, and
// opening it again must let the search through.
TEST(WalkableGrid, ACutCorridorRefusesAndReopens)
{
    auto grid = Draw({
        "#####",
        "#...#",
        "#.#.#",
        "#.#.#",
        "#####",
    });
    PathResult result;
    ASSERT_TRUE(grid->FindPath(result, 1, 3, 3, 3));
    grid->SetWalkability(2, 1, 0);
    EXPECT_NE(grid->GetRegion(1, 3), grid->GetRegion(3, 3));
    EXPECT_FALSE(grid->FindPath(result, 1, 3, 3, 3));
    grid->SetWalkability(2, 1, 200);
    EXPECT_EQ(grid->GetRegion(1, 3), grid->GetRegion(3, 3));
    EXPECT_TRUE(grid->FindPath(result, 1, 3, 3, 3));
}

// A cut that halves a large region is settled over the following searches:
// until then a goal beyond it is searched for and not found, afterwards it is
// refused without a search. Cells blocked or unblocked meanwhile leave the
// regions as a fresh labelling finds them.
TEST(WalkableGrid, AHalvingCutIsSettledOverLaterSearches)
{
    const uint32_t size = 300;
    std::vector<uint8_t> image(size * size, 255);
    for (uint32_t x = 0; x + 1 < size; ++x)
        image[x + (size / 2) * size] = 0;
    WalkableGrid grid(size, size);
    grid.FillFromImage(image.data(), size, size);
    PathResult result;
    ASSERT_TRUE(grid.FindPath(result, 5, 5, 5, size - 5));

    grid.SetWalkability(size - 1, size / 2, 0);
    image[size - 1 + (size / 2) * size] = 0;
    int searched = 0;
    for (int call = 0; call < 20; ++call)
    {
        const uint32_t stamp = grid.GetSearchStamp();
        ASSERT_FALSE(grid.FindPath(result, 5, 5, 5, size - 5)) << "call " << call;
        if (grid.GetSearchStamp() == stamp)
            break;
        ++searched;
    }
    EXPECT_GT(searched, 0) << "a cut this large is not settled within one slice";
    EXPECT_LT(searched, 20) << "the cut was never settled";
    WalkableGrid labelled(size, size);
    labelled.FillFromImage(image.data(), size, size);
    EXPECT_TRUE(SameRegions(grid, labelled));

    // Changes while a cut is unsettled.
    grid.SetWalkability(size - 1, size / 2, 255);
    grid.SetWalkability(size - 1, size / 2, 0);
    grid.SetWalkability(20, 20, 0);
    image[20 + 20 * size] = 0;
    labelled.FillFromImage(image.data(), size, size);
    EXPECT_TRUE(SameRegions(grid, labelled));
    grid.SetWalkability(size - 1, size / 2, 255);
    grid.SetWalkability(size - 1, size / 2, 0);
    grid.SetWalkability(size - 20, size / 2, 255); // behind the floods of the unsettled cut
    image[size - 20 + (size / 2) * size] = 255;
    EXPECT_TRUE(grid.FindPath(result, 5, 5, 5, size - 5));
    labelled.FillFromImage(image.data(), size, size);
    EXPECT_TRUE(SameRegions(grid, labelled));
}

// Cells blocked while a halving cut is unsettled join it instead of settling
// it at once, so each blocking still costs a slice; the regions come out as a
// fresh labelling finds them. Among the blockings is a corridor closed at
// both ends while the cut spreads: the corridor and the halves beyond each
// end are three regions.
TEST(WalkableGrid, CellsBlockedWhileACutIsUnsettledJoinIt)
{
    const uint32_t size = 400;
    std::vector<uint8_t> image(size * size, 255);
    // A wall across the middle with its gap at the right end, and a corridor
    // one cell wide along the left edge of the lower half, open at its top
    // and bottom.
    for (uint32_t x = 0; x + 1 < size; ++x)
        image[x + (size / 2) * size] = 0;
    for (uint32_t z = size / 2 + 20; z < size - 20; ++z)
        image[1 + z * size] = 0;
    WalkableGrid grid(size, size);
    grid.FillFromImage(image.data(), size, size);
    PathResult result;
    ASSERT_TRUE(grid.FindPath(result, 5, 5, 5, size - 5));

    auto block = [&](uint32_t x, uint32_t z)
    {
        grid.SetWalkability(x, z, 0);
        image[x + z * size] = 0;
    };
    block(size - 1, size / 2); // halves the level
    block(0, size / 2 + 30);   // closes the corridor's top...
    block(0, size - 30);       // ...and its bottom
    block(200, 100);           // a lone cell in open ground
    // The halving cut is still unsettled: a goal beyond it is searched for.
    const uint32_t stamp = grid.GetSearchStamp();
    EXPECT_FALSE(grid.FindPath(result, 5, 5, 5, size - 5));
    EXPECT_NE(grid.GetSearchStamp(), stamp) << "the cut was settled at once";
    // The corridor is refused from both halves once everything is settled.
    WalkableGrid labelled(size, size);
    labelled.FillFromImage(image.data(), size, size);
    EXPECT_TRUE(SameRegions(grid, labelled));
    EXPECT_FALSE(grid.FindPath(result, 0, size / 2 + 40, 200, size - 5));
    EXPECT_FALSE(grid.FindPath(result, 0, size / 2 + 40, 5, 5));
    EXPECT_NE(grid.GetRegion(5, 5), grid.GetRegion(5, size - 5));
}

// Two changes beside an unsettled halving cut that must not be taken for
// harmless: a box closed where the cut's floods have already passed (they
// ran through its inside before it was closed), and a cell blocked next to
// the cut's own cell, after which an opening elsewhere starts the cut's
// floods again from what is left beside it.
TEST(WalkableGrid, ChangesBesideAnUnsettledCutKeepRegionsExact)
{
    const uint32_t size = 400;
    for (int scene = 0; scene < 2; ++scene)
    {
        SCOPED_TRACE(scene == 0 ? "box closed inside the floods" : "cell blocked beside the cut");
        std::vector<uint8_t> image(size * size, 255);
        for (uint32_t x = 0; x + 1 < size; ++x)
            image[x + (size / 2) * size] = 0;
        image[50 + 50 * size] = 0; // a lone blocked cell far from the cut
        WalkableGrid grid(size, size);
        grid.FillFromImage(image.data(), size, size);
        auto set = [&](uint32_t x, uint32_t z, uint8_t value)
        {
            grid.SetWalkability(x, z, value);
            image[x + z * size] = value;
        };
        // A box near the cut, open at one cell.
        for (uint32_t x = 392; x <= 398; ++x)
            for (uint32_t z = 187; z <= 193; ++z)
                if ((x == 392 || x == 398 || z == 187 || z == 193) && !(x == 398 && z == 190))
                    set(x, z, 0);
        set(size - 1, size / 2, 0); // halves the level, unsettled
        if (scene == 0)
        {
            set(398, 190, 0);
        }
        else
        {
            set(size - 1, size / 2 - 1, 0);
            set(50, 50, 255);
        }
        WalkableGrid labelled(size, size);
        labelled.FillFromImage(image.data(), size, size);
        EXPECT_TRUE(SameRegions(grid, labelled));
        EXPECT_NE(grid.GetRegion(5, 5), grid.GetRegion(5, size - 5));
    }
}

// Random blockings and openings of wall gaps, of cells beside them and of
// lone cells, with searches between them that settle unsettled cuts a slice
// at a time: every search finds a path exactly when the goal is reachable,
// and the regions match a fresh labelling whenever they are compared.
TEST(WalkableGrid, RegionsStayExactUnderChangesDuringUnsettledCuts)
{
    SeedRand15(2024);
    const uint32_t size = 300;
    std::vector<uint8_t> image(size * size, 255);
    // A wall across the middle with two gaps and one down the upper half with
    // one: closing the last way between large parts leaves a cut unsettled
    // over several slices, and the changes meanwhile fall inside and beside
    // its floods.
    std::vector<std::pair<uint32_t, uint32_t>> gaps = {{40, size / 2}, {250, size / 2}, {size / 2, 60}};
    for (uint32_t i = 0; i < size; ++i)
    {
        image[i + (size / 2) * size] = 0;
        if (i < size / 2)
            image[size / 2 + i * size] = 0;
    }
    for (auto [x, z] : gaps)
        image[x + z * size] = 255;
    WalkableGrid grid(size, size);
    grid.FillFromImage(image.data(), size, size);
    WalkableGrid labelled(size, size);
    int searches = 0;
    for (int change = 1; change <= 600; ++change)
    {
        uint32_t x, z;
        std::tie(x, z) = gaps[RandomInt(uint32_t(gaps.size()))];
        const int kind = RandomInt(4);
        if (kind == 1)
        {
            // Beside a gap, where the floods of its cut start.
            x = std::min(size - 1, uint32_t(std::max(0, int(x) + RandomInt(7) - 3)));
            z = std::min(size - 1, uint32_t(std::max(0, int(z) + RandomInt(7) - 3)));
        }
        else if (kind >= 2)
        {
            x = RandomInt(size);
            z = RandomInt(size);
        }
        const uint8_t value = image[x + z * size] == 0 ? (RandomInt(4) == 0 ? 128 : 255) : 0;
        grid.SetWalkability(x, z, value);
        image[x + z * size] = value;
        if (change % 10 != 0)
            continue;
        labelled.FillFromImage(image.data(), size, size);
        for (int probe = 0; probe < 3; ++probe)
        {
            const uint32_t sx = RandomInt(size), sz = RandomInt(size), gx = RandomInt(size), gz = RandomInt(size);
            if (image[sx + sz * size] == 0 || image[gx + gz * size] == 0)
                continue;
            const bool reachable = labelled.GetRegion(sx, sz) == labelled.GetRegion(gx, gz);
            PathResult result;
            EXPECT_EQ(grid.FindPath(result, sx, sz, gx, gz), reachable) << "change " << change;
            ++searches;
        }
        if (change % 150 == 0)
        {
            ASSERT_TRUE(SameRegions(grid, labelled)) << "change " << change;
        }
    }
    EXPECT_GT(searches, 60);
}
