/*
 * Checks a transform made of a position, an orientation and a scale: the direction vectors it
 * gives, when it drops cached ones, and the world matrix it composes. Each test changes the parts
 * through their setters, reads the result back and compares it with a value worked out by hand or
 * built from plain matrix calls. Points are row vectors and +z is forward, so in a matrix product
 * the left factor acts first.
 */
#include "world/position3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;

// The tolerance absorbs rounding: the cosine of the float kPi / 2 is about -4e-8, not 0.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Treats p as a point with w = 1, so the translation in m counts too.
Vector3 Transform(const Matrix& m, const Vector3& p)
{
    Vector3 out;
    Vec3TransformCoord(&out, &p, &m);
    return out;
}
} // namespace

TEST(Position3D, DirectionsOfANewAndATurnedTransform)
{
    struct Case
    {
        const char* what;
        float yaw;
        Vector3 forward, backward, up, down, left, right;
    };
    // Positive yaw turns +z towards +x, so after a quarter turn right, which was +x, is -z.
    const Case cases[] = {
        {"new", 0.0f, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}},
        {"quarter turn", kPi / 2, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
        {"half turn", kPi, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Position3D position;
        // The first case skips the setter so that it tests the constructed state, not a yaw set to
        // zero.
        if (c.yaw != 0.0f)
        {
            position.mOrientationPart.SetYawPitchRoll(c.yaw, 0.0f, 0.0f);
        }
        Vector3 v;
        position.mOrientationPart.GetForward(&v);
        ExpectNear(v, c.forward, c.what);
        position.mOrientationPart.GetBackward(&v);
        ExpectNear(v, c.backward, c.what);
        position.mOrientationPart.GetUp(&v);
        ExpectNear(v, c.up, c.what);
        position.mOrientationPart.GetDown(&v);
        ExpectNear(v, c.down, c.what);
        position.mOrientationPart.GetLeft(&v);
        ExpectNear(v, c.left, c.what);
        position.mOrientationPart.GetRight(&v);
        ExpectNear(v, c.right, c.what);
    }

    Position3D fresh;
    EXPECT_TRUE(MatrixIsIdentity(fresh.ComputeWorldMatrix()));
}

TEST(Position3D, ChangingTheRotationDropsTheCachedDirections)
{
    Position3D position;
    Vector3 forward;
    // This read fills the cache; without it the flag would prove nothing after the turn.
    position.mOrientationPart.GetForward(&forward);
    EXPECT_EQ(position.mOrientationPart.mForwardValid, 1);

    position.mOrientationPart.SetYawPitchRoll(kPi / 2, 0.0f, 0.0f);
    EXPECT_EQ(position.mOrientationPart.mForwardValid, 0);
    EXPECT_EQ(position.mOrientationPart.mChanged, 1);
    position.mOrientationPart.GetForward(&forward);
    ExpectNear(forward, {1, 0, 0}, "after the turn");

    // Every way of changing the rotation drops the cache.
    Matrix identity;
    MatrixIdentity(&identity);
    const Vector3 axis(0, 1, 0);
    // Each GetForward below refills the cache, so the next change has a stale direction to drop.
    position.mOrientationPart.SetRotationMatrix(&identity);
    position.mOrientationPart.GetForward(&forward);
    ExpectNear(forward, {0, 0, 1}, "rotation matrix set");
    // Turns add to the current rotation: -90 degrees takes +z to -x, and the half turn after it
    // takes -x to +x.
    position.mOrientationPart.RotateAxis(&axis, -kPi / 2);
    position.mOrientationPart.GetForward(&forward);
    ExpectNear(forward, {-1, 0, 0}, "turned about the axis");
    position.mOrientationPart.RotateYawPitchRoll(kPi, 0.0f, 0.0f);
    position.mOrientationPart.GetForward(&forward);
    ExpectNear(forward, {1, 0, 0}, "turned by yaw");
}

TEST(Position3D, RotateAppliesTheNewTurnFirst)
{
    const float yaw = 0.7f;
    Matrix pitch;
    MatrixRotationX(&pitch, 0.4f);
    Matrix yawMatrix;
    MatrixRotationYawPitchRoll(&yawMatrix, yaw, 0.0f, 0.0f);

    Position3D position;
    position.mOrientationPart.SetYawPitchRoll(yaw, 0.0f, 0.0f);
    position.mOrientationPart.Rotate(&pitch);

    Matrix expected;
    MatrixMultiply(&expected, &pitch, &yawMatrix);
    Matrix otherOrder;
    MatrixMultiply(&otherOrder, &yawMatrix, &pitch);
    const Matrix& actual = position.mOrientationPart.GetRotationMatrix();
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-6f);
        }
    }
    // With these angles the two terms are about 0.05 and 0.09, so a swapped order could not pass
    // the comparison above.
    EXPECT_GT(std::fabs(expected._13 - otherOrder._13) + std::fabs(expected._32 - otherOrder._32), 0.01f)
        << "the case must tell the two orders apart";
}

TEST(Position3D, WorldMatrixScalesThenRotatesThenMoves)
{
    Position3D position;
    position.SetPosition(Vector3(10, 0, 0));
    position.mScalingPart.SetScale(2, 2, 2);
    Matrix world;
    position.GetWorldMatrix(&world);
    // Were the offset scaled too, the point would land at (1 + 10) * 2 = 22 instead of 12.
    ExpectNear(Transform(world, {1, 0, 0}), {12, 0, 0}, "the scale leaves the translation alone");

    position.mOrientationPart.SetYawPitchRoll(kPi / 2, 0.0f, 0.0f);
    position.GetWorldMatrix(&world);
    // (0, 0, 1) scaled to (0, 0, 2), turned to (2, 0, 0), moved to (12, 0, 0).
    ExpectNear(Transform(world, {0, 0, 1}), {12, 0, 0}, "scaled, turned, moved");
    EXPECT_EQ(position.GetPosition(), Vector3(10, 0, 0));

    float x, y, z;
    position.mScalingPart.GetScale(&x, &y, &z);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(z, 2.0f);
}

// Storing a matrix leaves the separate parts alone, so the next GetWorldMatrix composes from
// position (1, 2, 3) again and the scale of 5 is gone.
TEST(Position3D, AStoredWorldMatrixIsReplacedByTheNextComposition)
{
    Position3D position;
    position.MoveTo(1, 2, 3);
    Matrix stored;
    MatrixScaling(&stored, 5, 5, 5);
    position.SetWorldMatrix(&stored);
    EXPECT_EQ(position.mWorldMatrix, stored);

    Matrix world;
    position.GetWorldMatrix(&world);
    Matrix translation;
    MatrixTranslation(&translation, 1, 2, 3);
    EXPECT_EQ(world, translation);
}
