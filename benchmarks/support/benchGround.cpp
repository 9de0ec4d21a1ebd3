/*
 * Fills a new square terrain by writing straight into its height and walkability arrays, with one
 * callback call per sample.
 */
#include "benchmarks/support/benchGround.h"

#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

Terrain& MakeBenchGround(World& world, uint32_t patches,
                         const std::function<BenchGroundSample(uint32_t x, uint32_t z)>& sample)
{
    world.mTerrain = new Terrain(&world);
    Terrain& terrain = *world.mTerrain;
    terrain.Create(patches, patches);
    for (uint32_t z = 0; z < terrain.sizeZ; ++z)
    {
        for (uint32_t x = 0; x < terrain.sizeX; ++x)
        {
            const BenchGroundSample s = sample(x, z);
            const uint32_t i = terrain.SampleIndex(x, z);
            terrain.mHeights[i] = s.mHeight;
            terrain.mWalkable[i] = s.mWalkable ? 1 : 0;
        }
    }
    // The bounds depend on the heights, so they are worked out only once the last sample is in.
    for (TerrainPatch* patch : terrain.mPatches)
        patch->UpdateBounds();
    return terrain;
}
