#pragma once

#include "util/math/graphicsMath.h"

#include <gtest/gtest.h>

constexpr float kPi = 3.14159265358979f;
constexpr float kTolerance = 1e-5f;
constexpr float kHalfRoot2 = 0.70710678f;

inline void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectQuaternionNear(const Quaternion& actual, const Quaternion& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance = kTolerance)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance) << "at _" << row + 1 << column + 1;
}

inline Vector3 TransformPoint(const Vector3& p, const Matrix& m)
{
    Vector3 out;
    Vec3TransformCoord(&out, &p, &m);
    return out;
}
