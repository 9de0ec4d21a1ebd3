// Uploads and draws of a 20,000-triangle mesh on the OpenGL device (run it
// under a display, e.g. xvfb-run, with the release build).
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "util/math/matrix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// A grid of 100 x 100 quads (20,000 triangles) in format 0x152.
std::unique_ptr<TriangleList> MakeGrid()
{
    // 100 quads in a row need 101 vertices, which makes 10,201 in all and still fits the 16-bit
    // indices.
    const unsigned side = 101;
    auto list = std::make_unique<TriangleList>(20000, side * side, 0x152);
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x)
        {
            // Positions run from -1 to 1 across the grid, so column 50 sits at 0, and texture
            // coordinates run from 0 to 1. Slot 6 is only held free for the colour.
            float v[9] = {float(x) / 50.0f - 1.0f, float(y) / 50.0f - 1.0f, 0.5f, 0, 0, -1, 0,
                          float(x) / 100,          float(y) / 100};
            // x * 2 and y * 2 reach 200 at most, so neither spills into the next colour byte.
            uint32_t colour = 0xFF000000u | (x * 2) << 16 | (y * 2) << 8;
            // Copies the bits of the colour; assigning it to the float would convert its value
            // instead.
            memcpy(v + 6, &colour, 4);
            memcpy(list->mVertices + size_t(y * side + x) * 36, v, 36);
        }
    unsigned t = 0;
    for (unsigned y = 0; y + 1 < side; ++y)
        for (unsigned x = 0; x + 1 < side; ++x)
        {
            // a and b are neighbours in one row, c and d those in the next. The first quad has 0,
            // 1, 101 and 102, giving the triangles 101, 102, 0 and 0, 102, 1.
            uint16_t a = uint16_t(y * side + x), b = uint16_t(a + 1), c = uint16_t(a + side), d = uint16_t(c + 1);
            uint16_t quad[6] = {c, d, a, a, d, b};
            memcpy(list->mTriangles + t * 3, quad, sizeof quad);
            t += 2;
        }
    list->mNumTriangles = t;
    list->mNumVertices = side * side;
    return list;
}

void BM_TriangleListUploadAndDraw(benchmark::State& state)
{
    if (!WindowSystemAvailable())
    {
        state.SkipWithError("no display");
        return;
    }
    Window* window = CreateProgramWindow("benchmark", 0, 0, 640, 480, false);
    {
        // The inner block ends the mesh and then the device before the window is destroyed.
        Device3D device(window);
        std::unique_ptr<TriangleList> grid = MakeGrid();
        device.SetCullMode(CullMode::None);
        // Each pass ends a scene and begins the next, so one must be open before the loop and
        // closed after it.
        device.SceneBegin();
        for (auto _ : state)
        {
            device.SceneClear(0xFF000000);
            // The list is rewritten between draws, as the game's batches are.
            grid->mVertices[0] ^= 1;
            device.Render(grid.get());
            device.SceneEnd();
            device.ScenePresent();
            device.SceneBegin();
        }
        device.SceneEnd();
        state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
        state.counters["draws/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    DestroyProgramWindow(window);
}
// Real time also counts waiting in the driver or for the display, which processor time would leave
// out.
BENCHMARK(BM_TriangleListUploadAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same mesh drawn many times per frame, without presenting each time.
void BM_TriangleListDrawsPerFrame(benchmark::State& state)
{
    if (!WindowSystemAvailable())
    {
        state.SkipWithError("no display");
        return;
    }
    Window* window = CreateProgramWindow("benchmark", 0, 0, 320, 240, false);
    {
        Device3D device(window);
        std::unique_ptr<TriangleList> grid = MakeGrid();
        device.SetCullMode(CullMode::None);
        // One scene spans all the iterations and the vertices stay as they are, so the loop holds
        // nothing but Render calls.
        device.SceneBegin();
        for (auto _ : state)
            device.Render(grid.get());
        std::vector<uint32_t> pixels;
        unsigned width, height;
        device.ReadPixels(pixels, width, height); // waits for the GPU
        device.SceneEnd();
        state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
    }
    DestroyProgramWindow(window);
}
BENCHMARK(BM_TriangleListDrawsPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
