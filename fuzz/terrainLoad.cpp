// Loads outside bytes as a level's height map, the way a downloaded or
// hand-edited level reaches the program. A file is either refused or gives a
// terrain whose layers match its grid, whose materials stay on the atlas and
// which writes a file that reads back to the same bytes.
#include "fuzz/fuzzSupport.h"
#include "util/array.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

const char* kLevel = "fuzzTerrainLoad";

bool WriteHeightMap(const uint8_t* data, size_t size)
{
    FILE* file = fopen("fuzzTerrainLoad/heightMap.hm", "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool ok = size == 0 || fwrite(data, 1, size, file) == size;
    fclose(file);
    return ok;
}

void CheckTerrain(const Terrain& terrain)
{
    Check(terrain.mPatchesX >= 1 && terrain.mPatchesX <= Terrain::kMaxPatches);
    Check(terrain.mPatchesZ >= 1 && terrain.mPatchesZ <= Terrain::kMaxPatches);
    Check(terrain.sizeX == 8 * terrain.mPatchesX && terrain.sizeZ == 8 * terrain.mPatchesZ);
    Check(terrain.mPatches.Size() == terrain.mPatchesX * terrain.mPatchesZ);
    const uint32_t n = terrain.sizeX * terrain.sizeZ;
    for (uint32_t i = 0; i < n; ++i)
    {
        Check(terrain.mMaterials[i] < Terrain::kNumMaterials);
        Check(terrain.mWalkable[i] <= 1);
    }
    for (const TerrainPatch* patch : terrain.mPatches)
    {
        Check(patch->mBox.min.y <= patch->mBox.max.y);
    }
    // Queries anywhere near the grid stay inside it.
    float height = 0.0f;
    for (float x = -3.0f; x < 2.0f * float(terrain.sizeX) + 3.0f; x += 7.3f)
    {
        const Vector3 point(x, 0.0f, -x * 0.5f);
        terrain.GetHeight(&point, &height);
        terrain.IsWalkable(point);
        terrain.GetPatchAt(point);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = FuzzSupport::EnterScratchFolder("terrainLoad") && std::filesystem::create_directories(kLevel);
    if (!ready || size > (8u << 20) || !WriteHeightMap(data, size))
    {
        return 0;
    }
    Terrain terrain(nullptr);
    if (!terrain.Load(kLevel))
    {
        Check(terrain.mPatches.IsEmpty());
        return 0;
    }
    CheckTerrain(terrain);

    // What the terrain writes reads back to the very same bytes.
    Array<uint8_t> written;
    terrain.Serialize(written);
    Check(written.Size() == 52 + 5 * terrain.sizeX * terrain.sizeZ);
    if (!WriteHeightMap(written.GetData(), written.Size()))
    {
        return 0;
    }
    Terrain again(nullptr);
    Check(again.Load(kLevel));
    Array<uint8_t> rewritten;
    again.Serialize(rewritten);
    Check(rewritten.Size() == written.Size());
    Check(memcmp(rewritten.GetData(), written.GetData(), written.Size()) == 0);
    return 0;
}
