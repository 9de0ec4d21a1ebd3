/*
 * Creates the terrain first, since the loops depend on its sizes and patches, then marks every
 * cell walkable and has each patch refresh its bounds.
 */
#include "support/flatTerrain.h"

#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

void MakeFlatWalkableTerrain(World& world, uint32_t patchesX, uint32_t patchesZ)
{
    world.mTerrain = new Terrain(&world);
    world.mTerrain->Create(patchesX, patchesZ);
    Terrain& terrain = *world.mTerrain;
    for (uint32_t i = 0; i < terrain.sizeX * terrain.sizeZ; ++i)
        terrain.mWalkable[i] = 1;
    for (TerrainPatch* patch : terrain.mPatches)
        patch->UpdateBounds();
}
