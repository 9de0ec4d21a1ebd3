#include <benchmark/benchmark.h>

#include "world/world.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
void Append32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(uint8_t(value >> (8 * i)));
    }
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A level of patches x patches terrain patches with a walkability image of
// its size and the given number of placed objects, in a scratch game folder.
void MakeLevel(const char* name, uint32_t patches, int objects)
{
    const uint32_t samples = 8 * patches;
    const std::string folder = std::string("levels/") + name;
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories("data/objects");

    std::vector<uint8_t> heightMap = {'M', 'L', 'H', 'M'};
    Append32(heightMap, 0);
    Append32(heightMap, patches);
    Append32(heightMap, patches);
    Append32(heightMap, 1);
    Append32(heightMap, 0);
    Append32(heightMap, 2 * samples * samples);
    for (uint32_t i = 0; i < samples * samples; ++i)
    {
        const int16_t height = int16_t((i * 37) % 3000);
        heightMap.push_back(uint8_t(height));
        heightMap.push_back(uint8_t(height >> 8));
    }
    WriteBytes(folder + "/heightMap.hm", heightMap);

    std::vector<uint8_t> image(128, 0);
    image[12] = uint8_t(samples);
    image[13] = uint8_t(samples >> 8);
    image[16] = uint8_t(samples);
    image[17] = uint8_t(samples >> 8);
    for (uint32_t i = 0; i < samples * samples; ++i)
    {
        const uint8_t pixel[4] = {0, uint8_t(i % 7 == 0 ? 0 : 255), 0, 255};
        image.insert(image.end(), pixel, pixel + 4);
    }
    WriteBytes(folder + "/walkable.dds", image);

    std::ofstream("data/objects/post.cmp")
        << "<compoundObject><object type=\"interactionBox\" isInteractive=\"true\" interactionBoxSizeX=\"1\" "
           "interactionBoxSizeY=\"2\" interactionBoxSizeZ=\"1\" /></compoundObject>";
    std::ofstream xml(folder + "/world.xml");
    xml << "<world>\n<settings fogStart=\"10\" />\n";
    for (int i = 0; i < objects; ++i)
    {
        xml << "<object src=\"data/objects/post.cmp\" positionX=\"" << (i * 7) % (2 * samples) << "\" positionZ=\"-"
            << (i * 13) % (2 * samples) << "\" rotationY=\"" << i * 0.1 << "\" />\n";
    }
    xml << "</world>";
}
} // namespace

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
    MakeLevel("bench", patches, 500);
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
