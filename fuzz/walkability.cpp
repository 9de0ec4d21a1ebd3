// Loads outside bytes as a level's walkability image (walkable.dds), the way
// a downloaded or hand-edited level reaches the program, over a small level
// of our own. The level always loads; the grid matches the terrain, and a
// search across it stays on the grid and ends.
#include "creatures/walkableGrid.h"
#include "fuzz/fuzzSupport.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

using FuzzSupport::Append32;
using FuzzSupport::Check;

namespace
{
// A level of 16 x 8 samples: two patches side by side.
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("walkability"))
    {
        return false;
    }
    std::filesystem::create_directories("levels/fuzz");
    std::vector<uint8_t> heightMap = {'M', 'L', 'H', 'M'};
    Append32(heightMap, 0);
    Append32(heightMap, 2);
    Append32(heightMap, 1);
    Append32(heightMap, 1);
    Append32(heightMap, 0);
    Append32(heightMap, 2 * 128);
    for (int i = 0; i < 128; ++i)
    {
        heightMap.push_back(uint8_t(i * 3));
        heightMap.push_back(0);
    }
    const char* world = "<world></world>";
    return FuzzSupport::WriteFile("levels/fuzz/heightMap.hm", heightMap.data(), heightMap.size()) &&
           FuzzSupport::WriteFile("levels/fuzz/world.xml", reinterpret_cast<const uint8_t*>(world), std::strlen(world));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (1u << 20) || !FuzzSupport::WriteFile("levels/fuzz/walkable.dds", data, size))
    {
        return 0;
    }
    World world(World::kServer);
    Check(world.Load("fuzz", nullptr));
    WalkableGrid* grid = world.mWalkableGrid;
    Check(grid != nullptr);
    Check(grid->GetWidth() == world.mTerrain->sizeX && grid->GetHeight() == world.mTerrain->sizeZ);
    PathResult path;
    const uint32_t right = grid->GetWidth() - 1;
    const uint32_t bottom = grid->GetHeight() - 1;
    if (grid->FindPath(path, 0, 0, right, bottom))
    {
        for (const PathCell& cell : path.mCells)
        {
            Check(grid->IsOnGrid(cell.mColumn, cell.mRow));
        }
    }
    grid->FindPath(path, right, 0, 0, bottom);
    return 0;
}
