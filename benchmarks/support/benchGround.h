#pragma once

// A terrain for the benchmarks that walk creatures over ground.

#include <cstdint>
#include <functional>

class Terrain;
class World;

struct BenchGroundSample
{
    int16_t mHeight; // in the terrain's height units
    bool mWalkable;
};

// Gives the world a terrain of patches x patches whose samples take what the
// function gives for (x, z), with every patch's bounds brought up to date.
Terrain& MakeBenchGround(World& world, uint32_t patches,
                         const std::function<BenchGroundSample(uint32_t x, uint32_t z)>& sample);
