/*
 * Steers the game camera in two ways: by the player's mouse and keys, and by itself to swing round
 * behind the player's creature. UpdateCameraInput applies turning, pitch, panning and zoom
 * directly, and sets gCameraTurnedByPlayer for mouse look and the rotate keys.
 * TurnCameraBehindCharacter picks a heading and a weight from the destination, target and order,
 * then turns a share of the way there. Between frames the key ramps live in this file, and the
 * travel direction in gClient.
 */
#include "client/cameraInput.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/gameInput.h"
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "world/camera.h"
#include "world/globalState.h"

#include <cmath>

namespace
{
constexpr int kKeyLeftControl = 29;
constexpr int kKeyQ = 16;
constexpr int kKeyE = 18;
constexpr int kMiddleButton = 2;
// The width of the strips at the screen's sides that turn the camera.
constexpr float kEdgeWidth = 30.0f;
constexpr float kPi = 3.14159265f;

// How far each rotate direction has ramped up, kept between frames.
float gRampUp = 0.0f;
float gRampDown = 0.0f;

float Saturate(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Key 0 counts as not held, so a binding of 0 does nothing, and a missing keyboard holds no key.
bool Down(Keyboard* keyboard, unsigned key)
{
    return keyboard != nullptr && key != 0 && keyboard->IsKeyDown(int(key));
}

// Corrects by one full turn at most, which is enough for the difference of two angles that each
// lie within half a turn: 3.0 - (-3.0) = 6.0 becomes about -0.283.
float IntoHalfTurns(float angle)
{
    if (angle > kPi)
        angle -= 2.0f * kPi;
    else if (angle < -kPi)
        angle += 2.0f * kPi;
    return angle;
}

// Works on the ground plane and ignores height. Two points above each other give length 0 and the
// zero vector instead of a division by zero.
Vector3 FlatUnit(const Vector3& from, const Vector3& to, float* length)
{
    Vector3 v(to.x - from.x, 0.0f, to.z - from.z);
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    if (length != nullptr)
        *length = l;
    return l > 0.0f ? v / l : Vector3(0, 0, 0);
}
} // namespace

void UpdateCameraInput(Camera* camera, Mouse* mouse, Keyboard* keyboard, float dt)
{
    if (camera == nullptr || camera->mDetached)
        return;
    const Settings& s = gSettings;
    const bool following = gGlobalState.gameCameraActive == 1;
    const bool control = Down(keyboard, kKeyLeftControl);
    const float dx = mouse != nullptr ? mouse->GetDeltaX() : 0.0f;
    const float dy = mouse != nullptr ? mouse->GetDeltaY() : 0.0f;
    const int wheel = mouse != nullptr ? mouse->GetWheelDelta() : 0;

    if (s.mCameraRotateAtScreenEdge)
    {
        const float x = float(unsigned(gApplication.mMouseX));
        const float width = float(gApplication.mClientWidth);
        // The turn grows evenly from nothing at the strip's inner border to its full size at the
        // screen's edge: x = 15 gives 1 - 15 / 30, half of it.
        const float turn = s.mCameraRotateAtScreenEdgeSpeed * s.mCameraRotateAtScreenEdgeDirection * dt;
        if (x < kEdgeWidth)
            camera->AddRotation(-(Saturate(1.0f - x / kEdgeWidth) * turn));
        else if (x > width - kEdgeWidth)
            camera->AddRotation(Saturate((x - (width - kEdgeWidth)) / kEdgeWidth) * turn);
    }

    const bool middle = mouse != nullptr && mouse->IsButtonDown(kMiddleButton);
    const bool look = (mouse != nullptr && mouse->IsButtonDown(int(s.mRotateMouseKey))) || middle ||
                      Down(keyboard, s.mKeyMap.mCameraMouseLook);
    // Outside the following camera, looking needs left Control, because the middle button alone
    // pans there. The panning below asks for Control to be up, so one drag never does both.
    if (look && (following || control))
    {
        const float sx = s.mInvertMouseCameraX ? -1.0f : 1.0f;
        const float sy = s.mInvertMouseCameraY ? -1.0f : 1.0f;
        // No dt here: the deltas are already this frame's movement, and scaling them again would
        // tie the turn to the frame rate.
        camera->AddRotation(sx * camera->mMouseRotationSpeed * s.mMouseCameraRotationSpeed * dx);
        camera->AddPitch(sy * camera->mMousePitchSpeed * s.mMouseCameraRotationSpeed * dy);
        gCameraTurnedByPlayer = true;
    }

    if (!following && middle && !control)
    {
        // Panning grows with the distance, so that it feels alike at each zoom: at distance 20, k
        // is 0.03 and a dx of 10 moves the target 0.3 to the left.
        const float k = camera->mDistance * 0.0015f;
        Vector3 target = camera->GetTarget();
        target = target - camera->GetFlatRight() * (dx * k);
        target = target + camera->GetFlatForward() * (dy * k * 1.5f);
        camera->SetTarget(target);
    }

    // One step a frame, however far the wheel turned; a wheel over the
    // interface scrolls the interface instead.
    GUIManager2* gui = gGlobalState.guiManager;
    if (wheel != 0 && (gui == nullptr || !gui->InteractionOccured()))
        camera->Zoom(wheel > 0 ? camera->mMouseZoomSpeed : -camera->mMouseZoomSpeed);

    if (gChatInputLine.mOpen)
        return;

    const KeyBindings& keys = s.mKeyMap;
    bool left = Down(keyboard, keys.mCameraRotateLeft) || Down(keyboard, keys.mCameraRotateLeftAlt);
    bool right = Down(keyboard, keys.mCameraRotateRight) || Down(keyboard, keys.mCameraRotateRightAlt);
    // Which group turns which way; in the editor Q and E always turn.
    bool up = s.mInvertKeyboardRotation ? right : left;
    bool downward = s.mInvertKeyboardRotation ? left : right;
    if (!following)
    {
        up = up || Down(keyboard, kKeyQ);
        downward = downward || Down(keyboard, kKeyE);
    }
    // The ramp rises by 2 per second and is full after half a second: with a dt of 0.1 the first
    // frames turn at 0.2, 0.4 and 0.6 of the speed. Letting go sets it back, so the next press
    // starts gently.
    if (up)
    {
        gRampUp = gRampUp + 2.0f * dt > 1.0f ? 1.0f : gRampUp + 2.0f * dt;
        camera->AddRotation(gRampUp * camera->mKeyboardRotationSpeed * dt);
        gCameraTurnedByPlayer = true;
    }
    else
        gRampUp = 0.0f;
    // Not an else: with both directions held the turns add up, and cancel each other once both
    // ramps are full.
    if (downward)
    {
        gRampDown = gRampDown + 2.0f * dt > 1.0f ? 1.0f : gRampDown + 2.0f * dt;
        camera->AddRotation(-gRampDown * camera->mKeyboardRotationSpeed * dt);
        gCameraTurnedByPlayer = true;
    }
    else
        gRampDown = 0.0f;
}

void TurnCameraBehindCharacter(Camera* camera, float frameTime)
{
    Creature* c = gGlobalState.playerCharacter;
    if (camera == nullptr || c == nullptr)
        return;
    Client& client = gClient;
    const Vector3 at = c->GetPosition();
    Vector3 dir = c->GetDirection();
    float w = 1.0f;

    // The zero vector stands for no destination. The distance to mDestination decides arrival,
    // while the heading is taken towards mDestinationOvershoot.
    if (client.mDestination != Vector3(0, 0, 0))
    {
        float length = 0.0f;
        FlatUnit(at, client.mDestination, &length);
        if (length > 0.01f)
            client.mTravelDirection = FlatUnit(at, client.mDestinationOvershoot, nullptr);
        else
            client.mDestination = Vector3(0, 0, 0);
    }
    WorldObject* target = c->mTarget.Get();
    const bool orderWithTarget = c->mOrderAction != nullptr && c->mOrderTarget.mKind != 0;
    // An order with a target goes before the engaged target, which counts only during an attack or
    // with the target lock on.
    if (target != nullptr && !orderWithTarget && (c->mAttackTarget || gSettings.mCameraTargetLock))
    {
        float length = 0.0f;
        const Vector3 v = FlatUnit(at, target->GetPosition(), &length);
        // The weight drops steeply close to the target, so that small steps beside it do not whirl
        // the camera: 8 units or more give 1, 4 units give 0.5^4 = 0.0625.
        const float near = Saturate(length * 0.125f);
        w = near * near * near * near;
        if (length > 0.01f)
        {
            client.mTravelDirection = v;
            if (c->mAttackTarget)
                client.mDestination = Vector3(0, 0, 0);
        }
    }
    else if (orderWithTarget)
    {
        float length = 0.0f;
        const Vector3 v = FlatUnit(at, c->mOrderTarget.GetPosition(), &length);
        // This is 0.125^4, the weight the branch above gives at a distance of 1 unit, so the
        // camera barely turns during such an order.
        w = 0.000244140625f;
        if (length > 0.01f)
        {
            client.mTravelDirection = v;
            client.mDestination = Vector3(0, 0, 0);
        }
    }
    // Arriving does not clear mTravelDirection here, so the last heading stays in force; the
    // creature's own facing counts only while there is none.
    if (client.mTravelDirection != Vector3(0, 0, 0))
        dir = client.mTravelDirection;

    const float a = Creature::GetYawFromDirection(camera->GetFlatForward());
    const float b = Creature::GetYawFromDirection(dir);
    float d = IntoHalfTurns(a - b);
    d = d < -2.0f ? -2.0f : (d > 2.0f ? 2.0f : d);
    // While the keyboard's walk comes to its stop the camera swings round
    // faster, so that it is behind the creature when it stands.
    const bool stopping = gGameInput.mStopTimer != -1.0f;
    const float k = stopping ? 4.0f * w : w;
    const float speed = stopping ? 1.8f : gSettings.mCameraRotateWithCharacterSpeed;
    // Turns by a share of the difference: weight 1, speed 2 and a frame of 0.05 give 0.1, so a
    // difference of 1 radian shrinks to 0.9. The share ends at 1, so a long frame cannot swing
    // past the heading.
    camera->mRotation = IntoHalfTurns(a - Saturate(k * speed * frameTime) * d);
}
