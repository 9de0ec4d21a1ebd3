#include "mathTestHelpers.h"

namespace
{
void ExpectPlaneNear(const Plane& actual, const Plane& expected)
{
    EXPECT_NEAR(actual.a, expected.a, kTolerance);
    EXPECT_NEAR(actual.b, expected.b, kTolerance);
    EXPECT_NEAR(actual.c, expected.c, kTolerance);
    EXPECT_NEAR(actual.d, expected.d, kTolerance);
}
} // namespace

TEST(Plane, BuiltFromAPointAndNormalOrThreePoints)
{
    Plane p;
    const Vector3 point(0, 2, 0), normal(0, 1, 0);
    EXPECT_EQ(*PlaneFromPointNormal(&p, &point, &normal), Plane(0, 1, 0, -2));
    const Vector3 above(5, 3, 1), below(-4, 0, 9);
    EXPECT_EQ(PlaneDotCoord(&p, &above), 1.0f);
    EXPECT_EQ(PlaneDotCoord(&p, &below), -2.0f);
    EXPECT_EQ(PlaneDotNormal(&p, &above), 3.0f);
    const Vector4 homogeneous(1, 4, 1, 0.5f);
    EXPECT_EQ(PlaneDot(&p, &homogeneous), 3.0f);

    struct Case
    {
        Vector3 p1, p2, p3;
        Plane expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0, 0}},
        {{0, 5, 0}, {0, 5, 3}, {2, 5, 0}, {0, 1, 0, -5}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.57735027f, 0.57735027f, 0.57735027f, -0.57735027f}},
    };
    for (const Case& c : cases)
        ExpectPlaneNear(*PlaneFromPoints(&p, &c.p1, &c.p2, &c.p3), c.expected);
}

TEST(Plane, NormalizeScalesToAUnitNormal)
{
    Plane p(0, 3, 4, 10), out;
    EXPECT_EQ(*PlaneNormalize(&out, &p), Plane(0, 0.6f, 0.8f, 2));
    PlaneNormalize(&p, &p);
    EXPECT_EQ(p, Plane(0, 0.6f, 0.8f, 2));
    const Plane degenerate(0, 0, 0, 5);
    EXPECT_EQ(*PlaneNormalize(&out, &degenerate), Plane(0, 0, 0, 0));
}

TEST(Plane, IntersectLine)
{
    const Plane ground(0, 1, 0, -2);
    struct Case
    {
        Vector3 from, to, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 4, 4}, {0, 2, 2}},
        {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, // a line, not a segment: beyond the second point
        {{3, 5, 1}, {3, 8, 1}, {3, 2, 1}}, // behind the first point
    };
    for (const Case& c : cases)
    {
        Vector3 out;
        ASSERT_NE(PlaneIntersectLine(&out, &ground, &c.from, &c.to), nullptr);
        ExpectVectorNear(out, c.expected);
    }

    Vector3 out(7, 7, 7);
    const Vector3 a(0, 0, 0), b(1, 0, 1);
    EXPECT_EQ(PlaneIntersectLine(&out, &ground, &a, &b), nullptr);
    EXPECT_EQ(out, Vector3(7, 7, 7));
}

TEST(Plane, TransformByTheInverseTransposeMovesThePlane)
{
    // The clip-plane path: move the ground plane up by 3.
    Matrix move, inverse, inverseTranspose;
    MatrixTranslation(&move, 0, 3, 0);
    MatrixInverse(&inverse, nullptr, &move);
    MatrixTranspose(&inverseTranspose, &inverse);
    const Plane ground(0, 1, 0, 0);
    Plane moved;
    ExpectPlaneNear(*PlaneTransform(&moved, &ground, &inverseTranspose), Plane(0, 1, 0, -3));

    // A rotation turns the normal with the points: after a quarter yaw the
    // plane x = 1 becomes z = -1.
    Matrix yaw;
    MatrixRotationY(&yaw, kPi / 2);
    MatrixInverse(&inverse, nullptr, &yaw);
    MatrixTranspose(&inverseTranspose, &inverse);
    const Plane side(1, 0, 0, -1);
    PlaneTransform(&moved, &side, &inverseTranspose);
    const Vector3 turnedPoint = TransformPoint(Vector3(1, 4, 2), yaw);
    EXPECT_NEAR(PlaneDotCoord(&moved, &turnedPoint), 0.0f, kTolerance);
    ExpectPlaneNear(moved, Plane(0, 0, -1, -1));
}
