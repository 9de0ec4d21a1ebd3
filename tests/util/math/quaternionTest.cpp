#include "mathTestHelpers.h"

#include <cmath>

namespace
{
// q and -q are the same rotation; compare them as rotations.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected)
{
    if (QuaternionDot(&actual, &expected) < 0)
        ExpectQuaternionNear(-actual, expected);
    else
        ExpectQuaternionNear(actual, expected);
}

Quaternion Yaw(float angle)
{
    return Quaternion(0, std::sin(angle / 2), 0, std::cos(angle / 2));
}

Quaternion Pitch(float angle)
{
    return Quaternion(std::sin(angle / 2), 0, 0, std::cos(angle / 2));
}
} // namespace

TEST(Quaternion, OperatorsAndBasics)
{
    const Quaternion a(1, 2, 3, 4), b(0.5f, 0, -1, 2);
    EXPECT_EQ(a + b, Quaternion(1.5f, 2, 2, 6));
    EXPECT_EQ(a - b, Quaternion(0.5f, 2, 4, 2));
    EXPECT_EQ(a * 2.0f, Quaternion(2, 4, 6, 8));
    EXPECT_EQ(a / 2.0f, Quaternion(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(QuaternionDot(&a, &b), 5.5f);

    Quaternion out;
    EXPECT_EQ(*QuaternionConjugate(&out, &a), Quaternion(-1, -2, -3, 4));
    EXPECT_TRUE(QuaternionIsIdentity(QuaternionIdentity(&out)));
    const Quaternion scaled(0, 0, 0, 2);
    EXPECT_EQ(*QuaternionNormalize(&out, &scaled), Quaternion(0, 0, 0, 1));
    const Quaternion zero;
    EXPECT_EQ(*QuaternionNormalize(&out, &zero), Quaternion(0, 0, 0, 0));
    EXPECT_EQ(*QuaternionInverse(&out, &zero), Quaternion(0, 0, 0, 0));

    const Quaternion q = Yaw(0.8f);
    Quaternion inverse, product;
    QuaternionInverse(&inverse, &q);
    ExpectQuaternionNear(*QuaternionMultiply(&product, &q, &inverse), Quaternion(0, 0, 0, 1));
}

TEST(Quaternion, MultiplyIsTheFirstRotationFollowedByTheSecond)
{
    const Quaternion yaw = Yaw(kPi / 2), pitch = Pitch(kPi / 2);
    struct Case
    {
        Quaternion first, second, expected;
    };
    const Case cases[] = {
        {yaw, pitch, {0.5f, 0.5f, 0.5f, 0.5f}},
        {pitch, yaw, {0.5f, 0.5f, -0.5f, 0.5f}},
        {yaw, Quaternion(0, 0, 0, 1), yaw},
        {yaw, yaw, Yaw(kPi)},
    };
    for (const Case& c : cases)
    {
        Quaternion out;
        ExpectQuaternionNear(*QuaternionMultiply(&out, &c.first, &c.second), c.expected);
        ExpectQuaternionNear(c.first * c.second, c.expected);
    }

    // Yaw first takes x to -z, then pitch takes -z to y.
    Quaternion combined;
    QuaternionMultiply(&combined, &yaw, &pitch);
    Matrix m, yawMatrix, pitchMatrix;
    MatrixRotationQuaternion(&m, &combined);
    ExpectVectorNear(TransformPoint(Vector3(1, 0, 0), m), Vector3(0, 1, 0));
    MatrixRotationQuaternion(&yawMatrix, &yaw);
    MatrixRotationQuaternion(&pitchMatrix, &pitch);
    ExpectMatrixNear(m, yawMatrix * pitchMatrix);

    // The result may overwrite an input.
    Quaternion aliased = yaw;
    aliased *= pitch;
    ExpectQuaternionNear(aliased, cases[0].expected);
    aliased = pitch;
    QuaternionMultiply(&aliased, &yaw, &aliased);
    ExpectQuaternionNear(aliased, cases[0].expected);
}

TEST(Quaternion, RotationsMatchTheMatrixForms)
{
    Quaternion q;
    const Vector3 up(0, 3, 0);
    ExpectQuaternionNear(*QuaternionRotationAxis(&q, &up, kPi / 2), Quaternion(0, kHalfRoot2, 0, kHalfRoot2));
    const Vector3 zero;
    EXPECT_TRUE(QuaternionIsIdentity(QuaternionRotationAxis(&q, &zero, 1.0f)));

    ExpectQuaternionNear(*QuaternionRotationYawPitchRoll(&q, kPi / 2, 0, 0), Quaternion(0, kHalfRoot2, 0, kHalfRoot2));
    ExpectQuaternionNear(*QuaternionRotationYawPitchRoll(&q, 0, kPi / 2, 0), Quaternion(kHalfRoot2, 0, 0, kHalfRoot2));
    ExpectQuaternionNear(*QuaternionRotationYawPitchRoll(&q, 0, 0, kPi / 2), Quaternion(0, 0, kHalfRoot2, kHalfRoot2));

    // Any angles: the same rotation as the matrix of the same yaw, pitch and roll.
    const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {kPi / 2, kPi / 2, kPi / 2}, {-2.5f, 0.2f, -0.7f}};
    for (const auto& a : angles)
    {
        Matrix fromQuaternion, direct;
        QuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]);
        EXPECT_NEAR(QuaternionLength(&q), 1.0f, kTolerance);
        MatrixRotationQuaternion(&fromQuaternion, &q);
        MatrixRotationYawPitchRoll(&direct, a[0], a[1], a[2]);
        ExpectMatrixNear(fromQuaternion, direct);
    }
}

TEST(Quaternion, FromMatrixRecoversTheRotation)
{
    // Rotations that exercise each way of extracting the quaternion: a small
    // turn, and half turns about x, y and z where the trace is -1.
    struct Case
    {
        Vector3 axis;
        float angle;
    };
    const Case cases[] = {
        {{0, 1, 0}, 0.5f}, {{1, 0, 0}, kPi},      {{0, 1, 0}, kPi},
        {{0, 0, 1}, kPi},  {{1, -2, 0.5f}, 2.9f}, {{0, 0, 1}, 0.0f},
    };
    for (const Case& c : cases)
    {
        Quaternion expected, actual;
        QuaternionRotationAxis(&expected, &c.axis, c.angle);
        Matrix m;
        MatrixRotationQuaternion(&m, &expected);
        ExpectSameRotation(*QuaternionRotationMatrix(&actual, &m), expected);
    }

    // A camera's rotation part carries a translation that must not matter.
    Matrix m;
    MatrixRotationYawPitchRoll(&m, 1.0f, 0.2f, 0.0f);
    m._41 = 50;
    m._42 = -3;
    Quaternion expected, actual;
    QuaternionRotationYawPitchRoll(&expected, 1.0f, 0.2f, 0.0f);
    ExpectSameRotation(*QuaternionRotationMatrix(&actual, &m), expected);
}

TEST(Quaternion, SlerpFollowsTheShorterArc)
{
    const Quaternion identity(0, 0, 0, 1), quarter = Yaw(kPi / 2);
    Quaternion out;
    ExpectQuaternionNear(*QuaternionSlerp(&out, &identity, &quarter, 0.0f), identity);
    ExpectQuaternionNear(*QuaternionSlerp(&out, &identity, &quarter, 1.0f), quarter);
    ExpectQuaternionNear(*QuaternionSlerp(&out, &identity, &quarter, 0.5f), Yaw(kPi / 4));
    ExpectQuaternionNear(*QuaternionSlerp(&out, &identity, &quarter, 0.25f), Yaw(kPi / 8));

    // -quarter is the same rotation: the path must not go the long way round.
    const Quaternion negated = -quarter;
    ExpectSameRotation(*QuaternionSlerp(&out, &identity, &negated, 0.5f), Yaw(kPi / 4));

    // Equal inputs whose dot product rounds above 1 must not give NaNs.
    const Quaternion slightlyLong = Quaternion(0.5f, 0.5f, 0.5f, 0.5f) * 1.0000001f;
    QuaternionSlerp(&out, &slightlyLong, &slightlyLong, 0.3f);
    ExpectQuaternionNear(out, slightlyLong);

    Vector3 axis;
    float angle = 0;
    QuaternionToAxisAngle(&quarter, &axis, &angle);
    EXPECT_NEAR(angle, kPi / 2, kTolerance);
    ExpectVectorNear(axis, Vector3(0, kHalfRoot2, 0));
}
