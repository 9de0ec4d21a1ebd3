#include "client/gameInput.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/gameConnection.h"
#include "client/gameScreen.h"
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/net/netClientInterface.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cmath>
#include <vector>

GameInputState gGameInput;

namespace
{
constexpr int kKeyLeftShift = 42;
constexpr int kKeyLeftControl = 29;
// How far the cursor's ray looks for the ground.
constexpr float kRayLength = 200.0f;

float DistanceSq(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

Vector3 Flattened(Vector3 v)
{
    v.y = 0.0f;
    Vector3 out;
    Vec3Normalize(&out, &v);
    return out;
}

int TargetKindOf(Creature* player, Creature* creature)
{
    if (creature == player)
        return 1;
    return player != nullptr && player->IsAlly(creature) ? 2 : 3;
}

void PlayWalkScript(Creature* player, const char* name, const Vector3& point)
{
    AnimationScript* script = player->GetAnimationScript(name, true);
    if (script == nullptr)
        return;
    ActionTarget target;
    target.mKind = 6;
    target.mPosition = point;
    target.mRadius = 1.0f;
    script->SetTarget(target);
    player->PlayAnimationScript(script, 1.0f);
}

// The movement keys: a step ahead of the creature along the camera's
// ground directions each frame they are held; letting go stops it.
void MoveByKeys(Keyboard* keyboard, Creature* player, float frameTime)
{
    const Settings& s = gSettings;
    Camera* camera = GetGameCamera();
    if (keyboard == nullptr || camera == nullptr)
        return;
    const KeyBindings& keys = s.mKeyMap;
    if (s.mEnableWASD)
    {
        Vector3 move(0, 0, 0);
        float step = 2.0f;
        const Vector3 forward = camera->GetFlatForward();
        if (keyboard->IsKeyDown(int(keys.mCharacterMoveForward)))
            move += forward;
        const bool follow = s.mCameraRotateWithCharacter && !gCameraTurnedByPlayer &&
                            !(player->mTarget.Get() != nullptr && s.mCameraTargetLock);
        if (follow)
        {
            if (keyboard->WasKeyPressed(int(keys.mCharacterMoveBackwards)))
            {
                move -= forward;
                gGameInput.mStopTimer = 0.7f;
            }
        }
        else if (keyboard->IsKeyDown(int(keys.mCharacterMoveBackwards)))
            move -= forward;
        Vector3 left, right;
        camera->mOrientationPart.GetLeft(&left);
        camera->mOrientationPart.GetRight(&right);
        left = Flattened(left);
        right = Flattened(right);
        if (follow)
        {
            // Sideways keys turn the creature rather than strafe it.
            float weight = 0.75f;
            if (move == Vector3(0, 0, 0))
            {
                step = 0.03f;
                weight = 0.25f;
            }
            if (keyboard->IsKeyDown(int(keys.mCharacterMoveLeft)))
                move += forward + left * weight;
            if (keyboard->IsKeyDown(int(keys.mCharacterMoveRight)))
                move += forward + right * weight;
        }
        else
        {
            if (keyboard->IsKeyDown(int(keys.mCharacterMoveLeft)))
                move += left;
            if (keyboard->IsKeyDown(int(keys.mCharacterMoveRight)))
                move += right;
        }
        if (gGameInput.mStopTimer != -1.0f)
            gGameInput.mStopTimer -= frameTime;
        if (move != Vector3(0, 0, 0))
        {
            Vector3 unit;
            Vec3Normalize(&unit, &move);
            gClient.SetDestination(player->GetPosition() + unit * step, false);
            if (gGameInput.mStopTimer < 0.01f)
                gGameInput.mStopTimer = 0.01f;
            gCameraTurnedByPlayer = false;
        }
        else if (gGameInput.mStopTimer <= 0.0f && gGameInput.mStopTimer != -1.0f)
        {
            gGameInput.mStopTimer = -1.0f;
            gClient.SendStopCharacter();
        }
    }
    if (keyboard->WasKeyPressed(int(keys.mCharacterStop)))
        gClient.SendStopCharacter();
}
} // namespace

Creature* PickObjectUnderRay(World* world, const Ray& ray, const Vector3* limit, Action* action,
                             const Vector3& cameraPosition, const Vector3& cameraForward)
{
    if (world == nullptr)
        return nullptr;
    Creature* player = gGlobalState.playerCharacter;
    const float most = limit != nullptr ? DistanceSq(cameraPosition, *limit) : 1e9f;
    Creature* best = nullptr;
    float bestDistance = 0.0f;
    for (Creature* c : world->mCreatures)
    {
        if (c->mRemovedTime != -1.0f)
            continue;
        if (player != nullptr && c != player && !player->CanSee(c))
            continue;
        if (action != nullptr)
        {
            ActionTarget target;
            target.mKind = TargetKindOf(player, c);
            target.mCreature = c;
            if (!action->IsValidTarget(target))
                continue;
        }
        const Vector3 at = c->GetPosition();
        const float r = c->GetRadius();
        const float h = c->mAttributes[ATTRIBUTE_HEIGHT];
        // Measured to the creature's near side, so that a big creature in
        // front of the ground the ray hits still counts.
        const float d = DistanceSq(cameraPosition, at - cameraForward * r);
        if (d > most)
            continue;
        BoundingBox box;
        box.min = Vector3(at.x - r, at.y, at.z - r);
        box.max = Vector3(at.x + r, at.y + h, at.z + r);
        if (!RayBoxIntersect(ray, box, nullptr, nullptr, nullptr))
            continue;
        if (best == nullptr || d < bestDistance)
        {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

bool FindWalkablePoint(World* world, const Vector3& from, const Vector3& clicked, Vector3* point)
{
    Vector3 p = clicked;
    Vector3 d = clicked - from;
    const float length = Vec3Length(&d);
    Vector3 unit = length > 0.0f ? d / length : Vector3(0, 0, 0);
    int steps = int(length);
    if (steps < 5)
    {
        steps = 5;
        unit = unit * 0.2222222f;
    }
    else if (steps > 50)
        steps = 50;
    for (int back = 0; !world->IsWalkable(p); ++back)
    {
        if (back == steps - 1)
            return false;
        p = p - unit;
    }
    *point = p;
    return true;
}

void HandleGameInput(Mouse* mouse, Keyboard* keyboard, float frameTime)
{
    Creature* player = gGlobalState.playerCharacter;
    World* world = gClient.mWorld;
    if (!KeepConnecting())
        return;
    if (player == nullptr || world == nullptr)
        return;
    const Vector3 at = player->GetPosition();
    if (at.x == 0.0f && at.z == 0.0f)
        return;
    for (bool& used : gGameInput.mButtonUsed)
        used = false;
    const bool typing = gChatInputLine.mOpen || gChatInputLine.mJustSent;
    if (!typing)
        MoveByKeys(keyboard, player, frameTime);

    Device3D* device = gApplication.mDevice;
    Camera* camera = GetGameCamera();
    if (gApplication.mActive && device != nullptr && camera != nullptr && mouse != nullptr)
    {
        const Settings& s = gSettings;
        const bool shift = keyboard != nullptr && keyboard->IsKeyDown(kKeyLeftShift);
        const bool control = keyboard != nullptr && keyboard->IsKeyDown(kKeyLeftControl);
        GUIManager2* gui = gGlobalState.guiManager;
        const bool onInterface = gui != nullptr && gui->InteractionOccured();

        // The cursor's ray, and where it meets the ground.
        Ray ray;
        MouseToRay(device, float(gApplication.mMouseX), float(gApplication.mMouseY), 1.0f, 1, &ray.mOrigin,
                   &ray.mDirection);
        const Vector3 end = ray.mOrigin + ray.mDirection * kRayLength;
        Vector3 hit;
        const bool grounded = world->RayCast(ray.mOrigin, end, &hit);
        if (grounded)
            gGameInput.mMouseGroundPoint = hit;
        else
        {
            Vector3 toward = Flattened(end - at) * 20.0f;
            Vector3 ground = at + toward;
            ground.y = world->GetHeight(ground);
            gGameInput.mMouseGroundPoint = ground;
        }
        const Vector3 limit = grounded ? hit : Vector3(50000.0f, 0.0f, 50000.0f);

        // What a click would do: attack the creature under the cursor.
        Action* attack = player->GetAction("Attack");
        Vector3 forward;
        camera->mOrientationPart.GetForward(&forward);
        const Vector3 eye = camera->GetPosition();
        Creature* hovered = attack != nullptr ? PickObjectUnderRay(world, ray, &limit, attack, eye, forward) : nullptr;
        gGameInput.mHoveredCreature = hovered;

        const int select = int(s.mSelectMouseKey);
        if (!onInterface && hovered != nullptr && mouse->WasButtonPressed(select) && !control &&
            !gGameInput.mButtonUsed[select & 7])
        {
            gGameInput.mButtonUsed[select & 7] = true;
            gClient.mCursorId = 1;
            gClient.SendSetTarget(hovered, !shift);
        }
        else if (hovered != nullptr)
            gClient.mCursorId = 1;

        if (!typing && keyboard != nullptr && keyboard->WasKeyPressed(int(s.mKeyMap.mUnQueueUnTarget)) &&
            player->mTarget.Get() != nullptr)
            gClient.SendSetTarget(nullptr, false);

        const int move = int(s.mMoveMouseKey);
        if (!onInterface && mouse->WasButtonPressed(move) && !gGameInput.mButtonUsed[move & 7])
        {
            gGameInput.mButtonUsed[move & 7] = true;
            gCameraTurnedByPlayer = false;
            const Vector3 clicked = gGameInput.mMouseGroundPoint;
            Vector3 point;
            if (!FindWalkablePoint(world, at, clicked, &point))
                PlayWalkScript(player, "InvalidWalkTo", clicked);
            else
            {
                if (shift)
                    gClient.AddWaypoint(point);
                else
                    gClient.SetDestination(point, s.mPathfindWalking);
                PlayWalkScript(player, "WalkTo", point);
            }
        }
    }
    gClient.SendSetDesiredPosition(frameTime);
}
