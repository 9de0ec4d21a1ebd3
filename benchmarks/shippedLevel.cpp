// The shipped level as the game meets it: a server loading it, and the
// world's ground queries over it (terrain, bridges, blocking objects).
#include "app/application.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "tools/content/levelSet.h"
#include "tools/content/objectSet.h"
#include "util/random.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{
// The level and its objects made into a scratch game folder, with a null
// device for the meshes, once per run.
struct ShippedLevel
{
    ShippedLevel()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mirelune_bench_shippedLevel";
        std::filesystem::create_directories(folder);
        std::vector<ContentObjects::OutputFile> files;
        std::string error;
        ContentObjects::MakeAll(ContentObjects::kShippedSharedFiles, files, error);
        for (ContentObjects::OutputFile& file : ContentLevel::MakeAll())
            files.push_back(std::move(file));
        ContentObjects::WriteFiles(folder, files, error);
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
    for (auto _ : state)
    {
        World world(World::kServer);
        benchmark::DoNotOptimize(world.Load("vale", nullptr));
    }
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
