#include "mathTestHelpers.h"

#include <cmath>

namespace
{
Matrix Sample()
{
    return Matrix(2, 0, 1, 0, //
                  1, 3, 0, 0, //
                  0, 1, 4, 0, //
                  5, -2, 7, 1);
}
} // namespace

TEST(Matrix, LayoutAndOperators)
{
    const Matrix a = Sample();
    EXPECT_EQ(a._13, 1.0f);
    EXPECT_EQ(a.m[0][2], 1.0f);
    EXPECT_EQ(a(3, 1), -2.0f);
    EXPECT_EQ(a._42, -2.0f);
    EXPECT_EQ(static_cast<const float*>(a)[12], 5.0f);
    EXPECT_EQ(Matrix(), Matrix(static_cast<const float*>(Matrix())));

    Matrix identity;
    MatrixIdentity(&identity);
    EXPECT_TRUE(MatrixIsIdentity(&identity));
    EXPECT_FALSE(MatrixIsIdentity(&a));
    EXPECT_EQ(a * identity, a);
    EXPECT_EQ(identity * a, a);
    EXPECT_EQ((a + a) - a, a);
    EXPECT_EQ(a * 2.0f, a + a);
    EXPECT_EQ((a * 4.0f) / 2.0f, a + a);
    EXPECT_NE(a, identity);
}

TEST(Matrix, MultiplyAppliesTheLeftMatrixFirst)
{
    Matrix scale, translate;
    MatrixScaling(&scale, 2, 2, 2);
    MatrixTranslation(&translate, 1, 0, 0);
    Matrix scaleThenTranslate;
    MatrixMultiply(&scaleThenTranslate, &scale, &translate);
    ExpectVectorNear(TransformPoint(Vector3(1, 0, 0), scaleThenTranslate), Vector3(3, 0, 0));
    ExpectVectorNear(TransformPoint(Vector3(1, 0, 0), translate * scale), Vector3(4, 0, 0));

    // Hand-computed product of two full matrices.
    const Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const Matrix b = Sample();
    const Matrix expected(24, 1, 41, 4, 56, 9, 89, 8, 88, 17, 137, 12, 120, 25, 185, 16);
    Matrix product;
    EXPECT_EQ(*MatrixMultiply(&product, &a, &b), expected);

    // The result may overwrite either input.
    Matrix left = a, right = b;
    MatrixMultiply(&left, &left, &b);
    MatrixMultiply(&right, &a, &right);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(right, expected);
    Matrix compound = a;
    compound *= b;
    EXPECT_EQ(compound, expected);

    Matrix transposed;
    MatrixMultiplyTranspose(&transposed, &a, &b);
    EXPECT_EQ(transposed._12, expected._21);
    EXPECT_EQ(transposed._41, expected._14);
}

TEST(Matrix, TransposeSwapsRowsAndColumns)
{
    const Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Matrix t;
    EXPECT_EQ(*MatrixTranspose(&t, &a), Matrix(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    Matrix inPlace = a;
    MatrixTranspose(&inPlace, &inPlace);
    EXPECT_EQ(inPlace, t);
}

TEST(Matrix, TranslationAndScalingMovePointsNotDirections)
{
    Matrix m;
    MatrixTranslation(&m, 4, 5, 6);
    const Vector3 p(1, 2, 3);
    EXPECT_EQ(TransformPoint(p, m), Vector3(5, 7, 9));
    Vector3 direction;
    EXPECT_EQ(*Vec3TransformNormal(&direction, &p, &m), p);
    Vector4 homogeneous;
    Vec3Transform(&homogeneous, &p, &m);
    EXPECT_EQ(homogeneous, Vector4(5, 7, 9, 1));

    MatrixScaling(&m, 2, -1, 0.5f);
    EXPECT_EQ(TransformPoint(p, m), Vector3(2, -2, 1.5f));
    EXPECT_EQ(MatrixDeterminant(&m), -1.0f);

    const Vector2 flat(1, 2);
    Vector2 flatOut;
    EXPECT_EQ(*Vec2TransformNormal(&flatOut, &flat, &m), Vector2(2, -2));
    MatrixTranslation(&m, 1, 1, 1);
    EXPECT_EQ(*Vec2TransformCoord(&flatOut, &flat, &m), Vector2(2, 3));
    EXPECT_EQ(*Vec2TransformNormal(&flatOut, &flat, &m), flat);
}

TEST(Matrix, AxisRotationsTurnTheFrameClockwise)
{
    // Looking along each axis towards the origin the rotation is clockwise:
    // about x y goes to z, about y z goes to x, about z x goes to y.
    struct Case
    {
        Matrix* (*rotation)(Matrix*, float);
        Vector3 in;
        Vector3 expected;
    };
    const Case cases[] = {
        {MatrixRotationX, {0, 1, 0}, {0, 0, 1}},  {MatrixRotationX, {0, 0, 1}, {0, -1, 0}},
        {MatrixRotationX, {1, 0, 0}, {1, 0, 0}},  {MatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {MatrixRotationY, {1, 0, 0}, {0, 0, -1}}, {MatrixRotationY, {0, 1, 0}, {0, 1, 0}},
        {MatrixRotationZ, {1, 0, 0}, {0, 1, 0}},  {MatrixRotationZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Matrix m;
        c.rotation(&m, kPi / 2);
        ExpectVectorNear(TransformPoint(c.in, m), c.expected);
    }

    // The yaw the movement code relies on: x' = x cos a + z sin a, z' = -x sin a + z cos a.
    const float a = 0.4f;
    Matrix yaw;
    MatrixRotationY(&yaw, a);
    ExpectVectorNear(TransformPoint(Vector3(2, 7, 3), yaw),
                     Vector3(2 * std::cos(a) + 3 * std::sin(a), 7, -2 * std::sin(a) + 3 * std::cos(a)));
}

TEST(Matrix, YawPitchRollAppliesRollThenPitchThenYaw)
{
    struct Case
    {
        float yaw, pitch, roll;
        Vector3 in;
        Vector3 expected;
    };
    const float q = kPi / 2;
    const Case cases[] = {
        {q, 0, 0, {0, 0, 1}, {1, 0, 0}}, // yaw alone turns about y
        {0, q, 0, {0, 1, 0}, {0, 0, 1}}, // pitch alone turns about x
        {0, 0, q, {1, 0, 0}, {0, 1, 0}}, // roll alone turns about z
        {q, q, 0, {0, 1, 0}, {1, 0, 0}}, // pitch before yaw
        {0, q, q, {1, 0, 0}, {0, 0, 1}}, // roll before pitch
        {q, q, q, {1, 0, 0}, {1, 0, 0}}, // roll, pitch, yaw: x to y to z to x
        {0, 0, 0, {3, -2, 1}, {3, -2, 1}},
    };
    for (const Case& c : cases)
    {
        Matrix m;
        MatrixRotationYawPitchRoll(&m, c.yaw, c.pitch, c.roll);
        ExpectVectorNear(TransformPoint(c.in, m), c.expected);
    }

    // Any angles: the same as the product of the three axis rotations.
    Matrix roll, pitch, yaw, product, direct;
    MatrixRotationZ(&roll, 0.7f);
    MatrixRotationX(&pitch, -0.5f);
    MatrixRotationY(&yaw, 2.3f);
    product = roll * pitch * yaw;
    MatrixRotationYawPitchRoll(&direct, 2.3f, -0.5f, 0.7f);
    ExpectMatrixNear(direct, product);
}

TEST(Matrix, RotationAxisAndQuaternionMatchTheAxisRotations)
{
    const float a = 1.1f;
    Matrix expected, m;
    MatrixRotationY(&expected, a);
    const Vector3 longUp(0, 2, 0);
    ExpectMatrixNear(*MatrixRotationAxis(&m, &longUp, a), expected);
    const Quaternion aboutY(0, std::sin(a / 2), 0, std::cos(a / 2));
    ExpectMatrixNear(*MatrixRotationQuaternion(&m, &aboutY), expected);

    MatrixRotationX(&expected, -a);
    const Vector3 negativeX(-1, 0, 0);
    ExpectMatrixNear(*MatrixRotationAxis(&m, &negativeX, a), expected);

    // A third of a turn about the diagonal cycles the axes x to y to z.
    const Vector3 diagonal(1, 1, 1);
    MatrixRotationAxis(&m, &diagonal, 2 * kPi / 3);
    ExpectVectorNear(TransformPoint(Vector3(1, 0, 0), m), Vector3(0, 1, 0));
    ExpectVectorNear(TransformPoint(Vector3(0, 1, 0), m), Vector3(0, 0, 1));
}

TEST(Matrix, InverseUndoesTheTransform)
{
    Matrix inverse;
    float determinant = 0;
    Matrix m;
    MatrixTranslation(&m, 1, 2, 3);
    ASSERT_EQ(MatrixInverse(&inverse, &determinant, &m), &inverse);
    EXPECT_EQ(determinant, 1.0f);
    ExpectMatrixNear(inverse, *MatrixTranslation(&m, -1, -2, -3));

    MatrixScaling(&m, 2, 4, 8);
    MatrixInverse(&inverse, &determinant, &m);
    EXPECT_EQ(determinant, 64.0f);
    ExpectMatrixNear(inverse, *MatrixScaling(&m, 0.5f, 0.25f, 0.125f));

    // A general affine matrix and a full one: M x inverse is the identity.
    Matrix rotation, scale, translation, identity;
    MatrixRotationYawPitchRoll(&rotation, 0.3f, 1.2f, -0.4f);
    MatrixScaling(&scale, 0.01f, 3, 2);
    MatrixTranslation(&translation, 100, -50, 7);
    MatrixIdentity(&identity);
    const Matrix samples[] = {scale * rotation * translation, Sample(),
                              Matrix(1, 2, 0, 1, 0, 1, 3, 2, 4, 0, 1, 0, 1, 1, 1, 2)};
    for (const Matrix& sample : samples)
    {
        ASSERT_NE(MatrixInverse(&inverse, nullptr, &sample), nullptr);
        ExpectMatrixNear(sample * inverse, identity, 1e-4f);
        ExpectMatrixNear(inverse * sample, identity, 1e-4f);
    }
    EXPECT_NEAR(MatrixDeterminant(&samples[1]), 25.0f, kTolerance);

    Matrix aliased = samples[1];
    MatrixInverse(&aliased, nullptr, &aliased);
    ExpectMatrixNear(aliased * samples[1], identity, 1e-4f);
}

TEST(Matrix, InverseOfASingularMatrixFailsAndLeavesTheOutputAlone)
{
    const Matrix singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5);
    Matrix out = Sample();
    float determinant = 99;
    EXPECT_EQ(MatrixInverse(&out, &determinant, &singular), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(out, Sample());
    const Matrix zero;
    EXPECT_EQ(MatrixInverse(&out, nullptr, &zero), nullptr);
}

TEST(Matrix, LookAtBuildsALeftHandedView)
{
    const Vector3 up(0, 1, 0), origin(0, 0, 0);
    struct Case
    {
        Vector3 eye, at, point, expected;
    };
    const Case cases[] = {
        // From in front: the view is a move of 5 along z.
        {{0, 0, -5}, origin, {0, 0, 0}, {0, 0, 5}},
        {{0, 0, -5}, origin, {1, 2, 0}, {1, 2, 5}},
        // From +x looking back: +z is on the viewer's right.
        {{5, 0, 0}, origin, {0, 0, 1}, {1, 0, 5}},
        {{5, 0, 0}, origin, {0, 3, 0}, {0, 3, 5}},
        {{1, 1, 1}, {1, 1, 2}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Matrix view;
        MatrixLookAtLH(&view, &c.eye, &c.at, &up);
        ExpectVectorNear(TransformPoint(c.point, view), c.expected);
    }

    // The right-handed form looks down -z.
    Matrix view;
    const Vector3 eye(0, 0, 5);
    MatrixLookAtRH(&view, &eye, &origin, &up);
    ExpectVectorNear(TransformPoint(Vector3(1, 0, 0), view), Vector3(1, 0, -5));
}

TEST(Matrix, ProjectionsMapTheViewVolumeToClipSpace)
{
    Matrix m;
    MatrixPerspectiveFovLH(&m, kPi / 2, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(m._11, 0.5f, kTolerance);
    EXPECT_NEAR(m._22, 1.0f, kTolerance);
    EXPECT_NEAR(m._33, 1.01f, kTolerance);
    EXPECT_NEAR(m._43, -1.01f, kTolerance);
    EXPECT_EQ(m._34, 1.0f);
    EXPECT_EQ(m._44, 0.0f);
    ExpectVectorNear(TransformPoint(Vector3(0, 0, 1), m), Vector3(0, 0, 0));
    ExpectVectorNear(TransformPoint(Vector3(0, 0, 101), m), Vector3(0, 0, 1));
    ExpectVectorNear(TransformPoint(Vector3(2, 1, 2), m), Vector3(0.5f, 0.5f, 0.5f * 1.01f));

    MatrixPerspectiveLH(&m, 4.0f, 2.0f, 1.0f, 11.0f);
    ExpectVectorNear(TransformPoint(Vector3(2, 1, 1), m), Vector3(1, 1, 0));
    ExpectVectorNear(TransformPoint(Vector3(0, 0, 11), m), Vector3(0, 0, 1));

    MatrixOrthoLH(&m, 4, 2, 1, 3);
    ExpectVectorNear(TransformPoint(Vector3(2, 1, 1), m), Vector3(1, 1, 0));
    ExpectVectorNear(TransformPoint(Vector3(-2, -1, 3), m), Vector3(-1, -1, 1));

    MatrixOrthoOffCenterLH(&m, 0, 10, 0, 5, 0, 1);
    ExpectVectorNear(TransformPoint(Vector3(0, 0, 0), m), Vector3(-1, -1, 0));
    ExpectVectorNear(TransformPoint(Vector3(10, 5, 1), m), Vector3(1, 1, 1));
    ExpectVectorNear(TransformPoint(Vector3(5, 2.5f, 0.5f), m), Vector3(0, 0, 0.5f));
}
