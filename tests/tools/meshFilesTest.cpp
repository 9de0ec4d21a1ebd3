#include "tools/content/meshFiles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
bool ParseObj(const char* text, MeshFiles::PlainMesh& mesh, std::string& error)
{
    std::istringstream in(text);
    return MeshFiles::ObjMesh(in, mesh, error);
}
} // namespace

// A polygon becomes a fan from its first corner; corners that name the same
// position, texture coordinate and normal share a vertex; negative indices
// count back from the last element read; texture coordinates turn to a
// top-left origin.
TEST(MeshFiles, ObjFacesBecomeFansOfSharedCorners)
{
    MeshFiles::PlainMesh mesh;
    std::string error;
    ASSERT_TRUE(ParseObj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0.25\nvn 0 0 1\n"
                         "f 1/1/1 2/1/1 3/1/1 4/1/1\nf -4/-1/-1 -2/1/1 4//1\n",
                         mesh, error))
        << error;
    const std::vector<uint16_t> fans = {0, 1, 2, 0, 2, 3, 0, 2, 4};
    EXPECT_EQ(mesh.mIndices, fans);
    // The last corner has no texture coordinate, so it is a corner of its own.
    ASSERT_EQ(mesh.mVertices.size(), 5u);
    EXPECT_FLOAT_EQ(mesh.mVertices[2].mPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(mesh.mVertices[2].mPosition[1], 1.0f);
    EXPECT_FLOAT_EQ(mesh.mVertices[0].mUv[1], 0.75f);
    EXPECT_FLOAT_EQ(mesh.mVertices[4].mUv[1], 0.0f);
    EXPECT_FLOAT_EQ(mesh.mVertices[4].mNormal[2], 1.0f);
}

// A model from outside that names what it does not have is refused with the
// line, whichever element is missing.
TEST(MeshFiles, ObjFacesNamingMissingElementsAreRefused)
{
    const char* const models[] = {
        "v 0 0 0\nf 1 2 3\n",
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1/2 2/2 3/2\n",
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\nf 1//2 2//1 3//1\n",
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -4 1 2\n",
        "v 0 0 0\nf 0 1 1\n",
    };
    for (const char* model : models)
    {
        MeshFiles::PlainMesh mesh;
        std::string error;
        EXPECT_FALSE(ParseObj(model, mesh, error)) << model;
        EXPECT_NE(error.find("missing element: f "), std::string::npos) << model << ": " << error;
    }
}

// The dome's vertices lie on the sphere of its radius above the horizon
// with normals towards its centre; shapes it cannot make are refused.
TEST(MeshFiles, DomeLiesOnItsSphereFacingInwardsAndRefusesBadShapes)
{
    MeshFiles::PlainMesh dome;
    std::string error;
    ASSERT_TRUE(MeshFiles::DomeMesh(50.0f, 4, 8, dome, error)) << error;
    EXPECT_EQ(dome.mVertices.size(), 5u * 9u);
    EXPECT_EQ(dome.mIndices.size(), 4u * 8u * 6u);
    for (const MeshBuilder::PlainVertex& v : dome.mVertices)
    {
        const float* p = v.mPosition;
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 50.0f, 1e-3f);
        EXPECT_GE(p[1], -1e-4f);
        EXPECT_NEAR(v.mNormal[0] * p[0] + v.mNormal[1] * p[1] + v.mNormal[2] * p[2], -50.0f, 1e-3f);
    }
    const struct
    {
        float radius;
        int rings, segments;
    } bad[] = {{0.0f, 4, 8}, {NAN, 4, 8}, {50.0f, 0, 8}, {50.0f, 4, 2}, {50.0f, 300, 300}};
    for (const auto& shape : bad)
    {
        EXPECT_FALSE(MeshFiles::DomeMesh(shape.radius, shape.rings, shape.segments, dome, error))
            << shape.radius << " " << shape.rings << " " << shape.segments;
    }
}
