// The editor's per-frame terrain work on a large level (128 x 128 patches,
// rolling hills, a few hundred placed objects): the mouse pick along the
// 200-unit segment, a held height brush with its undo snapshot and patch
// refresh, and a decal laid under a creature.
#include "world/levelEditor.h"
#include "platform/graphics/triangleList.h"
#include "world/compoundObject.h"
#include "world/decal.h"
#include "world/terrain.h"
#include "world/terrainBrush.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kPatches = 128;

// The editor is a single global object, so only one Level should exist at a time.
struct Level
{
    Level() : world(World::kEditor)
    {
        world.mTerrain = new Terrain(&world);
        Terrain& terrain = *world.mTerrain;
        terrain.Create(kPatches, kPatches);
        // The product of sine and cosine stays within -1 and 1, so heights lie between -400 and
        // 400 and fit an int16_t.
        for (uint32_t z = 0; z < terrain.sizeZ; ++z)
            for (uint32_t x = 0; x < terrain.sizeX; ++x)
                terrain.mHeights[terrain.SampleIndex(x, z)] =
                    int16_t(400.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f));
        for (int i = 0; i < 300; ++i)
        {
            auto* object = new CompoundObject(&world);
            // Multiplying and wrapping scatters the objects the same way in every run: i = 60
            // gives x = 240, z = -1200. The ground extends along positive x and negative z.
            object->SetPosition(20.0f + (i * 37) % 2000, 0.0f, -20.0f - (i * 53) % 2000);
            world.AddObject(object);
            // The loop gives up its own reference once the world has been handed the object.
            object->Release();
        }
        gLevelEditor.BeginLevel(&world);
        memset(gLevelEditor.mStamps[0].mLevels, 3, sizeof(gLevelEditor.mStamps[0].mLevels));
        gLevelEditor.mCurrentStamp = &gLevelEditor.mStamps[0];
    }
    // This body runs before the world member is destroyed, so the editor lets go of the world
    // while it still exists.
    ~Level() { gLevelEditor.BeginLevel(nullptr); }
    World world;
};

void PickFromAbove(benchmark::State& state)
{
    Level level;
    float t = 0.0f;
    int hits = 0;
    for (auto _ : state)
    {
        t += 0.37f;
        const Vector3 eye(1024.0f + 300.0f * std::sin(t), 40.0f, -1024.0f + 300.0f * std::cos(t));
        // The direction is not of unit length: it measures about 0.67, so the segment is about 134
        // units long. It drops 60 units, from height 40 to -20.
        const Vector3 direction(0.6f * std::cos(t * 0.3f), -0.3f, 0.6f * std::sin(t * 0.3f));
        Vector3 hit;
        // A hit adds one to the count, which becomes the share of picks that struck the ground. A
        // change in that share means the timings no longer compare like with like.
        hits += level.world.mTerrain->PickRay(eye, eye + direction * 200.0f, &hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hits"] = benchmark::Counter(double(hits) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PickFromAbove);

void HeightStroke(benchmark::State& state)
{
    Level level;
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.1f;
        const Vector3 point(1024.0f + 500.0f * std::sin(t), 0.0f, -1024.0f + 500.0f * std::cos(t));
        // Cleared on each pass so that a pause left by one stroke can't hold back the next.
        gLevelEditor.mBrushPause = 0.0f;
        // The terrain is not restored between passes, so later strokes work on ground that earlier
        // ones have already changed.
        ApplyTerrainBrush(level.world.mTerrain, &point, BRUSH_RAISE);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HeightStroke);

void CreatureDecal(benchmark::State& state)
{
    Level level;
    TriangleList list(1000, 1000, 0x152);
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.1f;
        const Vector3 centre(1024.0f + 500.0f * std::sin(t), 0.0f, -1024.0f + 500.0f * std::cos(t));
        // Resetting the counts reuses the same storage; otherwise the decals could pile up towards
        // the list's limit of 1000.
        list.mNumTriangles = list.mNumVertices = 0;
        Decal::Build(level.world.mTerrain,
                     BoundingBox(centre - Vector3(1.5f, 2, 1.5f), centre + Vector3(1.5f, 2, 1.5f)), &list);
        benchmark::DoNotOptimize(list.mNumVertices);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CreatureDecal);
} // namespace
