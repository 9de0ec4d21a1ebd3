// Ground height and creature walks on a large level: 64 x 64 patches
// (1024 x 1024 units), rolling hills, walkable except for scattered ponds,
// with a bridge object in every fourth patch and a crowd of creatures.
#include "world/terrain.h"
#include "benchmarks/support/benchGround.h"
#include "creatures/creature.h"
#include "platform/graphics/triangleList.h"
#include "util/random.h"
#include "world/compoundObject.h"
#include "world/meshPart.h"
#include "world/terrainPatch.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kPatches = 64;

// A flat square with sides of 2 * half at height y, made of two triangles that share four corners.
// Each corner goes to the start of its vertex, so the format must begin with a 12-byte position.
std::unique_ptr<TriangleList> Deck(float half, float y)
{
    auto list = std::make_unique<TriangleList>(2, 4, 0x152);
    const float corners[4][3] = {{-half, y, half}, {half, y, half}, {half, y, -half}, {-half, y, -half}};
    for (int i = 0; i < 4; ++i)
        memcpy(list->mVertices + i * list->mVertexStride, corners[i], 12);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(list->mTriangles, indices, sizeof(indices));
    list->mNumTriangles = 2;
    list->mNumVertices = 4;
    return list;
}

// The world that the benchmarks below share, with the points they query. It is built in order:
// ground, bridges, creatures, points. Creatures moved by one benchmark stay moved for the next.
struct Level
{
    Level() : world(World::kServer)
    {
        MakeBenchGround(world, kPatches,
                        [](uint32_t x, uint32_t z) {
                            // Heights swing between -300 and 300 and so fit 16 bits. A sample is
                            // blocked where 7x + 13z divides by 29: (4, 9) gives 145 = 5 * 29 and
                            // is blocked, (1, 0) gives 7 and is not.
                            return BenchGroundSample{int16_t(300.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f)),
                                                     (x * 7 + z * 13) % 29 != 0};
                        });
        deck = Deck(5.0f, 4.0f);
        for (uint32_t r = 0; r < kPatches; r += 2)
        {
            for (uint32_t c = 0; c < kPatches; c += 2)
            {
                CompoundObject* bridge = new CompoundObject(&world);
                MeshPart* part = new MeshPart(&world);
                part->mOwner = bridge;
                // One mesh serves every bridge through a bare pointer, so the Level has to keep it
                // for as long as heights are asked for.
                part->mWalkableMesh = deck.get();
                // The middle of a 16-unit patch, with rows running towards negative z: c = 2, r =
                // 0 gives (40, 0, -8).
                part->mWorldPosition = Vector3(16.0f * c + 8.0f, 0.0f, -16.0f * r - 8.0f);
                bridge->mParts.Add(part);
                bridge->mCastsShadow = false;
                // The box is in world space and is set before AddObject, so the world receives the
                // bridge with its final extent.
                bridge->mBoundingBox =
                    BoundingBox(part->mWorldPosition + Vector3(-5, 0, -5), part->mWorldPosition + Vector3(5, 4, 5));
                world.AddObject(bridge);
                bridge->Release();
            }
        }
        SeedRand15(3);
        for (int i = 0; i < 200; ++i)
        {
            Creature* creature = new Creature(&world);
            creature->mAttributes[ATTRIBUTE_RADIUS] = 0.35f;
            creature->SetPosition(Vector3(RandomFloat(1000.0f) + 10.0f, 0.0f, -RandomFloat(1000.0f) - 10.0f));
            world.AddObject(creature);
            creature->Release();
        }
        // A seed of its own keeps the points the same however many random numbers the creatures
        // used up.
        SeedRand15(5);
        // The count must stay a power of two, because the benchmarks wrap their index with & 4095.
        for (int i = 0; i < 4096; ++i)
            points.push_back(Vector3(RandomFloat(1024.0f), 0.0f, -RandomFloat(1024.0f)));
    }

    World world;
    std::unique_ptr<TriangleList> deck;
    std::vector<Vector3> points;
};

Level& GetLevel()
{
    static Level level;
    return level;
}

// Asks the terrain directly, so the bridge decks play no part; set against WorldGetHeight, it
// shows what the objects add.
void TerrainGetHeight(benchmark::State& state)
{
    Level& level = GetLevel();
    size_t i = 0;
    for (auto _ : state)
    {
        float height = 0.0f;
        level.world.mTerrain->GetHeight(&level.points[i++ & 4095], &height);
        benchmark::DoNotOptimize(height);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TerrainGetHeight);

// Terrain plus the walkable meshes filed in the patch under the point.
void WorldGetHeight(benchmark::State& state)
{
    Level& level = GetLevel();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(level.world.GetHeight(level.points[i++ & 4095]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WorldGetHeight);

// One creature's step of 0.3 units among 200 others, turning now and then;
// the walk goes through the push, the walkability and the side steps.
void MoveCreature(benchmark::State& state)
{
    Level& level = GetLevel();
    Creature* walker = level.world.mCreatures[0];
    // The library may call this function several times, and each call starts its walk from the
    // same spot.
    walker->SetPosition(Vector3(500.0f, 0.0f, -500.0f));
    float heading = 0.0f;
    int moved = 0;
    for (auto _ : state)
    {
        // With nothing in the way, 0.3 units a step and 0.01 radians a turn make a circle of
        // radius 0.3 / 0.01 = 30, closed after about 628 steps.
        heading += 0.01f;
        const Vector3 target = walker->mPosition + Vector3(0.3f * std::sin(heading), 0.0f, 0.3f * std::cos(heading));
        const int result = level.world.MoveCreature(walker, target, 0.05f);
        moved += result == World::kMoved;
        benchmark::DoNotOptimize(result);
        // Near the edge of the level the walker goes back to the middle but keeps its heading.
        if (walker->mPosition.x < 20.0f || walker->mPosition.x > 1000.0f || walker->mPosition.z > -20.0f ||
            walker->mPosition.z < -1000.0f)
        {
            walker->SetPosition(Vector3(500.0f, 0.0f, -500.0f));
        }
    }
    // The share of steps that returned kMoved, from 0 to 1.
    state.counters["moved"] = benchmark::Counter(double(moved) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MoveCreature);
} // namespace
