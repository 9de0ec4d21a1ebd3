/*
 * Times two costly steps of preparing game content: turning a plain mesh into the skinned tangent
 * format, and merging an alpha and a colour texture into one file. The inputs are generated rather
 * than loaded, so the sizes are fixed and no shipped asset is needed. They are built before the
 * timed loop, the mesh in memory and the textures as files under a temporary storage root, and
 * every iteration then works on the same input.
 */
#include "graphics/tangentTriangleList.h"
#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "world/textureMerger.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace
{
// A skinned grid mesh of side x side vertices in the plain layout.
std::unique_ptr<TriangleList> MakeGrid(unsigned side)
{
    // The side must be at least 2, as the texture coordinates divide by this, and at most 256, as
    // the indices have 16 bits. A side of 128 gives 127 x 127 cells, 16384 vertices and 32258
    // triangles.
    const unsigned cells = side - 1;
    auto list = std::make_unique<TriangleList>(cells * cells * 2, side * side, 0x152);
    list->CreateBoneWeights();
    for (unsigned z = 0; z < side; ++z)
        for (unsigned x = 0; x < side; ++x)
        {
            const unsigned k = z * side + x;
            // Position goes to byte 0, normal to 12 and texture coordinates to 28; bytes 24 to 27
            // are not written here.
            uint8_t* v = list->mVertices + size_t(k) * list->mVertexStride;
            // The height cycles through five steps from 0 to 0.4, for example 7 % 5 = 2 and so 0.2
            // at x = 1, z = 0.
            const float vertex[3] = {float(x), 0.1f * float((x * 7 + z * 3) % 5), float(z)};
            const float normal[3] = {0.0f, 1.0f, 0.0f};
            const float uv[2] = {float(x) / float(cells), float(z) / float(cells)};
            memcpy(v, vertex, 12);
            memcpy(v + 12, normal, 12);
            memcpy(v + 28, uv, 8);
            // One influence of full weight per vertex, spread over bones 0 to 39.
            list->mBoneWeights[k].mInfluences[0] = {int32_t(k % 40), 1.0f};
        }
    uint16_t* index = list->mTriangles;
    for (unsigned z = 0; z < cells; ++z)
        for (unsigned x = 0; x < cells; ++x)
        {
            // The two triangles share the edge b-c. With a side of 128 the first cell gives 0,
            // 128, 1 and 1, 128, 129.
            const uint16_t a = uint16_t(z * side + x), b = uint16_t(a + 1), c = uint16_t(a + side), d = uint16_t(c + 1);
            const uint16_t quad[6] = {a, c, b, b, c, d};
            memcpy(index, quad, sizeof quad);
            index += 6;
        }
    list->mNumVertices = side * side;
    list->mNumTriangles = cells * cells * 2;
    return list;
}

// A body-part mesh of about 16000 vertices converted into the skinned
// tangent format, as the first load of a creature does.
void ConvertSkinnedMesh(benchmark::State& state)
{
    std::unique_ptr<TriangleList> source = MakeGrid(128);
    for (auto _ : state)
    {
        // The result is freed at the end of each iteration, so its release is part of the measured
        // time.
        std::unique_ptr<TriangleList> converted(ConvertToSkinnedTangentTriangleList(source.get()));
        benchmark::DoNotOptimize(converted->mVertices);
    }
    state.SetItemsProcessed(state.iterations() * source->mNumVertices);
}
BENCHMARK(ConvertSkinnedMesh)->Unit(benchmark::kMillisecond);

// Holds the folder, window and device of one merge run. The root is set before the textures are
// written, since they are named without a folder.
struct MergeFolder
{
    MergeFolder()
    {
        root = std::filesystem::temp_directory_path() / "mirelune_bench_merge";
        std::filesystem::remove_all(root);
        GetStorage()->SetRoot(root.c_str());
        window = CreateProgramWindow("bench", 0, 0, 32, 32, true);
        device = std::make_unique<Device3D>(window, true);
        Write("alpha.dds", TextureFormat::L8);
        Write("colour.dds", TextureFormat::R8G8B8);
    }
    ~MergeFolder()
    {
        // The device goes before the window it was made on.
        device.reset();
        DestroyProgramWindow(window);
        GetStorage()->SetRoot("");
        std::filesystem::remove_all(root);
    }
    static void Write(const char* name, uint32_t format)
    {
        DdsImage image;
        image.mFormat = format;
        image.mWidth = image.mHeight = 1024;
        image.mLevels.emplace_back(TextureFormat::GetLevelBytes(format, 1024, 1024));
        // A repeating byte pattern, 0, 4, 8, 13 and so on, that wraps past 255: byte 58 gives 256
        // and is stored as 0.
        for (size_t i = 0; i < image.mLevels[0].size(); ++i)
            image.mLevels[0][i] = uint8_t(i * 31 / 7);
        std::vector<uint8_t> bytes = WriteDds(image);
        WriteGameFile(name, bytes.data(), bytes.size());
    }
    std::filesystem::path root;
    Window* window = nullptr;
    std::unique_ptr<Device3D> device;
};

// A 1024 x 1024 terrain texture merged, its chain built, compressed and saved.
void MergeTerrainSizedTexture(benchmark::State& state)
{
    // Built outside the loop, so writing the two source textures is not timed.
    MergeFolder folder;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MergeTextureRGBAlpha(folder.device.get(), "alpha.dds", "colour.dds", "temporary/merged.dds"));
}
BENCHMARK(MergeTerrainSizedTexture)->Unit(benchmark::kMillisecond);
} // namespace
