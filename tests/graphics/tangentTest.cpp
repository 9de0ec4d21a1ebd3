#include "graphics/calculateTriangleTangent.h"
#include "graphics/tangentTriangleList.h"
#include "platform/graphics/triangleList.h"
#include "support/assertions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
struct Vertex
{
    float mPosition[3];
    float mNormal[3];
    uint32_t mColour;
    float mUv[2];
};

// A list in the plain mesh format (position, normal, colour, uv: 36 bytes).
std::unique_ptr<TriangleList> MakePlainMesh(std::initializer_list<Vertex> vertices,
                                            std::initializer_list<uint16_t> indices)
{
    auto list = std::make_unique<TriangleList>(unsigned(indices.size() / 3), unsigned(vertices.size()), 0x152);
    unsigned k = 0;
    for (const Vertex& v : vertices)
    {
        uint8_t* out = list->mVertices + size_t(k++) * list->mVertexStride;
        memcpy(out, v.mPosition, 12);
        memcpy(out + 12, v.mNormal, 12);
        memcpy(out + 24, &v.mColour, 4);
        memcpy(out + 28, v.mUv, 8);
    }
    std::copy(indices.begin(), indices.end(), list->mTriangles);
    list->mNumVertices = unsigned(vertices.size());
    list->mNumTriangles = unsigned(indices.size() / 3);
    return list;
}

// The tangent (x, y, z, w) of vertex k as the list stores it.
std::array<float, 4> TangentOf(const TriangleList& list, unsigned k)
{
    std::array<float, 4> t;
    memcpy(t.data(), list.mVertices + size_t(k) * list.mVertexStride + list.GetVertexComponentOffset("tangent"), 16);
    return t;
}

void ExpectTangent(const TriangleList& list, unsigned k, float x, float y, float z, float w)
{
    SCOPED_TRACE(k);
    std::array<float, 4> t = TangentOf(list, k);
    EXPECT_NEAR(t[0], x, 1e-5f);
    EXPECT_NEAR(t[1], y, 1e-5f);
    EXPECT_NEAR(t[2], z, 1e-5f);
    EXPECT_EQ(t[3], w);
}

TEST(TriangleTangent, KnownTriangleAndItsMirrorGiveTheirTangentAndHandedness)
{
    struct Case
    {
        float mSecondU;
        float mTangentX;
        float mHandedness;
    };
    for (const Case& c : {Case{1.0f, 1.0f, 1.0f}, Case{-1.0f, -1.0f, -1.0f}})
    {
        SCOPED_TRACE(c.mSecondU);
        // A fourth vertex that no triangle uses.
        auto plain = MakePlainMesh({{{0, 0, 0}, {0, 0, 1}, 0, {0, 0}},
                                    {{1, 0, 0}, {0, 0, 1}, 0, {c.mSecondU, 0}},
                                    {{0, 1, 0}, {0, 0, 1}, 0, {0, 1}},
                                    {{5, 5, 5}, {0, 1, 0}, 0, {0, 0}}},
                                   {0, 1, 2});
        std::unique_ptr<TriangleList> list(ConvertToTangentTriangleList(plain.get()));
        ASSERT_NE(list, nullptr);
        for (unsigned k = 0; k < 3; ++k)
            ExpectTangent(*list, k, c.mTangentX, 0, 0, c.mHandedness);
        // The unused vertex: handedness +1 and still a unit tangent
        // perpendicular to its normal.
        std::array<float, 4> unused = TangentOf(*list, 3);
        EXPECT_EQ(unused[3], 1.0f);
        EXPECT_NEAR(unused[0] * unused[0] + unused[1] * unused[1] + unused[2] * unused[2], 1.0f, 1e-5f);
        EXPECT_NEAR(unused[1], 0.0f, 1e-6f);
    }
}

TEST(TriangleTangent, SharedVertexSumsItsTrianglesAndDropsTheNormalPart)
{
    // Vertex 0 is shared by a triangle whose u runs along x and one whose u
    // runs along y; its normal leans, so the sum (1, 1, 0) must lose its part
    // along the normal. Triangle 2 maps all its corners to one texel: it has
    // no direction and must not spoil vertex 0.
    auto plain = MakePlainMesh({{{0, 0, 0}, {0, 0.6f, 0.8f}, 0, {0, 0}},
                                {{1, 0, 0}, {0, 0, 1}, 0, {1, 0}},
                                {{0, 1, 0}, {0, 0, 1}, 0, {0, 1}},
                                {{0, 1, 0}, {0, 0, 1}, 0, {1, 0}},
                                {{-1, 0, 0}, {0, 0, 1}, 0, {0, 1}},
                                {{3, 3, 0}, {0, 0, 1}, 0, {0, 0}},
                                {{4, 3, 0}, {0, 0, 1}, 0, {0, 0}}},
                               {0, 1, 2, 0, 3, 4, 0, 5, 6});
    std::unique_ptr<TriangleList> list(ConvertToTangentTriangleList(plain.get()));
    ASSERT_NE(list, nullptr);
    const float length = std::sqrt(1.0f + 0.64f * 0.64f + 0.48f * 0.48f);
    ExpectTangent(*list, 0, 1.0f / length, 0.64f / length, -0.48f / length, 1.0f);
    ExpectTangent(*list, 3, 0, 1, 0, 1.0f);
    for (unsigned k : {5u, 6u})
    {
        std::array<float, 4> t = TangentOf(*list, k);
        EXPECT_TRUE(std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2])) << k;
        EXPECT_NEAR(t[2], 0.0f, 1e-6f) << k;
    }
}

TEST(TriangleTangent, MissingComponentIsAProgrammingError)
{
    SKIP_WITHOUT_ASSERTIONS();
    struct Case
    {
        uint32_t mFormat;
        const char* mMessage;
    };
    // 0x20242 has no normal, 0x20152 one four-float set (no uv, no tangent),
    // 0x152 a uv but no tangent.
    for (const Case& c : {Case{0x20242, "normalOffset != -1"}, Case{0x20152, "texCoordOffset != -1"},
                          Case{0x152, "tangentOffset != -1"}})
    {
        TriangleList list(1, 3, c.mFormat);
        list.mNumVertices = 3;
        list.mNumTriangles = 1;
        EXPECT_DEATH(CalculateTriangleTangent(&list), c.mMessage) << std::hex << c.mFormat;
    }
}

TEST(TriangleTangent, ThreeFloatTangentKeepsTheTextureCoordinateBehindIt)
{
    // The terrain's format has a three-float tangent directly followed by the
    // texture coordinate: no handedness may be written over it.
    TriangleList list(1, 3, 0x310252);
    const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float uvs[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    const float normal[3] = {0, 0, 1};
    const int uvOffset = list.GetVertexComponentOffset("textureCoordinate");
    for (unsigned k = 0; k < 3; ++k)
    {
        uint8_t* v = list.mVertices + k * list.mVertexStride;
        memcpy(v, positions[k], 12);
        memcpy(v + 12, normal, 12);
        memcpy(v + uvOffset, uvs[k], 8);
    }
    list.mTriangles[0] = 0, list.mTriangles[1] = 1, list.mTriangles[2] = 2;
    list.mNumVertices = 3;
    list.mNumTriangles = 1;
    CalculateTriangleTangent(&list);
    for (unsigned k = 0; k < 3; ++k)
    {
        float tangent[3], uv[2];
        memcpy(tangent, list.mVertices + k * list.mVertexStride + list.GetVertexComponentOffset("tangent"), 12);
        memcpy(uv, list.mVertices + k * list.mVertexStride + uvOffset, 8);
        EXPECT_NEAR(tangent[0], 1.0f, 1e-6f);
        EXPECT_EQ(uv[0], uvs[k][0]);
        EXPECT_EQ(uv[1], uvs[k][1]);
    }
}

TEST(TangentMeshBuilders, RigidAndSkinnedLayoutsCarryTheSourceVertices)
{
    auto plain = MakePlainMesh({{{1, 2, 3}, {0, 0, 1}, 0x80112233u, {0.25f, 0.5f}},
                                {{2, 2, 3}, {0, 0, 1}, 0x80445566u, {0.75f, 0.5f}},
                                {{1, 3, 3}, {0, 0, 1}, 0x80778899u, {0.25f, 1.0f}}},
                               {0, 1, 2});
    plain->CreateBoneWeights();
    plain->mBoneWeights[0].mInfluences[0] = {4, 0.5f};
    plain->mBoneWeights[0].mInfluences[1] = {7, 0.3f};
    plain->mBoneWeights[0].mInfluences[2] = {300, 0.2f}; // stored as its low byte
    plain->mBoneWeights[1].mInfluences[0] = {2, 1.0f};   // one bone only
    // vertex 2: no bone at all

    std::unique_ptr<TriangleList> rigid(ConvertToTangentTriangleList(plain.get()));
    std::unique_ptr<TriangleList> skinned(ConvertToSkinnedTangentTriangleList(plain.get()));
    ASSERT_NE(rigid, nullptr);
    ASSERT_NE(skinned, nullptr);

    struct Layout
    {
        TriangleList* mList;
        uint32_t mFormat;
        unsigned mStride;
        int mWeights;
    };
    for (const Layout& l : {Layout{rigid.get(), 0x20252, 52, -1}, Layout{skinned.get(), 0x120352, 64, 52}})
    {
        SCOPED_TRACE(l.mFormat);
        const TriangleList& list = *l.mList;
        EXPECT_EQ(list.mFormat, l.mFormat);
        EXPECT_EQ(list.mVertexStride, l.mStride);
        EXPECT_EQ(list.GetVertexComponentOffset("position"), 0);
        EXPECT_EQ(list.GetVertexComponentOffset("normal"), 12);
        EXPECT_EQ(list.GetVertexComponentOffset("diffuse"), 24);
        EXPECT_EQ(list.GetVertexComponentOffset("tangent"), 28);
        EXPECT_EQ(list.GetVertexComponentOffset("textureCoordinate"), 44);
        EXPECT_EQ(list.GetVertexComponentOffset("weights"), l.mWeights);
        EXPECT_EQ(list.mNumTriangles, 1u);
        EXPECT_EQ(list.mNumVertices, 3u);
        EXPECT_EQ(memcmp(list.mTriangles, plain->mTriangles, 6), 0);
        ASSERT_NE(list.mBoneWeights, nullptr);
        EXPECT_EQ(memcmp(list.mBoneWeights, plain->mBoneWeights, 3 * sizeof(BoneWeights)), 0);
        for (unsigned k = 0; k < 3; ++k)
        {
            const uint8_t* in = plain->mVertices + k * 36;
            const uint8_t* out = list.mVertices + k * list.mVertexStride;
            EXPECT_EQ(memcmp(out, in, 24), 0) << "position and normal of " << k;
            EXPECT_EQ(memcmp(out + 44, in + 28, 8), 0) << "texture coordinate of " << k;
            ExpectTangent(list, k, 1, 0, 0, 1);
        }
    }
    // The rigid list keeps the colours.
    for (unsigned k = 0; k < 3; ++k)
        EXPECT_EQ(memcmp(rigid->mVertices + k * 52 + 24, plain->mVertices + k * 36 + 24, 4), 0) << k;

    // The skinned list: colour bytes blue, green, red = third, second, first
    // bone; weights behind the texture coordinate.
    struct Bones
    {
        uint8_t mBlue, mGreen, mRed;
        float mWeights[3];
    };
    const Bones expected[3] = {{44, 7, 4, {0.5f, 0.3f, 0.2f}}, {0, 0, 2, {1.0f, 0, 0}}, {0, 0, 255, {0, 0, 0}}};
    for (unsigned k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const uint8_t* out = skinned->mVertices + k * 64;
        EXPECT_EQ(out[24], expected[k].mBlue);
        EXPECT_EQ(out[25], expected[k].mGreen);
        EXPECT_EQ(out[26], expected[k].mRed);
        float weights[3];
        memcpy(weights, out + 52, 12);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(weights[i], expected[k].mWeights[i]);
    }
}

TEST(TangentMeshBuilders, SourcesWithoutWhatTheyNeedAreRefused)
{
    // Without bone weights: a rigid result without them, no skinned result.
    auto plain = MakePlainMesh(
        {{{0, 0, 0}, {0, 0, 1}, 0, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, 0, {1, 0}}, {{0, 1, 0}, {0, 0, 1}, 0, {0, 1}}},
        {0, 1, 2});
    std::unique_ptr<TriangleList> rigid(ConvertToTangentTriangleList(plain.get()));
    ASSERT_NE(rigid, nullptr);
    EXPECT_EQ(rigid->mBoneWeights, nullptr);
    EXPECT_EQ(ConvertToSkinnedTangentTriangleList(plain.get()), nullptr);

    // A mesh file may hold any format: one without normals (24-byte vertices)
    // is refused rather than read past its vertices.
    TriangleList noNormals(1, 3, 0x142);
    noNormals.mNumVertices = 3;
    noNormals.mNumTriangles = 1;
    noNormals.CreateBoneWeights();
    EXPECT_EQ(ConvertToTangentTriangleList(&noNormals), nullptr);
    EXPECT_EQ(ConvertToSkinnedTangentTriangleList(&noNormals), nullptr);
    EXPECT_EQ(ConvertToTangentTriangleList(nullptr), nullptr);
}
} // namespace
