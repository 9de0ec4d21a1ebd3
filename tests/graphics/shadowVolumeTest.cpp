#include "graphics/shadowVolume.h"
#include "platform/graphics/triangleList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Two triangles over the edge (0,0,0)-(1,0,0); the second one's far corner
// at the given point (in the plane z = 0 for equal normals).
std::unique_ptr<TriangleList> TwoTriangles(const Vector3& farCorner)
{
    auto list = std::make_unique<TriangleList>(2, 4, 0x2);
    const Vector3 points[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), farCorner};
    memcpy(list->mVertices, points, sizeof points);
    // The shared edge runs 0-1 in the first and 1-0 in the second.
    const uint16_t indices[6] = {0, 1, 2, 1, 0, 3};
    memcpy(list->mTriangles, indices, sizeof indices);
    list->mNumVertices = 4;
    list->mNumTriangles = 2;
    return list;
}
} // namespace

TEST(ShadowVolume, PointsCompareWithinTheirToleranceComponentByComponent)
{
    struct Case
    {
        Vector3 a, b;
        bool less, after;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0.0005f, 5, 0), true, false}, // x within 0.001: y decides
        // All within the tolerance: not less, yet after, since x differs exactly.
        {Vector3(0, 0, 0), Vector3(0.0005f, 0, 0), false, true},
        {Vector3(2, 0, 0), Vector3(1, 9, 9), false, true},
        {Vector3(0, 0, 0), Vector3(0, 0, 0), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ShadowVolumePointLess(c.a, c.b), c.less);
        EXPECT_EQ(ShadowVolumePointAfter(c.a, c.b), c.after);
    }
}

TEST(ShadowVolume, FacesWithEqualNormalsShareTheirEdgeAndCreasesGetAQuad)
{
    unsigned left = 99;
    // Flat: the edge's two vertices are shared, no quad.
    std::unique_ptr<TriangleList> flat(BuildShadowVolumeMesh(TwoTriangles(Vector3(1, -1, 0)).get(), &left));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->mNumTriangles, 2u);
    EXPECT_EQ(flat->mNumVertices, 4u);
    EXPECT_EQ(left, 4u); // the four outer edges have no partner
    // Folded: each face keeps its own three vertices and a quad of two
    // triangles joins the two copies of the edge.
    std::unique_ptr<TriangleList> folded(BuildShadowVolumeMesh(TwoTriangles(Vector3(0.5f, 0, 1)).get(), &left));
    ASSERT_NE(folded, nullptr);
    EXPECT_EQ(folded->mNumTriangles, 4u);
    EXPECT_EQ(folded->mNumVertices, 6u);
    EXPECT_EQ(left, 4u);
    // The quad's corners lie on the shared edge only.
    for (unsigned t = 2; t < 4; ++t)
        for (unsigned k = 0; k < 3; ++k)
        {
            Vector3 p;
            memcpy(&p, folded->mVertices + size_t(folded->mTriangles[3 * t + k]) * 24, sizeof p);
            EXPECT_EQ(p.y, 0.0f);
            EXPECT_EQ(p.z, 0.0f);
        }
    EXPECT_EQ(BuildShadowVolumeMesh(nullptr), nullptr);
}
