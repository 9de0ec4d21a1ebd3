/*
 * Checks the ray, box, screen projection and bounding sphere helpers against cases small enough to
 * work out by hand. Rays are given as origin and direction, and hits count only ahead of the
 * origin. The projection test sends a point to the screen and back to a ray through the device's
 * view and projection matrices. It needs a device only for those and the viewport size, so the
 * null one is enough.
 */
#include "graphicsTestSupport.h"

#include "platform/graphics/geometry.h"
#include "platform/graphics/triangleList.h"

#include <cmath>
#include <cstring>

namespace
{
TEST(Geometry, RayTriangleHitsFromBothSidesAndOnlyAhead)
{
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1}; // in the y = 0 plane
    struct Case
    {
        Ray mRay;
        bool mHit;
    };
    // A point lies inside this triangle while x + z is at most 1: 0.25 + 0.25 hits, 0.9 + 0.9 =
    // 1.8 misses.
    const Case cases[] = {
        {{{0.25f, 5, 0.25f}, {0, -1, 0}}, true}, {{{0.25f, -5, 0.25f}, {0, 1, 0}}, true}, // from below
        {{{0.25f, 5, 0.25f}, {0, 1, 0}}, false},                                          // pointing away
        {{{0.9f, 5, 0.9f}, {0, -1, 0}}, false},                                           // beyond the long edge
        {{{0.25f, 5, 0.25f}, {1, 0, 0}}, false},                                          // parallel
    };
    for (const Case& c : cases)
    {
        // The start value lies far from the true hit point, so a hit that was reported but not
        // stored would show.
        Vector3 hit(9, 9, 9);
        EXPECT_EQ(RayTriangleIntersect(c.mRay, triangle, &hit), c.mHit);
        if (c.mHit)
        {
            EXPECT_NEAR(hit.x, 0.25f, 1e-5f);
            EXPECT_NEAR(hit.y, 0.0f, 1e-5f);
        }
    }
    // The output point is optional; a caller that needs only the answer may pass null.
    EXPECT_TRUE(RayTriangleIntersect(cases[0].mRay, triangle, nullptr));
}

TEST(Geometry, RayBoxGivesEntryAndExitDistances)
{
    BoundingBox box(Vector3(0, 0, 0), Vector3(2, 2, 2));
    float entry = -1, exit = -1;
    // Along x the ray starts at -3, enters the box at 0 and leaves it at 2, which gives distances
    // 3 and 5.
    ASSERT_TRUE(RayBoxIntersect({{-3, 1, 1}, {1, 0, 0}}, box, nullptr, &entry, &exit));
    EXPECT_FLOAT_EQ(entry, 3.0f);
    EXPECT_FLOAT_EQ(exit, 5.0f);
    ASSERT_TRUE(RayBoxIntersect({{1, 1, 1}, {1, 0, 0}}, box, nullptr, &entry, &exit));
    EXPECT_FLOAT_EQ(entry, 0.0f) << "from inside";
    EXPECT_FLOAT_EQ(exit, 1.0f);
    EXPECT_FALSE(RayBoxIntersect({{3, 1, 1}, {1, 0, 0}}, box, nullptr, &entry, &exit)) << "box behind";
    EXPECT_FALSE(RayBoxIntersect({{-3, 5, 1}, {1, 0, 0}}, box, nullptr, &entry, &exit)) << "passes above";

    // A box moved by its matrix: distances stay world distances.
    Matrix moved;
    MatrixTranslation(&moved, 10, 0, 0);
    float distance = 0;
    // The matrix moves the near face from x = 0 to x = 10, which is 13 away from -3. Turning the
    // ray round leaves the box behind it.
    ASSERT_TRUE(RayTransformedBoxIntersect({{-3, 1, 1}, {1, 0, 0}}, box, moved, &distance));
    EXPECT_FLOAT_EQ(distance, 13.0f);
    EXPECT_FALSE(RayTransformedBoxIntersect({{-3, 1, 1}, {-1, 0, 0}}, box, moved, &distance));
}

TEST(Geometry, MouseRayAndScreenPointsInvertEachOther)
{
    DeviceOnWindow open;
    // The viewport of 200 x 100 matches the aspect ratio of 2 in the projection below.
    ASSERT_TRUE(open.Open(false, 200, 100));
    Device3D& device = *open.mDevice;
    Matrix view, projection;
    Vector3 eye(0, 10, -20), at(0, 0, 0), up(0, 1, 0);
    MatrixLookAtLH(&view, &eye, &at, &up);
    MatrixPerspectiveFovLH(&projection, 3.14159265f / 4, 2.0f, 1.0f, 1000.0f);
    device.SetTransformationView(view);
    device.SetTransformationProjection(projection);

    Vector3 screen;
    // The eye looks straight at the origin, so it must land in the middle of the viewport.
    ASSERT_TRUE(Point3DToScreenSpace(&device, Vector3(0, 0, 0), &screen));
    EXPECT_NEAR(screen.x, 100.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 50.0f, 1e-3f);
    Vector3 point(3, 1, 2);
    ASSERT_TRUE(Point3DToScreenSpace(&device, point, &screen));
    Vector3 origin, direction;
    MouseToRay(&device, screen.x, screen.y, 1.0f, 1, &origin, &direction);
    EXPECT_NEAR(origin.x, 0.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 10.0f, 1e-3f);
    EXPECT_NEAR(origin.z, -20.0f, 1e-3f);
    EXPECT_NEAR(Vec3Length(&direction), 1.0f, 1e-5f);
    // The ray passes through the point.
    Vector3 toPoint = point - origin, cross;
    // With a unit direction, the length of this cross product is the distance of the point from
    // the line of the ray.
    Vec3Cross(&cross, &toPoint, &direction);
    EXPECT_NEAR(Vec3Length(&cross), 0.0f, 1e-2f);
    // This point is twice as far from the origin as the eye on the same line, so dividing by w
    // alone would put it in the middle of the screen.
    EXPECT_FALSE(Point3DToScreenSpace(&device, Vector3(0, 20, -40), &screen)) << "behind the eye";
}

TEST(Geometry, BoundingSphereHoldsTheUsedVertices)
{
    TriangleList list(1, 3, 0x2);
    float positions[9] = {1, 0, 0, 0, -3, 4, 100, 100, 100};
    memcpy(list.mVertices, positions, sizeof positions);
    // The third position lies beyond the used count and must not enlarge the sphere. The radius is
    // measured from the origin: (0, -3, 4) has length 5.
    list.mNumVertices = 2;
    EXPECT_FLOAT_EQ(CalculateBoundingSphere(&list), 5.0f);
    EXPECT_FLOAT_EQ(CalculateBoundingSphere(nullptr), 0.0f);
}
} // namespace
