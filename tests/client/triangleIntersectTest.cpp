/*
 * Checks the triangle intersection test on a table of triangles against one fixed triangle, in
 * both argument orders.
 */
#include "client/triangleIntersect.h"

#include <gtest/gtest.h>

TEST(TriangleIntersection, PairsThatMeetAndPairsThatDoNot)
{
    // The corners are (0,0,0), (10,0,0) and (0,0,10), so the triangle lies in the plane y = 0 with
    // its slanted edge on x + z = 10.
    const float ground[9] = {0, 0, 0, 10, 0, 0, 0, 0, 10};
    const struct
    {
        const char* what;
        float other[9];
        bool meets;
    } cases[] = {
        {"pierces the middle", {2, -1, 2, 2, 1, 2, 3, 1, 3}, true},
        {"hangs above", {2, 1, 2, 3, 1, 2, 2, 2, 3}, false},
        {"beside, crossing the plane", {20, -1, 2, 20, 1, 2, 21, 1, 3}, false},
        {"stands on one corner", {2, 0, 2, 2, 5, 2, 3, 5, 2}, true},
        {"in the plane, overlapping", {4, 0, 4, 12, 0, 4, 4, 0, 12}, true},
        {"in the plane, apart", {11, 0, 11, 20, 0, 11, 11, 0, 20}, false},
        {"in the plane, inside", {1, 0, 1, 2, 0, 1, 1, 0, 2}, true},
        {"in the plane, around it", {-5, 0, -5, 30, 0, -5, -5, 0, 30}, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(TriangleRecordIntersect(ground, c.other), c.meets) << c.what;
        EXPECT_EQ(TriangleRecordIntersect(c.other, ground), c.meets) << c.what << ", the other way round";
    }
}
