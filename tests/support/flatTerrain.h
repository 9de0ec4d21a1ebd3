#pragma once

#include <cstdint>

class World;

// Gives the world flat ground at height 0 of patchesX x patchesZ patches,
// walkable everywhere, with the patch bounds up to date.
void MakeFlatWalkableTerrain(World& world, uint32_t patchesX, uint32_t patchesZ);
