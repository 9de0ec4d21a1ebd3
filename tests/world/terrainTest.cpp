/*
 * Checks terrain in three groups: reading and writing height map files, queries on the sample
 * grid, and conversions between packed and float colours. The file tests build bytes with
 * HeightMapBytes or Save, pass them through Load, and compare single layers or the serialized
 * form. The grid tests start from a flat terrain, write heights or walkable flags straight into
 * its arrays, and then query it. Such a write changes one array alone, so normals and shadows have
 * to be computed again before they are read.
 */
#include "world/terrain.h"
#include "util/string.h"
#include "world/terrainPatch.h"

#include "heightMapBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Works only while a test is running. The suite name is not part of the result, so tests that
// share a name across suites would also share a level folder.
std::string TestName()
{
    return testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Distinct, non-trivial layers: negative heights, every material, colours
// and a walkable pattern, so a swapped or shifted layer shows.
void FillLayers(Terrain& terrain)
{
    const uint32_t n = terrain.sizeX * terrain.sizeZ;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Runs from -1000 to 999: sample 0 gets -1000, sample 1 gets -963.
        terrain.mHeights[i] = int16_t(int(i * 37 % 2000) - 1000);
        // Stays within 0 to 8, the indices that loading leaves unclamped, so a round trip gives
        // back the same bytes.
        terrain.mMaterials[i] = uint8_t(i % 9);
        // Wraps at 256: sample 37 gives 262, stored as 6.
        terrain.mColors[i] = uint8_t(i * 7 + 3);
        // Runs of three equal flags, 0 0 0 1 1 1, so a shift by one sample changes the layer.
        terrain.mWalkable[i] = uint8_t((i / 3) % 2);
    }
}

// Copies the bytes into a standard vector, which the test macros can compare as a whole with what
// ReadWholeFile returns.
std::vector<uint8_t> Serialized(const Terrain& terrain)
{
    Array<uint8_t> bytes;
    terrain.Serialize(bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The outcome goes through result because the terrain is returned even when Load fails, letting a
// test look at what a refused file leaves behind. A test that loads several files passes a
// different suffix for each to keep their levels apart.
std::unique_ptr<Terrain> LoadLevel(const std::vector<uint8_t>& bytes, bool* result, const std::string& suffix = "")
{
    const std::string level = WriteLevel(TestName() + suffix, bytes);
    auto terrain = std::make_unique<Terrain>(nullptr);
    *result = terrain->Load(level.c_str());
    return terrain;
}

// A flat terrain of the given size with every sample at height 0.
std::unique_ptr<Terrain> FlatTerrain(uint32_t patchesX, uint32_t patchesZ)
{
    auto terrain = std::make_unique<Terrain>(nullptr);
    terrain->Create(patchesX, patchesZ);
    return terrain;
}

// Takes a height in world units and stores it in hundredths, so 1.0 becomes 100 and the range ends
// near 327 either way. Rounding keeps a product such as 99.99999 from being cut to 99.
void SetHeight(Terrain& terrain, uint32_t x, uint32_t z, float height)
{
    terrain.mHeights[terrain.SampleIndex(x, z)] = int16_t(std::lround(height * 100.0f));
}
} // namespace

TEST(HeightMapFile, SaveThenLoadWritesTheSameBytes)
{
    // 1 x 1 is the smallest file; 3 x 2 catches x and z swapped.
    const uint32_t sizes[][2] = {{1, 1}, {3, 2}};
    for (const auto& size : sizes)
    {
        Terrain original(nullptr);
        original.Create(size[0], size[1]);
        FillLayers(original);
        // The x size tells the two levels apart, ending the folder names in 1 and 3.
        const std::string level = "levels/" + TestName() + std::to_string(size[0]);
        std::filesystem::create_directories(level);
        // Save takes no path and finds its folder through mLevelPath. The pointer is to a
        // duplicate because level is destroyed before original when the loop body ends.
        original.mLevelPath = StringDuplicate(level.c_str());
        ASSERT_TRUE(original.Save());

        const std::vector<uint8_t> written = ReadWholeFile(level + "/heightMap.hm");
        // A patch holds 8 x 8 samples.
        const uint32_t n = 64 * size[0] * size[1];
        // The 52 fixed bytes are a 20-byte header (magic, version, two sizes, chunk count) and
        // four chunk headers of 8 bytes. Each sample then takes 5 bytes: 2 for height and 1 each
        // for material, colour and walkable. A 1 x 1 file has 52 + 320 = 372 bytes.
        ASSERT_EQ(written.size(), 52 + 5 * n);
        EXPECT_EQ(0, memcmp(written.data(), "MLHM", 4));

        Terrain loaded(nullptr);
        ASSERT_TRUE(loaded.Load(level.c_str()));
        EXPECT_EQ(loaded.mPatchesX, size[0]);
        EXPECT_EQ(loaded.mPatchesZ, size[1]);
        EXPECT_EQ(loaded.mPatches.Size(), size[0] * size[1]);
        EXPECT_EQ(Serialized(loaded), written);
        // Nothing here sets mLevelPath on loaded, so this Save also depends on Load having kept
        // the folder.
        ASSERT_TRUE(loaded.Save());
        EXPECT_EQ(ReadWholeFile(level + "/heightMap.hm"), written);
    }
}

TEST(HeightMapFile, ChunksInAnyOrderAndUnknownChunksAreRead)
{
    Terrain original(nullptr);
    original.Create(1, 1);
    FillLayers(original);
    const uint32_t n = 64;
    // No layer has chunk type 7, so the reader must step over these bytes by the stored length to
    // find the next chunk.
    const uint8_t unknown[5] = {9, 9, 9, 9, 9};
    HeightMapBytes file;
    // The count of 5 includes the unknown chunk. Types 0 to 3 are heights, materials, colours and
    // walkable, and heights alone take two bytes a sample.
    file.Header(1, 1, 5)
        .Chunk(3, original.mWalkable, n)
        .Chunk(0, original.mHeights, 2 * n)
        .Chunk(7, unknown, 5)
        .Chunk(2, original.mColors, n)
        .Chunk(1, original.mMaterials, n);
    bool result = false;
    auto loaded = LoadLevel(file.mBytes, &result);
    ASSERT_TRUE(result);
    // Serializing puts both terrains into the writer's own chunk order, which makes them
    // comparable although the file was shuffled.
    EXPECT_EQ(Serialized(*loaded), Serialized(original));
}

TEST(HeightMapFile, WithoutWalkableChunkOrInOldLayoutNothingIsWalkable)
{
    const uint32_t n = 64 * 2;
    std::vector<int16_t> heights(n);
    std::vector<uint8_t> materials(n), colours(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // The subtraction is unsigned and wraps for i up to 45; the cast brings back the negative
        // height. Sample 0 gives -500 and sample 127 gives 897.
        heights[i] = int16_t(i * 11 - 500);
        materials[i] = uint8_t(i % 9);
        colours[i] = uint8_t(255 - i);
    }
    HeightMapBytes current;
    current.Header(2, 1, 3).Chunk(0, heights.data(), 2 * n).Chunk(1, materials.data(), n).Chunk(2, colours.data(), n);
    // The skipped blocks of the old layout hold bytes that must not land in
    // any layer.
    HeightMapBytes old;
    // The old layout has a lowercase magic and the two sizes, but no version, chunk count or chunk
    // headers. Its layers are found by position alone: 1024 skipped bytes, heights, materials, n
    // skipped bytes, then colours.
    old.Text("mlhm").UInt(2).UInt(1).Fill(0xAB, 1024);
    old.Bytes(heights.data(), 2 * n).Bytes(materials.data(), n).Fill(0xCD, n).Bytes(colours.data(), n);
    old.Fill(0xEF, n).Fill(0x11, n / 4);

    int which = 0;
    for (const HeightMapBytes* file : {&current, &old})
    {
        bool result = false;
        auto terrain = LoadLevel(file->mBytes, &result, std::to_string(which++));
        ASSERT_TRUE(result);
        // Two patches by one, at 8 samples a side, give 16 x 8.
        ASSERT_EQ(terrain->sizeX, 16u);
        ASSERT_EQ(terrain->sizeZ, 8u);
        for (uint32_t i = 0; i < n; ++i)
        {
            ASSERT_EQ(terrain->mHeights[i], heights[i]) << i;
            ASSERT_EQ(terrain->mMaterials[i], materials[i]) << i;
            ASSERT_EQ(terrain->mColors[i], colours[i]) << i;
            ASSERT_EQ(terrain->mWalkable[i], 0) << i;
        }
        // This point is the centre of a cell, so the answer draws on four samples, all of them 0.
        EXPECT_FALSE(terrain->IsWalkable(Vector3(3.0f, 0.0f, -3.0f)));
    }
}

TEST(HeightMapFile, BrokenFilesAreRefusedWithALogLine)
{
    const uint32_t n = 64;
    // One byte longer than the heights of a patch, so the oversized chunks below still have real
    // bytes to copy from.
    std::vector<uint8_t> layer(2 * n + 1, 1);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"another magic", HeightMapBytes().Text("MLGR").UInt(0).UInt(1).UInt(1).UInt(0).mBytes});
    cases.push_back({"shorter than a magic", HeightMapBytes().Text("ML").mBytes});
    cases.push_back({"header cut short", HeightMapBytes().Text("MLHM").UInt(0).UInt(1).mBytes});
    cases.push_back({"unknown version", HeightMapBytes().Header(1, 1, 0, 1).mBytes});
    cases.push_back({"no patches", HeightMapBytes().Header(0, 4, 0).mBytes});
    // One more than the 128 patches a side used in a case further down.
    cases.push_back({"too many patches", HeightMapBytes().Header(129, 1, 0).mBytes});
    // The product is 2 to the 52nd, which is 0 in 32 bits, so a check on a 32-bit product would
    // see an empty grid.
    cases.push_back({"patch count overflowing", HeightMapBytes().Header(0x04000000, 0x04000000, 0).mBytes});
    // This grid needs 128 * 128 * 64 * 2 = 2097152 bytes of heights, while the file holds a header
    // and one empty chunk of unknown type.
    cases.push_back(
        {"too short for the heights of its grid", HeightMapBytes().Header(128, 128, 1).UInt(7).UInt(0).mBytes});
    // Each of these starts with a proper heights chunk, so only the chunk
    // named is at fault.
    auto withHeights = [&](uint32_t chunks)
    { return HeightMapBytes().Header(1, 1, chunks).Chunk(0, layer.data(), 2 * n); };
    // The number given to withHeights includes the heights chunk itself. This second heights chunk
    // brings 129 bytes for a layer of 128.
    cases.push_back({"chunk larger than its layer", withHeights(2).Chunk(0, layer.data(), 2 * n + 1).mBytes});
    cases.push_back({"walkable chunk larger than its layer", withHeights(2).Chunk(3, layer.data(), n + 1).mBytes});
    // The chunk header promises 64 bytes and 10 follow.
    cases.push_back({"chunk longer than the file", withHeights(2).UInt(1).UInt(n).Fill(0, 10).mBytes});
    // The data would start at byte 164. Adding this length in 32 bits wraps to 148, which lies
    // inside the file, so the length has to be compared with the bytes that remain.
    cases.push_back({"unknown chunk longer than the file", withHeights(2).UInt(9).UInt(0xFFFFFFF0).mBytes});
    cases.push_back({"more chunks counted than present", withHeights(3).Chunk(1, layer.data(), n).mBytes});
    // The bytes end exactly where the colours would begin, after 1024 skipped bytes, 2n of
    // heights, n of materials and n skipped.
    cases.push_back(
        {"old layout cut short", HeightMapBytes().Text("mlhm").UInt(1).UInt(1).Fill(0, 1024 + 4 * n).mBytes});
    cases.push_back(
        {"old layout with too many patches", HeightMapBytes().Text("mlhm").UInt(1).UInt(1000).Fill(0, 1024).mBytes});

    int index = 0;
    for (const Case& c : cases)
    {
        // Only one capture of stderr can be active at a time, so each round ends its own before
        // the next begins.
        testing::internal::CaptureStderr();
        bool result = true;
        auto terrain = LoadLevel(c.bytes, &result, std::to_string(index++));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(log.find("WARNING"), std::string::npos) << c.what << ": " << log;
        // A refused file must not leave a partly built grid.
        EXPECT_TRUE(terrain->mPatches.IsEmpty()) << c.what;
    }

    Terrain missing(nullptr);
    EXPECT_FALSE(missing.Load("levels/noSuchLevel"));
}

TEST(HeightMapFile, MaterialsPastTheAtlasAreClamped)
{
    const uint32_t n = 64;
    std::vector<uint8_t> materials(n, 200);
    // 9 is the first index past the end and 200 is far beyond it; both must come out as 8. Index 4
    // is in range and stays.
    materials[0] = 9;
    materials[1] = 4;
    bool result = false;
    std::vector<int16_t> heights(n, 0);
    auto terrain = LoadLevel(
        HeightMapBytes().Header(1, 1, 2).Chunk(0, heights.data(), 2 * n).Chunk(1, materials.data(), n).mBytes, &result);
    // Colours and walkable flags are absent from this file, and it still loads.
    ASSERT_TRUE(result);
    EXPECT_EQ(terrain->mMaterials[0], 8);
    EXPECT_EQ(terrain->mMaterials[1], 4);
    EXPECT_EQ(terrain->mMaterials[2], 8);
    const TerrainPatch* patch = terrain->GetPatch(0, 0);
    // The presence flags follow the clamped values: sample 1 accounts for 4 and the other 63
    // samples for 8.
    EXPECT_EQ(patch->mMaterialPresent[4], 1);
    EXPECT_EQ(patch->mMaterialPresent[8], 1);
}

TEST(TerrainGrid, GetHeightInterpolatesAndClampsAtTheFarEdges)
{
    auto terrain = FlatTerrain(1, 1);
    // Samples lie 2 units apart and rows run towards -z, so sample (x, z) sits at world (2x, -2z).
    // These four are the corners of one cell.
    SetHeight(*terrain, 2, 3, 1.0f);
    SetHeight(*terrain, 3, 3, 2.0f);
    SetHeight(*terrain, 2, 4, 3.0f);
    SetHeight(*terrain, 3, 4, 6.0f);
    SetHeight(*terrain, 7, 7, 5.0f);
    SetHeight(*terrain, 7, 6, 1.0f);
    // Points off the grid include NaN, infinity and a value too large for an integer, which must
    // be rejected before any conversion to an index.
    struct Case
    {
        Vector3 point;
        bool onGrid;
        float height;
    } cases[] = {
        {{4.0f, 0.0f, -6.0f}, true, 1.0f},   // exactly on sample (2, 3)
        {{6.0f, 0.0f, -8.0f}, true, 6.0f},   // exactly on sample (3, 4)
        {{5.0f, 0.0f, -7.0f}, true, 3.0f},   // cell centre: mean of 1, 2, 3, 6
        {{4.5f, 9.0f, -6.0f}, true, 1.25f},  // a quarter along x; y is ignored
        {{15.0f, 0.0f, -14.0f}, true, 5.0f}, // last cell: the missing samples repeat (7, 7)
        {{15.0f, 0.0f, -13.0f}, true, 3.0f}, // between (7, 6) and (7, 7), repeated along x
        {{-1.0f, 0.0f, 1.0f}, true, 0.0f},   // (-2, 0) and (0, 2) truncate to sample 0
        {{-2.0f, 0.0f, -1.0f}, false, 0.0f},
        {{1.0f, 0.0f, 2.0f}, false, 0.0f},
        {{16.0f, 0.0f, -1.0f}, false, 0.0f},
        {{1.0f, 0.0f, -16.0f}, false, 0.0f},
        {{std::numeric_limits<float>::quiet_NaN(), 0.0f, -1.0f}, false, 0.0f},
        {{1e30f, 0.0f, -1.0f}, false, 0.0f},
        {{1.0f, 0.0f, -std::numeric_limits<float>::infinity()}, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // No sample has this height, so finding it afterwards shows that GetHeight left the output
        // alone for a point off the grid.
        float height = -777.0f;
        EXPECT_EQ(terrain->GetHeight(&c.point, &height), c.onGrid) << c.point.x << ", " << c.point.z;
        if (c.onGrid)
            EXPECT_NEAR(height, c.height, 1e-5f) << c.point.x << ", " << c.point.z;
        else
            EXPECT_EQ(height, -777.0f);
        // Both lookups must agree on which points are on the grid; the indices themselves are not
        // compared.
        uint32_t x, z;
        EXPECT_EQ(terrain->WorldToSample(c.point, &x, &z), c.onGrid);
    }
    EXPECT_FLOAT_EQ(terrain->GetSampleHeight(3, 4), 6.0f);
}

TEST(TerrainGrid, IsWalkableNeedsMoreThanHalf)
{
    // The 0 and 1 flags are interpolated like heights, and the result must be strictly greater
    // than 0.5. Only sample (1, 0) of this cell is unwalkable.
    auto terrain = FlatTerrain(1, 1);
    terrain->mWalkable[terrain->SampleIndex(0, 0)] = 1;
    terrain->mWalkable[terrain->SampleIndex(1, 0)] = 0;
    terrain->mWalkable[terrain->SampleIndex(0, 1)] = 1;
    terrain->mWalkable[terrain->SampleIndex(1, 1)] = 1;
    EXPECT_TRUE(terrain->IsWalkable(Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(terrain->IsWalkable(Vector3(2.0f, 0.0f, 0.0f)));
    // Midway between a walkable and an unwalkable sample the value is 0.5.
    EXPECT_FALSE(terrain->IsWalkable(Vector3(1.0f, 0.0f, 0.0f)));
    // Cell centre with three walkable corners: 0.75.
    EXPECT_TRUE(terrain->IsWalkable(Vector3(1.0f, 0.0f, -1.0f)));
    // The nearest sample, (0, 0), is walkable, so this answer comes from the point being off the
    // grid.
    EXPECT_FALSE(terrain->IsWalkable(Vector3(-3.0f, 0.0f, 0.0f)));
}

TEST(TerrainGrid, PatchLookups)
{
    auto terrain = FlatTerrain(3, 2);
    // Patches are stored row by row: 1 * 3 + 2 = 5.
    EXPECT_EQ(terrain->GetPatch(2, 1), terrain->mPatches[5]);
    EXPECT_EQ(terrain->GetPatch(3, 0), nullptr);
    EXPECT_EQ(terrain->GetPatch(0, 2), nullptr);
    // A patch is 8 samples or 16 units wide, so 33 falls in column 2 and -17 in row 1. Three
    // columns end at 48, which is already outside.
    EXPECT_EQ(terrain->GetPatchAt(Vector3(33.0f, 0.0f, -17.0f)), terrain->GetPatch(2, 1));
    EXPECT_EQ(terrain->GetPatchAt(Vector3(48.0f, 0.0f, -1.0f)), nullptr);
    EXPECT_EQ(terrain->GetPatchAt(Vector3(-17.0f, 0.0f, -1.0f)), nullptr);

    // The whole grid: every patch once, row by row.
    Array<TerrainPatch*>& all = terrain->GetPatchesInRegion(0, 0, terrain->sizeX, terrain->sizeZ);
    // The far corner (24, 16) is one past the last sample on both axes and must not add a row or
    // column.
    ASSERT_EQ(all.Size(), 6u);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(all[i], terrain->mPatches[i]);
    // Corners given in either order; the list is refilled by the next call.
    Array<TerrainPatch*>& some = terrain->GetPatchesInRegion(17, 9, 8, 0);
    // Samples 8 to 17 touch patch columns 1 and 2, and samples 0 to 9 touch rows 0 and 1.
    ASSERT_EQ(some.Size(), 4u);
    EXPECT_EQ(some[0], terrain->GetPatch(1, 0));
    EXPECT_EQ(some[3], terrain->GetPatch(2, 1));
    // A region wholly past the grid gives an empty list, even right at the top of the 32-bit
    // range.
    EXPECT_EQ(terrain->GetPatchesInRegion(0xFFFFFFF0u, 0, 0xFFFFFFFFu, 0).Size(), 0u);
}

TEST(TerrainGrid, NormalsAndTangentsOfFlatAndSlopedGround)
{
    auto terrain = FlatTerrain(2, 1);
    terrain->ComputeNormals(0, 0, terrain->sizeX, terrain->sizeZ);
    for (uint32_t i = 0; i < terrain->sizeX * terrain->sizeZ; ++i)
    {
        // A component c is stored as c * 127 + 128, so 0 becomes 128 and 1 becomes 255. Flat
        // ground has normal (0, 1, 0) and tangent (1, 0, 0).
        ASSERT_EQ(terrain->mNormals[3 * i], 128);
        ASSERT_EQ(terrain->mNormals[3 * i + 1], 255);
        ASSERT_EQ(terrain->mNormals[3 * i + 2], 128);
        ASSERT_EQ(terrain->mTangents[3 * i], 255);
        ASSERT_EQ(terrain->mTangents[3 * i + 1], 128);
        ASSERT_EQ(terrain->mTangents[3 * i + 2], 128);
    }
    // Ground rising towards +x at 45 degrees: the normal leans to -x and
    // the tangent climbs with the ground.
    for (uint32_t z = 0; z < terrain->sizeZ; ++z)
        for (uint32_t x = 0; x < terrain->sizeX; ++x)
            SetHeight(*terrain, x, z, 2.0f * float(x));
    terrain->ComputeNormals(0, 0, terrain->sizeX, terrain->sizeZ);
    // An inner sample has neighbours on all sides, so the repeated heights at the edges do not
    // flatten its slope.
    const uint8_t* normal = terrain->mNormals + 3 * terrain->SampleIndex(5, 3);
    const uint8_t* tangent = terrain->mTangents + 3 * terrain->SampleIndex(5, 3);
    EXPECT_LT(normal[0], 128);
    EXPECT_GT(normal[1], 200);
    EXPECT_EQ(normal[2], 128);
    // 0.7071 * 127 + 128 is about 217.8, cut to 217. At 45 degrees the tangent rises as much as it
    // advances, hence the equal second byte.
    EXPECT_EQ(tangent[0], uint8_t(int(0.70710678f * 127 + 128)));
    EXPECT_EQ(tangent[1], tangent[0]);
}

TEST(TerrainGrid, ShadowsFallBehindARaisedSample)
{
    auto terrain = FlatTerrain(1, 2);
    // The length is 7500, so the direction is (0, -0.8, -0.6). Light travels towards -z, which is
    // towards higher rows; a step of 2 units along z drops it by 2 * 0.8 / 0.6.
    Vector3 light(0.0f, -6000.0f, -4500.0f);
    const float length = std::sqrt(6000.0f * 6000.0f + 4500.0f * 4500.0f);
    light = light * (1.0f / length);
    terrain->ComputeShadows(0, terrain->sizeX, light);
    // Row 0 is expected dark even on flat ground, and every later row lit.
    for (uint32_t z = 0; z < terrain->sizeZ; ++z)
        EXPECT_EQ(terrain->mShadows[terrain->SampleIndex(3, z)], z == 0 ? 0.0f : 1.0f) << z;

    // A 10-unit post at (3, 2): the ray drops about 2.667 per sample, so
    // samples 3, 4 and 5 behind it are dark and 6 is lit again.
    SetHeight(*terrain, 3, 2, 10.0f);
    terrain->ComputeShadows(3, 4, light);
    // Behind the post the ray is at about 7.33, 4.67 and 2.0 above the ground, then at -0.67 in
    // row 6. The post itself stays lit.
    const float expected[] = {0, 1, 1, 0, 0, 0, 1, 1};
    for (uint32_t z = 0; z < 8; ++z)
        EXPECT_EQ(terrain->mShadows[terrain->SampleIndex(3, z)], expected[z]) << z;
    // The light has no x component, so the post cannot darken the next column.
    EXPECT_EQ(terrain->mShadows[terrain->SampleIndex(4, 3)], 1.0f);
}

TEST(TerrainGrid, CellTrianglesAndQuadUseTheClampedCorners)
{
    auto terrain = FlatTerrain(1, 1);
    SetHeight(*terrain, 7, 7, 4.0f);
    float a[9], b[9], quad[15];
    terrain->GetCellTriangles(7, 7, a, b);
    // c00, c11, c01 and c00, c10, c11: past the grid the height repeats,
    // the position does not.
    const float expectedA[9] = {14, 4, -14, 16, 4, -16, 14, 4, -16};
    // Each triangle is three x, y, z corners. Sample (7, 7) is the last one, so its height of 4 is
    // used for all the corners while positions go on to 16 and -16.
    const float expectedB[9] = {14, 4, -14, 16, 4, -14, 16, 4, -16};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_FLOAT_EQ(a[i], expectedA[i]) << i;
        EXPECT_FLOAT_EQ(b[i], expectedB[i]) << i;
    }
    SetHeight(*terrain, 1, 0, 4.0f);
    terrain->GetCellQuad(0, 0, quad);
    // The corners go round the cell as c00, c10, c11, c01, followed by the centre, whose height is
    // the mean (0 + 4 + 0 + 0) / 4 = 1.
    const float expectedQuad[15] = {0, 0, 0, 2, 4, 0, 2, 0, -2, 0, 0, -2, 1, 1, -1};
    for (int i = 0; i < 15; ++i)
        EXPECT_FLOAT_EQ(quad[i], expectedQuad[i]) << i;
}

TEST(TerrainColours, ConversionsBothWays)
{
    float colour[4];
    // The packed value has alpha in its top byte, while the float array is ordered red, green,
    // blue, alpha.
    ToColorF(0x80FF4000u, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 128.0f / 255.0f);
    // Out-of-range input is clamped, so alpha 2.0 becomes 255. Fractions are cut, not rounded: 0.5
    // * 255 = 127.5 gives 0x7F.
    EXPECT_EQ(ToColorARGB(1.0f, 0.5f, 0.0f, 2.0f), 0xFFFF7F00u);
    EXPECT_EQ(ToColorARGB(0.999f, 0.0f, 0.0f, 1.0f), 0xFFFE0000u);
}
