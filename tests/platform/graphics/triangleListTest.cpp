/*
 * Checks vertex layouts, mesh files and the device's cache of loaded resources. The small skinned
 * mesh from MakeMesh is saved as a game file, loaded and copied, damaged one field at a time, and
 * finally fetched and released by several threads at once. GetTriangleList and GetTexture count
 * their users, so every successful get needs its own Release.
 */
#include "graphicsTestSupport.h"

#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"

#include <cstring>
#include <thread>

namespace
{
TEST(TriangleList, VertexFormatsGiveTheStridesAndOffsetsTheCallersUse)
{
    struct Case
    {
        uint32_t mFormat;
        unsigned mStride;
        int mNormal, mDiffuse, mTangent, mTexture, mWeights;
    };
    // An offset of -1 means the format lacks that component. In 0x152 the position takes bytes 0
    // to 11, the normal 12 to 23, the colour 24 to 27 and the uv 28 to 35, which makes a stride of
    // 36. The tangent takes 16 bytes in 0x20252 but 12 in 0x310252, so the uv moves from 44 to 40.
    const Case cases[] = {
        {0x2, 12, -1, -1, -1, -1, -1},      {0x12, 24, 12, -1, -1, -1, -1},     {0x142, 24, -1, 12, -1, 16, -1},
        {0x144, 28, -1, 16, -1, 20, -1},    {0x152, 36, 12, 24, -1, 28, -1},    {0x20252, 52, 12, 24, 28, 44, -1},
        {0x120352, 64, 12, 24, 28, 44, 52}, {0x310252, 52, 12, 24, 28, 40, -1},
    };
    for (const Case& c : cases)
    {
        TriangleList list(1, 3, c.mFormat);
        SCOPED_TRACE(c.mFormat);
        EXPECT_EQ(list.mVertexStride, c.mStride);
        EXPECT_EQ(list.GetVertexComponentOffset("position"), 0);
        EXPECT_EQ(list.GetVertexComponentOffset("normal"), c.mNormal);
        EXPECT_EQ(list.GetVertexComponentOffset("diffuse"), c.mDiffuse);
        EXPECT_EQ(list.GetVertexComponentOffset("tangent"), c.mTangent);
        EXPECT_EQ(list.GetVertexComponentOffset("textureCoordinate"), c.mTexture);
        EXPECT_EQ(list.GetVertexComponentOffset("weights"), c.mWeights);
    }
    // An unknown name is answered like an absent component.
    EXPECT_EQ(TriangleList(1, 1, 0x152).GetVertexComponentOffset("nonsense"), -1);
    EXPECT_EQ(TriangleList(1, 1, 0x310252).GetVertexComponentOffset("textureCoordinate2"), 48);
}

// The caller owns the mesh. It has room for four triangles but uses three, so the capacity and the
// count differ.
TriangleList* MakeMesh()
{
    TriangleList* list = new TriangleList(4, 5, 0x120352);
    // 64 is the stride of format 0x120352. Steps of 7 give 256 different bytes before the pattern
    // repeats, so data shifted by a few bytes does not compare equal.
    for (unsigned i = 0; i < 5 * 64; ++i)
        list->mVertices[i] = uint8_t(i * 7);
    // Index 4 is the highest allowed with five vertices, and the last triangle repeats it to have
    // no area.
    uint16_t indices[9] = {0, 1, 2, 2, 1, 3, 4, 4, 0};
    memcpy(list->mTriangles, indices, sizeof indices);
    list->mNumTriangles = 3;
    list->mNumVertices = 5;
    // The weights array has to exist before an influence can be written; influences left alone
    // keep the bone -1.
    list->CreateBoneWeights();
    list->mBoneWeights[3].mInfluences[1] = {7, 0.25f};
    return list;
}

TEST(TriangleList, MeshFilesRoundTripWithBoneWeights)
{
    std::unique_ptr<TriangleList> mesh(MakeMesh());
    ASSERT_TRUE(mesh->Save("meshes\\skinned.itlb", 1));
    std::string error;
    // The file is saved under a lower-case name with a backslash and loaded with a slash and
    // capitals, so both spellings must reach the same file.
    std::unique_ptr<TriangleList> loaded(TriangleList::Load("meshes/SKINNED.itlb", error));
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->mFormat, 0x120352u);
    EXPECT_EQ(loaded->mNumTriangles, 3u);
    EXPECT_EQ(loaded->mNumVertices, 5u);
    // Three triangles of three 16-bit indices make 18 bytes.
    EXPECT_EQ(memcmp(loaded->mTriangles, mesh->mTriangles, 18), 0);
    EXPECT_EQ(memcmp(loaded->mVertices, mesh->mVertices, 5 * 64), 0);
    ASSERT_NE(loaded->mBoneWeights, nullptr);
    EXPECT_EQ(loaded->mBoneWeights[3].mInfluences[1].mBone, 7);
    EXPECT_EQ(loaded->mBoneWeights[0].mInfluences[0].mBone, -1);

    TriangleList* copy = loaded->Copy();
    EXPECT_EQ(memcmp(copy->mVertices, loaded->mVertices, 5 * 64), 0);
    // The copy must have vertex memory of its own, or changing one mesh would change the other.
    EXPECT_NE(copy->mVertices, loaded->mVertices);
    EXPECT_EQ(copy->mBoneWeights[3].mInfluences[1].mWeight, 0.25f);
    TriangleList::DestroyCopy(copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_FALSE(mesh->Save("meshes/other.itlb", 2)) << "only the mesh file kind is written";
}

TEST(TriangleList, BrokenMeshFilesAreRefused)
{
    std::unique_ptr<TriangleList> mesh(MakeMesh());
    ASSERT_TRUE(mesh->Save("good.itlb"));
    std::vector<uint8_t> good;
    ASSERT_TRUE(ReadGameFile("good.itlb", good));
    auto patched = [&](size_t at, uint32_t value)
    {
        std::vector<uint8_t> bytes = good;
        memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    std::vector<uint8_t> badIndex = good;
    // Seven 32-bit header fields fill bytes 0 to 27, so byte 28 is the low byte of the first
    // index, which was 0. With five vertices, 5 is the first index out of range.
    badIndex[28] = 5; // vertex 5 of 5
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    // Each patch hits one header field: magic at 0, version at 4, format at 8, stride at 12,
    // triangle count at 16, vertex count at 20, flags at 24. Stride 36 would suit format 0x152,
    // but this mesh needs 64. The huge vertex count times 64 no longer fits in 32 bits.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"short", truncated},
        {"magic", patched(0, 1)},
        {"version", patched(4, 2)},
        {"stride that is not the format's", patched(12, 36)},
        {"unknown format", patched(8, 0x1)},
        {"more triangles than bytes", patched(16, 4)},
        {"huge vertex count", patched(20, 0x7FFFFFFF)},
        {"unknown flag", patched(24, 3)},
        {"index beyond the vertices", badIndex},
    };
    for (const auto& [what, bytes] : cases)
    {
        std::string error;
        EXPECT_EQ(TriangleList::FromMemory(bytes.data(), bytes.size(), error), nullptr) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

// Server threads load meshes while others load the same: all get one object.
TEST(ResourceCache, ThreadsLoadingTheSameNameShareOneResource)
{
    DeviceOnWindow open;
    ASSERT_TRUE(open.Open(false));
    std::unique_ptr<TriangleList> mesh(MakeMesh());
    ASSERT_TRUE(mesh->Save("shared/mesh.itlb"));
    std::unique_ptr<Texture> texture(
        Texture::FromImage(nullptr, DdsImage{TextureFormat::L8, 4, 4, {std::vector<uint8_t>(16, 9)}}, 0));
    ASSERT_TRUE(texture->Save("shared/texture.dds"));

    constexpr int kThreads = 6;
    TriangleList* lists[kThreads] = {};
    Texture* textures[kThreads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                // Odd and even threads spell the name differently, and both spellings must lead to
                // one cached mesh. Each thread writes only its own array slot, so the arrays need
                // no lock.
                lists[i] = open.mDevice->GetTriangleList(i % 2 ? "shared/mesh.itlb" : "SHARED\\Mesh.itlb");
                textures[i] = open.mDevice->GetTexture("shared/texture.dds", 0);
            });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
    {
        ASSERT_NE(lists[i], nullptr);
        EXPECT_EQ(lists[i], lists[0]);
        EXPECT_EQ(textures[i], textures[0]);
    }
    // Every get adds a use, whether it loaded the file or found it loaded, so six threads leave a
    // count of six.
    EXPECT_EQ(lists[0]->mUses.load(), unsigned(kThreads));
    EXPECT_EQ(textures[0]->mUses.load(), unsigned(kThreads));
    // Other flags make another texture.
    Texture* lockable = open.mDevice->GetTexture("shared/texture.dds", 1);
    EXPECT_NE(lockable, textures[0]);
    open.mDevice->Release(lockable);

    // The joined thread objects are dropped so that the vector can hold the releasing threads.
    threads.clear();
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                // Release clears the pointer it is given, so each thread passes its own slot.
                open.mDevice->Release(lists[i]);
                open.mDevice->Release(textures[i]);
            });
    for (auto& thread : threads)
        thread.join();
    // After the last release the next use loads the file again.
    TriangleList* again = open.mDevice->GetTriangleList("shared/mesh.itlb");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mUses.load(), 1u);
    open.mDevice->Release(again);
}
} // namespace
