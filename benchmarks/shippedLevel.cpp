// The shipped level as the game meets it: a server loading it, and the
// world's ground queries over it (terrain, bridges, blocking objects).
#include "app/application.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "util/random.h"
#include "world/world.h"

#include "mireluneSourcePaths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{
// The checkout's game folder seen from a scratch folder under the system's
// temporary folder, with a null device for the meshes, once per run. The
// level's placed creatures (the wolves and ghouls) need the creature, item
// and animation files of the whole game folder, and what the game writes
// (caches, the log) stays out of the checkout.
struct ShippedLevel
{
    ShippedLevel()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mirelune_bench_shippedLevel";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(MIRELUNE_GAME_DIR))
            if (entry.is_directory())
                std::filesystem::create_directory_symlink(std::filesystem::absolute(entry.path()),
                                                          folder / entry.path().filename());
        std::filesystem::current_path(folder);
        GetStorage()->SetRoot("");
        window = CreateProgramWindow("bench", 0, 0, 32, 32, true);
        device = std::make_unique<Device3D>(window, true);
        gApplication.mDevice = device.get();
    }
    ~ShippedLevel()
    {
        gApplication.mDevice = nullptr;
        device.reset();
        DestroyProgramWindow(window);
    }
    Window* window = nullptr;
    std::unique_ptr<Device3D> device;
};

ShippedLevel& Shipped()
{
    static ShippedLevel level;
    return level;
}
} // namespace

static void BM_ServerLoadsTheShippedLevel(benchmark::State& state)
{
    Shipped();
    unsigned creatures = 0;
    for (auto _ : state)
    {
        World world(World::kServer);
        benchmark::DoNotOptimize(world.Load("vale", nullptr));
        creatures = world.mCreatures.Size();
    }
    // The level places its monsters: a load that lost them did less work.
    if (creatures == 0)
        state.SkipWithError("the level loaded without its creatures");
    state.counters["creatures"] = creatures;
}
BENCHMARK(BM_ServerLoadsTheShippedLevel)->Unit(benchmark::kMillisecond);

// Height and walkability at points spread over the valley, as creatures and
// skills ask for them every tick.
static void BM_GroundQueriesOnTheShippedLevel(benchmark::State& state)
{
    Shipped();
    World world(World::kServer);
    world.Load("vale", nullptr);
    SeedRand15(7);
    std::vector<Vector3> points(1024);
    for (Vector3& p : points)
        p = Vector3(RandomFloat(256.0f), 0.0f, -RandomFloat(256.0f));
    size_t i = 0;
    for (auto _ : state)
    {
        const Vector3& p = points[i++ % points.size()];
        benchmark::DoNotOptimize(world.GetHeight(p));
        benchmark::DoNotOptimize(world.IsWalkable(p));
    }
}
BENCHMARK(BM_GroundQueriesOnTheShippedLevel);
