#include "mathTestHelpers.h"

#include <cmath>

TEST(Vector3, OperatorsComputeComponentwise)
{
    const Vector3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Vector3(5, -3, 9));
    EXPECT_EQ(a - b, Vector3(-3, 7, -3));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, Vector3(2, -2.5f, 3));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    EXPECT_NE(a, b);

    Vector3 c = a;
    c += b;
    c -= Vector3(1, 1, 1);
    c *= 3.0f;
    c /= 2.0f;
    EXPECT_EQ(c, Vector3(6, -6, 12));

    // The three floats are laid out as an array (shader constants, wire data).
    const float* values = a;
    EXPECT_EQ(values[2], 3.0f);
    EXPECT_EQ(Vector3(values), a);
    EXPECT_EQ(Vector3(), Vector3(0, 0, 0));
}

TEST(Vector3, DotCrossLength)
{
    const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    Vector3 out;
    EXPECT_EQ(*Vec3Cross(&out, &x, &y), z);
    EXPECT_EQ(*Vec3Cross(&out, &y, &z), x);
    EXPECT_EQ(*Vec3Cross(&out, &y, &x), -z);

    const Vector3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(Vec3Dot(&a, &b), 32.0f);
    EXPECT_EQ(*Vector3::Cross(&out, a, b), Vector3(-3, 6, -3));
    // The result may overwrite an input.
    Vector3 aliased = a;
    Vec3Cross(&aliased, &aliased, &b);
    EXPECT_EQ(aliased, Vector3(-3, 6, -3));

    const Vector3 v(3, 4, 12);
    EXPECT_EQ(Vec3Length(&v), 13.0f);
    EXPECT_EQ(Vec3LengthSq(&v), 169.0f);
}

TEST(Vector3, NormalizeGivesUnitLengthAndZeroForZero)
{
    const Vector3 v(0, 3, -4);
    Vector3 out;
    ExpectVectorNear(*Vec3Normalize(&out, &v), Vector3(0, 0.6f, -0.8f));

    const Vector3 zero;
    out = Vector3(7, 7, 7);
    Vec3Normalize(&out, &zero);
    EXPECT_EQ(out, Vector3(0, 0, 0));
}

TEST(Vector3, LerpMinimizeMaximize)
{
    const Vector3 a(0, 10, -2), b(4, 0, 2);
    Vector3 out;
    EXPECT_EQ(*Vec3Lerp(&out, &a, &b, 0.25f), Vector3(1, 7.5f, -1));
    EXPECT_EQ(*Vec3Minimize(&out, &a, &b), Vector3(0, 0, -2));
    EXPECT_EQ(*Vec3Maximize(&out, &a, &b), Vector3(4, 10, 2));
    EXPECT_EQ(*Vec3Scale(&out, &a, -0.5f), Vector3(0, -5, 1));
}

TEST(Vector3, SubtractEvenlyStopsAtZero)
{
    struct Case
    {
        Vector3 start;
        float amount;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0.5f, 1, 2}, 3, {0, 0, 1}},
        {{3, 3, 3}, 3, {2, 2, 2}},
        {{1, 1, 1}, 0, {1, 1, 1}},
        {{0, 0, 0}, 30, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Vector3 v = c.start;
        v.SubtractEvenly(c.amount);
        ExpectVectorNear(v, c.expected);
    }
}

TEST(Vector2, OperatorsAndFunctions)
{
    const Vector2 a(3, 4), b(1, -2);
    EXPECT_EQ(a + b, Vector2(4, 2));
    EXPECT_EQ(a - b, Vector2(2, 6));
    EXPECT_EQ(a * 2.0f, Vector2(6, 8));
    EXPECT_EQ(Vec2Length(&a), 5.0f);
    EXPECT_EQ(Vec2Dot(&a, &b), -5.0f);
    Vector2 out;
    EXPECT_EQ(*Vec2Normalize(&out, &a), Vector2(0.6f, 0.8f));
    const Vector2 zero;
    EXPECT_EQ(*Vec2Normalize(&out, &zero), Vector2(0, 0));
}

TEST(Vector4, OperatorsAndFunctions)
{
    const Vector4 a(1, 2, 3, 4), b(Vector3(1, 1, 1), 2);
    EXPECT_EQ(a + b, Vector4(2, 3, 4, 6));
    EXPECT_EQ(a - b, Vector4(0, 1, 2, 2));
    EXPECT_EQ(a * 0.5f, Vector4(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(Vec4Dot(&a, &b), 14.0f);
    const Vector4 c(0, 0, 3, 4);
    Vector4 out;
    EXPECT_EQ(Vec4Length(&c), 5.0f);
    EXPECT_EQ(*Vec4Normalize(&out, &c), Vector4(0, 0, 0.6f, 0.8f));
}
