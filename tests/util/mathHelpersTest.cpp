/*
 * Checks the scalar, vector, angle and rotation helpers and the quartic ease-out against values
 * worked out by hand. The larger tests walk a table of cases, so a new edge case is one more row.
 * Scalar and vector results whose inputs give an exact float are compared with EXPECT_EQ, while
 * angles, rotated vectors and eased values are allowed an error of 1e-6.
 */
#include "util/mathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MathHelpers, ClampSaturateMaxAbs)
{
    struct Case
    {
        float value, low, high, expected;
    };
    // The last row fixes what NaN does: it must come out as the low bound. A Clamp that returns
    // the value whenever neither bound is crossed would let NaN through, because comparisons with
    // NaN are false.
    const Case cases[] = {
        {5, 0, 1, 1},
        {-1, 0, 1, 0},
        {0.25f, 0, 1, 0.25f},
        {0, 0, 1, 0},
        {1, 0, 1, 1},
        {-7, -10, -5, -7},
        {std::numeric_limits<float>::quiet_NaN(), 2, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clamp(c.value, c.low, c.high), c.expected) << c.value;

    EXPECT_EQ(Saturate(1.5f), 1.0f);
    EXPECT_EQ(Saturate(-0.1f), 0.0f);
    EXPECT_EQ(Saturate(0.3f), 0.3f);
    EXPECT_EQ(Max(2, -3), 2.0f);
    EXPECT_EQ(Max(-2, 3), 3.0f);
    EXPECT_EQ(Abs(-2.5f), 2.5f);
    EXPECT_EQ(Abs(4), 4.0f);
}

TEST(MathHelpers, LengthsAndDistances)
{
    EXPECT_EQ(VectorLength(Vector3(2, 3, 6)), 7.0f);
    // The differences are 3, 4 and 0, so the square is 9 + 16 = 25 and the distance below is 5.
    EXPECT_EQ(DistanceSquared(Vector3(1, 2, 3), Vector3(4, 6, 3)), 25.0f);
    EXPECT_EQ(Distance(Vector3(1, 2, 3), Vector3(4, 6, 3)), 5.0f);
    EXPECT_EQ(Distance(Vector3(-1, -1, -1), Vector3(-1, -1, -1)), 0.0f);
}

TEST(MathHelpers, AngleBetweenUnitVectors)
{
    const float pi = 3.14159265f;
    struct Case
    {
        Vector3 a, b;
        float expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 0},
        // Rounding has pushed the dot product above 1 (and below -1).
        {{1.0000001f, 0, 0}, {1.0000001f, 0, 0}, 0},
        {{-1.0000001f, 0, 0}, {1.0000001f, 0, 0}, pi},
        {{1, 0, 0}, {0, 0, 1}, pi / 2},
        {{0, 0, 1}, {0, 0, -1}, pi},
        {{0.6f, 0, 0.8f}, {0.8f, 0, 0.6f}, std::acos(0.96f)},
    };
    for (const Case& c : cases)
    {
        const float angle = AngleBetween(c.a, c.b);
        // acos gives NaN outside -1 to 1, so AngleBetween has to limit the dot product first.
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.expected, 1e-6f);
    }
}

TEST(MathHelpers, RotationMatrixFromAnglesReadsPitchYawRollFromXYZ)
{
    const float q = 3.14159265f / 2;
    struct Case
    {
        Vector3 angles, in, expected;
    };
    // In the last row pitch turns (0,1,0) into (0,0,1) and yaw then turns that into (1,0,0). With
    // yaw first the vector would end at (0,0,1).
    const Case cases[] = {
        {{q, 0, 0}, {0, 1, 0}, {0, 0, 1}}, // x is the pitch
        {{0, q, 0}, {0, 0, 1}, {1, 0, 0}}, // y is the yaw
        {{0, 0, q}, {1, 0, 0}, {0, 1, 0}}, // z is the roll
        {{q, q, 0}, {0, 1, 0}, {1, 0, 0}}, // pitch before yaw
    };
    for (const Case& c : cases)
    {
        Matrix m;
        EXPECT_EQ(RotationMatrixFromAngles(&m, c.angles), &m);
        Vector3 out;
        Vec3TransformCoord(&out, &c.in, &m);
        EXPECT_NEAR(out.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-6f);
    }
}

TEST(Ease, QuartOutRunsFromStartToEndSlowingDown)
{
    struct Case
    {
        float t, b, c, d, expected;
    };
    // The arguments are time, start, change and duration. For {2, 10, -4, 4} half the time is
    // gone, so 1 - 0.5^4 = 0.9375 of the change is done: 10 - 4 * 0.9375 = 6.25.
    const Case cases[] = {
        {0.5f, 0, 1, 1, 0.9375f},
        {0, 2, 3, 1, 2},
        {1, 2, 3, 1, 5},
        {2, 10, -4, 4, 6.25f},
        {3, 0, 8, 4, 7.96875f},
        // No duration: the change is complete at once, never NaN.
        {0, 1, 2, 0, 3},
        {0.5f, 1, 2, 0, 3},
    };
    float (*curve)(float, float, float, float) = &Ease::QuartOut;
    for (const Case& c : cases)
        EXPECT_NEAR(curve(c.t, c.b, c.c, c.d), c.expected, 1e-6f) << c.t << " " << c.d;

    // Each step of equal length moves less than the one before.
    float previous = 0, previousStep = 2;
    for (int i = 1; i <= 10; ++i)
    {
        const float value = Ease::QuartOut(i * 0.1f, 0, 1, 1);
        EXPECT_LT(value - previous, previousStep);
        previousStep = value - previous;
        previous = value;
    }
}
