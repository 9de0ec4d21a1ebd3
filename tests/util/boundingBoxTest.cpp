/*
 * Checks the centre, half size, corner order and float layout of BoundingBox against worked
 * values, including flat and single-point boxes.
 */
#include "util/boundingBox.h"

#include <gtest/gtest.h>

TEST(BoundingBox, CenterAndHalfSize)
{
    struct Case
    {
        BoundingBox box;
        Vector3 centre, halfSize;
    };
    // Per axis the centre is (min + max) / 2 and the half size (max - min) / 2: x from -1 to 3
    // gives 1 and 2.
    const Case cases[] = {
        {{{-1, 0, 2}, {3, 4, 2}}, {1, 2, 2}, {2, 2, 0}},
        {{{-10, -10, -10}, {-2, -4, -6}}, {-6, -7, -8}, {4, 3, 2}},
        {{{5, 5, 5}, {5, 5, 5}}, {5, 5, 5}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Vector3 centre, halfSize;
        c.box.GetCenterAndHalfSize(&centre, &halfSize);
        EXPECT_EQ(centre, c.centre);
        EXPECT_EQ(halfSize, c.halfSize);
        Vector3 mean;
        EXPECT_EQ(*c.box.GetCenter(&mean), c.centre);
    }
}

TEST(BoundingBox, CornersTopFaceFirst)
{
    const BoundingBox box(Vector3(0, 1, 2), Vector3(10, 11, 12));
    Vector3 corners[8];
    EXPECT_EQ(box.GetCorners(corners), corners);
    // Corners 0 to 3 go round the face at y = 11, and corner i + 4 lies straight below corner i.
    const Vector3 expected[8] = {{0, 11, 12}, {10, 11, 12}, {10, 11, 2}, {0, 11, 2},
                                 {0, 1, 12},  {10, 1, 12},  {10, 1, 2},  {0, 1, 2}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << "corner " << i;

    const BoundingBox point(Vector3(3, 3, 3), Vector3(3, 3, 3));
    point.GetCorners(corners);
    for (const Vector3& corner : corners)
        EXPECT_EQ(corner, Vector3(3, 3, 3));

    // The layout is six floats, minimum first.
    const float* values = &box.min.x;
    EXPECT_EQ(values[3], 10.0f);
    EXPECT_EQ(values[5], 12.0f);
}
