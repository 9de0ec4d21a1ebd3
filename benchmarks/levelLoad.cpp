#include <benchmark/benchmark.h>

#include "benchmarks/support/benchLevel.h"
#include "world/world.h"

#include <cstdint>
#include <filesystem>
#include <string>

// A server loading a level: terrain, world.xml, the walkability grid and the
// placed objects.
static void BM_ServerLevelLoad(benchmark::State& state)
{
    const uint32_t patches = uint32_t(state.range(0));
    // The scratch game folder lives under the system's temporary folder and
    // goes when the run ends: the largest level is megabytes.
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mirelune_bench_levelLoad";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    MakeBenchLevel("bench", patches, 500, "data/objects/post.cmp");
    for (auto _ : state)
    {
        World world(World::kServer);
        benchmark::DoNotOptimize(world.Load("bench", nullptr));
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    state.SetLabel(std::to_string(8 * patches) + " x " + std::to_string(8 * patches) + " samples, 500 objects");
}
BENCHMARK(BM_ServerLevelLoad)->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
