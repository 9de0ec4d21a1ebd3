#include "client/cameraInput.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/gameInput.h"
#include "creatures/creature.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "util/xmlDocument.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kKeyQ = 16;
constexpr int kKeyE = 18;
constexpr int kRightButton = 1;

// The game camera's input from a mouse and a keyboard fed as the window's
// events would feed them.
class CameraInput : public testing::Test
{
protected:
    void SetUp() override
    {
        XMLDocument document;
        ASSERT_TRUE(document.ParseText("<camera pitch=\"30\" minPitch=\"10\" maxPitch=\"80\" rotation=\"90\" "
                                       "distance=\"18\" minDistance=\"6\" maxDistance=\"34\" mouseZoomSpeed=\"2\" "
                                       "mousePitchSpeed=\"0.005\" mouseRotationSpeed=\"0.008\" "
                                       "keyboardRotationSpeed=\"2\" />"));
        mCamera.FromXML(*document.GetChildren("camera")->Get(0));
        gGlobalState.gameCameraActive = 1;
        gCameraTurnedByPlayer = false;
        gChatInputLine = ChatInputLine();
        mSavedInvert = gSettings.mInvertKeyboardRotation;
    }
    void TearDown() override
    {
        gGlobalState.gameCameraActive = 0;
        gCameraTurnedByPlayer = false;
        gChatInputLine = ChatInputLine();
        gSettings.mInvertKeyboardRotation = mSavedInvert;
    }
    void Input(float dt = 0.1f)
    {
        mMouse.Update();
        mKeyboard.Update();
        UpdateCameraInput(&mCamera, &mMouse, &mKeyboard, dt);
    }

    Camera mCamera;
    Mouse mMouse;
    Keyboard mKeyboard;
    bool mSavedInvert = false;
};
} // namespace

// The wheel zooms by one step a frame, however far it turned.
TEST_F(CameraInput, TheWheelZoomsOneStepAFrame)
{
    mMouse.OnWheel(3);
    Input();
    EXPECT_FLOAT_EQ(mCamera.mDesiredDistance, 16.0f);
    mMouse.OnWheel(-1);
    Input();
    EXPECT_FLOAT_EQ(mCamera.mDesiredDistance, 18.0f);
    Input();
    EXPECT_FLOAT_EQ(mCamera.mDesiredDistance, 18.0f) << "a still wheel does not zoom";
    EXPECT_FALSE(gCameraTurnedByPlayer) << "zooming is not turning";
}

// Moving the mouse turns and tilts the camera only while the rotate button
// is held, and then counts as the player's turn.
TEST_F(CameraInput, TheMouseTurnsTheCameraWhileTheRotateButtonIsHeld)
{
    const float rotation = mCamera.mRotation;
    const float pitch = mCamera.mPitch;
    mMouse.OnMotion(100, 100, 20, 10);
    Input();
    EXPECT_FLOAT_EQ(mCamera.mRotation, rotation);
    EXPECT_FALSE(gCameraTurnedByPlayer);

    mMouse.OnButton(kRightButton, true);
    mMouse.OnMotion(120, 110, 20, 10);
    Input();
    EXPECT_NEAR(mCamera.mRotation, rotation + 20.0f * 0.008f, 1e-5f);
    EXPECT_NEAR(mCamera.mPitch, pitch + 10.0f * 0.005f, 1e-5f);
    EXPECT_TRUE(gCameraTurnedByPlayer);
}

// The rotate keys ramp up; in the editor Q joins both groups when the
// rotation is inverted, so holding it turns nothing; an open chat line takes
// the keys.
TEST_F(CameraInput, TheRotateKeysRampUpAndWaitForTheChatLine)
{
    const float start = mCamera.mRotation;
    mKeyboard.OnKeyEvent(kKeyQ, true, false);
    Input(0.1f);
    EXPECT_NEAR(mCamera.mRotation, start + 0.2f * 2.0f * 0.1f, 1e-5f);
    Input(0.1f);
    EXPECT_NEAR(mCamera.mRotation, start + 0.2f * 0.2f + 0.4f * 0.2f, 1e-5f) << "the ramp grows";
    EXPECT_TRUE(gCameraTurnedByPlayer);

    // A frame without the key lets both ramps start together.
    mKeyboard.OnKeyEvent(kKeyQ, false, false);
    Input(0.1f);
    mKeyboard.OnKeyEvent(kKeyQ, true, false);
    gGlobalState.gameCameraActive = 0;
    gSettings.mInvertKeyboardRotation = true;
    const float editing = mCamera.mRotation;
    Input(0.1f);
    EXPECT_NEAR(mCamera.mRotation, editing, 1e-5f);

    gGlobalState.gameCameraActive = 1;
    gSettings.mInvertKeyboardRotation = false;
    gChatInputLine.mOpen = true;
    const float chatting = mCamera.mRotation;
    mKeyboard.OnKeyEvent(kKeyE, true, false);
    Input(0.1f);
    EXPECT_FLOAT_EQ(mCamera.mRotation, chatting);
}

// Behind the character: the camera swings a part of the way towards the
// creature's facing each frame, the setting's speed of it; while the
// keyboard's walk comes to its stop it swings faster, at its own speed.
TEST_F(CameraInput, TheCameraSwingsBehindTheCreatureFasterWhileItsWalkStops)
{
    World world(World::kClient);
    Creature* creature = new Creature(&world);
    world.AddObject(creature);
    creature->Release();
    creature->SetPosition(Vector3(10.0f, 0.0f, -10.0f));
    creature->mRotation = 0.0f;
    Creature* previous = gGlobalState.playerCharacter;
    gGlobalState.playerCharacter = creature;
    const float speed = gSettings.mCameraRotateWithCharacterSpeed;
    gSettings.mCameraRotateWithCharacterSpeed = 2.0f;
    gClient.mDestination = Vector3(0, 0, 0);
    gClient.mTravelDirection = Vector3(0, 0, 0);
    const struct
    {
        float stopTimer;
        float share; // of the turn made in a tenth of a second
    } cases[] = {{-1.0f, 0.2f}, {0.3f, 0.72f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stopTimer);
        gGameInput.mStopTimer = c.stopTimer;
        mCamera.mRotation = 1.0f;
        mCamera.Update(0.0f, nullptr, false);
        const float behind = Creature::GetYawFromDirection(creature->GetDirection());
        const float before = Creature::GetYawFromDirection(mCamera.GetFlatForward());
        TurnCameraBehindCharacter(&mCamera, 0.1f);
        mCamera.Update(0.0f, nullptr, false);
        const float after = Creature::GetYawFromDirection(mCamera.GetFlatForward());
        EXPECT_NEAR((before - after) / (before - behind), c.share, 1e-3f);
    }
    gGameInput.mStopTimer = -1.0f;
    gSettings.mCameraRotateWithCharacterSpeed = speed;
    gGlobalState.playerCharacter = previous;
}
