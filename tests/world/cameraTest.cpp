#include "world/camera.h"

#include "support/testPaths.h"
#include "util/math/matrix.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// A camera as the game's file would make it, in radians and units.
Camera Configured()
{
    XMLDocument document;
    EXPECT_TRUE(document.ParseText("<camera pitch=\"30\" minPitch=\"10\" maxPitch=\"80\" rotation=\"90\" "
                                   "distance=\"10\" minDistance=\"5\" maxDistance=\"30\" mouseZoomSpeed=\"2\" />"));
    Camera camera;
    camera.FromXML(*document.GetChildren("camera")->Get(0));
    return camera;
}
} // namespace

TEST(Camera, TheFileGivesDegreesAsRadiansAndMissingAttributesAsZero)
{
    const Camera camera = Configured();
    EXPECT_NEAR(camera.mPitch, 0.5235988f, 1e-5f);
    EXPECT_NEAR(camera.mMaxPitch, 1.3962634f, 1e-5f);
    EXPECT_NEAR(camera.mRotation, 1.5707964f, 1e-5f);
    EXPECT_FLOAT_EQ(camera.mDesiredDistance, 10.0f);
    EXPECT_FLOAT_EQ(camera.mMouseZoomSpeed, 2.0f);
    EXPECT_FLOAT_EQ(camera.mKeyboardRotationSpeed, 0.0f);
}

// Pitch, rotation and distance limits.
TEST(Camera, LimitsOfPitchRotationAndDistance)
{
    struct Case
    {
        const char* mWhat;
        float mStart;
        float mDelta;
        float mExpected;
    };
    const float pi = 3.14159265f;
    const Case pitches[] = {
        {"inside", 30.0f * pi / 180.0f, 0.1f, 30.0f * pi / 180.0f + 0.1f},
        {"below the minimum", 0.2f, -1.0f, 10.0f * pi / 180.0f},
        {"above the maximum", 1.3f, 1.0f, 80.0f * pi / 180.0f},
    };
    for (const Case& c : pitches)
    {
        Camera camera = Configured();
        camera.mPitch = c.mStart;
        camera.AddPitch(c.mDelta);
        EXPECT_NEAR(camera.mPitch, c.mExpected, 1e-5f) << c.mWhat;
    }
    const Case rotations[] = {
        {"past a whole turn", 6.0f, 0.5f, 0.2168145f},
        {"below zero", 0.1f, -0.3f, 6.2831855f - 0.2f},
        {"exactly a whole turn stays", 6.0f, 0.2831855f, 6.2831855f},
    };
    for (const Case& c : rotations)
    {
        Camera camera = Configured();
        camera.mRotation = c.mStart;
        camera.AddRotation(c.mDelta);
        EXPECT_NEAR(camera.mRotation, c.mExpected, 1e-5f) << c.mWhat;
    }
    const Case zooms[] = {
        {"closer", 10.0f, 2.0f, 8.0f},
        {"not closer than the minimum", 6.0f, 4.0f, 5.0f},
        {"not farther than the maximum", 29.0f, -4.0f, 30.0f},
    };
    for (const Case& c : zooms)
    {
        Camera camera = Configured();
        camera.mDesiredDistance = c.mStart;
        camera.Zoom(c.mDelta);
        EXPECT_FLOAT_EQ(camera.mDesiredDistance, c.mExpected) << c.mWhat;
    }
}

// A networked game's camera closes on its desired distance at 20 units a
// second; elsewhere it jumps there.
TEST(Camera, ZoomIsSmoothOnlyWhenAsked)
{
    Camera camera = Configured();
    camera.mDistance = 10.0f;
    camera.mDesiredDistance = 12.0f;
    camera.Update(0.05f, nullptr, true);
    EXPECT_FLOAT_EQ(camera.mDistance, 11.0f);
    camera.Update(0.05f, nullptr, true);
    EXPECT_FLOAT_EQ(camera.mDistance, 12.0f);
    camera.Update(0.05f, nullptr, true);
    EXPECT_FLOAT_EQ(camera.mDistance, 12.0f) << "no overshoot";

    camera.mDesiredDistance = 25.0f;
    camera.Update(0.05f, nullptr, false);
    EXPECT_FLOAT_EQ(camera.mDistance, 25.0f);
}

// The eye stands back from the target along the view, above the target
// for a positive pitch, and looks at it.
TEST(Camera, TheEyeLooksAtTheTargetFromTheDistance)
{
    Camera camera = Configured();
    camera.SetTarget(Vector3(5.0f, 2.0f, -3.0f));
    camera.Update(0.0f, nullptr, false);
    const Vector3 eye = camera.GetPosition();
    const Vector3 away = eye - camera.GetTarget();
    EXPECT_NEAR(std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z), 10.0f, 1e-4f);
    EXPECT_NEAR(away.y, 10.0f * std::sin(camera.mPitch), 1e-4f);
    // The flat directions are unit length and at right angles.
    const Vector3 forward = camera.GetFlatForward();
    const Vector3 right = camera.GetFlatRight();
    EXPECT_NEAR(forward.x * forward.x + forward.z * forward.z, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.x * right.x + forward.z * right.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(forward.y, 0.0f);
    // The view takes the target onto the axis of sight.
    const Matrix view = camera.GetViewMatrix();
    const Vector3 t = camera.GetTarget();
    const float vx = t.x * view.m[0][0] + t.y * view.m[1][0] + t.z * view.m[2][0] + view.m[3][0];
    const float vy = t.x * view.m[0][1] + t.y * view.m[1][1] + t.z * view.m[2][1] + view.m[3][1];
    const float vz = t.x * view.m[0][2] + t.y * view.m[1][2] + t.z * view.m[2][2] + view.m[3][2];
    EXPECT_NEAR(vx, 0.0f, 1e-3f);
    EXPECT_NEAR(vy, 0.0f, 1e-3f);
    EXPECT_NEAR(vz, 10.0f, 1e-3f);
}

// Under the ground the eye is lifted a unit above what lies between it and
// the target; a camera too close to sample anything is only kept above the
// water of a level that has water.
TEST(Camera, TheEyeStaysAboveGroundAndWater)
{
    World world(World::kClient);
    Camera camera = Configured();
    camera.mMinPitch = -1.5f;
    camera.mPitch = -0.5f;
    camera.SetTarget(Vector3(0.0f, 0.0f, 0.0f));
    world.mSkyDome.mNoWater = true;
    camera.Update(0.0f, &world, false);
    EXPECT_FLOAT_EQ(camera.GetPosition().y, 1.0f) << "a world without terrain has its ground at 0";

    camera.mDistance = camera.mDesiredDistance = camera.mMinDistance = 0.4f;
    camera.Update(0.0f, &world, false);
    EXPECT_LT(camera.GetPosition().y, 0.0f) << "nothing sampled, no water";
    world.mSkyDome.mNoWater = false;
    camera.Update(0.0f, &world, false);
    EXPECT_FLOAT_EQ(camera.GetPosition().y, 0.25f);
}

TEST(Camera, AFileWithoutACameraMakesNone)
{
    EXPECT_EQ(LoadCamera("no/such/camera.xml", Vector3(0, 0, 0)), nullptr);
}

TEST(PlaybackCamera, FollowsTheKeysAroundTheTimeShown)
{
    PlaybackCamera camera;
    const Quaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
    Quaternion quarter;
    QuaternionRotationYawPitchRoll(&quarter, 1.5707964f, 0.0f, 0.0f);
    camera.AddKey(1.0f, Vector3(0.0f, 10.0f, 0.0f), identity);
    camera.AddKey(2.0f, Vector3(10.0f, 10.0f, 0.0f), quarter);

    camera.UpdateAt(1.25f);
    EXPECT_NEAR(camera.GetPosition().x, 2.5f, 1e-4f);
    Vector3 forward;
    camera.mOrientationPart.GetForward(&forward);
    // A quarter of the way from looking along z to looking along x.
    EXPECT_NEAR(std::atan2(forward.x, forward.z), 1.5707964f * 0.25f, 1e-3f);

    // Past the newest key the camera stays put.
    camera.UpdateAt(5.0f);
    EXPECT_NEAR(camera.GetPosition().x, 2.5f, 1e-4f);

    // Four keys are kept: the fifth pushes the first out.
    for (int i = 3; i <= 5; ++i)
        camera.AddKey(float(i), Vector3(float(i) * 10.0f, 0.0f, 0.0f), identity);
    EXPECT_FLOAT_EQ(camera.mKeys[0].time, 2.0f);
    // A key that is not a number is the recording's fault and is ignored.
    camera.AddKey(std::nanf(""), Vector3(0.0f, 0.0f, 0.0f), identity);
    camera.AddKey(6.0f, Vector3(0.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(camera.mKeys[3].time, 6.0f);
    camera.UpdateAt(5.5f);
    EXPECT_TRUE(std::isfinite(camera.GetPosition().x));
    camera.mOrientationPart.GetForward(&forward);
    EXPECT_TRUE(std::isfinite(forward.x));
}

TEST(PlaybackCamera, IsTheClientCameraButNotTheGameCamera)
{
    PlaybackCamera playback;
    Camera game;
    Camera* previous = gCamera;
    gCamera = &playback;
    EXPECT_EQ(GetGameCamera(), nullptr);
    gCamera = &game;
    EXPECT_EQ(GetGameCamera(), &game);
    gCamera = previous;
}

namespace
{
// A shipped camera file as the game reads it.
Camera Shipped(const char* name)
{
    std::ifstream file(std::string(MIRELUNE_TEST_GAME_DIR) + "/" + name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    XMLDocument document;
    EXPECT_TRUE(document.ParseText(text.c_str())) << name;
    Camera camera;
    XMLNodeList* cameras = document.GetChildren("camera");
    if (cameras != nullptr && cameras->Length() > 0)
        camera.FromXML(*cameras->Get(0));
    return camera;
}

// Where a world point lands in the renderer's cull frustum (a quarter-pi
// view, 4:3, far plane at the cull distance): x and y in [-1, 1] on the
// screen, and the view depth.
struct Seen
{
    float x, y, depth;
    bool Drawn() const { return std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f && depth > 1.0f && depth < 128.0f; }
};

Seen Project(Camera camera, const Vector3& point)
{
    const Matrix view = camera.GetViewMatrix();
    Matrix projection, both;
    MatrixPerspectiveFovLH(&projection, 3.14159265f / 4.0f, 4.0f / 3.0f, 1.0f, 128.0f);
    MatrixMultiply(&both, &view, &projection);
    Vector3 onScreen;
    Vec3TransformCoord(&onScreen, &point, &both);
    Vector3 inView;
    Vec3TransformCoord(&inView, &point, &view);
    return {onScreen.x, onScreen.y, inView.z};
}
} // namespace

// The shipped cameras show what their users need. The editor zoomed out as
// far as it goes, at any pitch, still draws the ground round its target (the
// scene ends at the cull distance); the game camera as it starts shows the
// fight some forty units ahead of the creature and a little behind it, and
// zoomed out keeps the creature drawn.
TEST(Camera, TheShippedCamerasSeeTheGroundTheirUsersNeed)
{
    const Vector3 target(64.0f, 0.0f, -64.0f);
    {
        SCOPED_TRACE("editor");
        Camera camera = Shipped("system/cameraEdit.xml");
        camera.Zoom(-1e6f);
        for (float pitch : {camera.mMinPitch, 0.5f * (camera.mMinPitch + camera.mMaxPitch), camera.mMaxPitch})
        {
            camera.mPitch = pitch;
            camera.SetTarget(target);
            camera.Update(0.0f, nullptr, false);
            const Vector3 forward = camera.GetFlatForward(), right = camera.GetFlatRight();
            for (const Vector3& around : {target, target + forward * 16.0f, target - forward * 16.0f,
                                          target + right * 16.0f, target - right * 16.0f})
                EXPECT_LT(Project(camera, around).depth, 128.0f) << "pitch " << pitch;
        }
    }
    {
        SCOPED_TRACE("game");
        Camera camera = Shipped("system/cameraGame.xml");
        camera.SetTarget(target);
        camera.Update(0.0f, nullptr, false);
        const Vector3 forward = camera.GetFlatForward(), right = camera.GetFlatRight();
        EXPECT_TRUE(Project(camera, target + forward * 40.0f).Drawn()) << "the ground forty units ahead";
        EXPECT_TRUE(Project(camera, target + forward * 20.0f + right * 12.0f).Drawn()) << "a flank";
        EXPECT_TRUE(Project(camera, target - forward * 4.0f).Drawn()) << "just behind the creature";
        camera.Zoom(-1e6f);
        camera.mPitch = camera.mMinPitch;
        camera.Update(0.0f, nullptr, false);
        EXPECT_TRUE(Project(camera, target).Drawn()) << "zoomed out";
    }
}
