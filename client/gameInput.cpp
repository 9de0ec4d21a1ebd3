#include "client/gameInput.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/developerKeys.h"
#include "client/frontEndHooks.h"
#include "client/gameConnection.h"
#include "client/hudHooks.h"
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/creatureModel.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/net/netClientInterface.h"
#include "platform/rigging/model.h"
#include "util/math/matrix.h"
#include "util/mathHelpers.h"
#include "world/camera.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/gameMode.h"
#include "world/globalState.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <vector>

GameInputState gGameInput;

namespace
{
// Made on its first use, released at the client's shutdown.
FriendAction* gFriendPicker = nullptr;
} // namespace

void ReleaseGameInput()
{
    if (gFriendPicker != nullptr)
        gFriendPicker->Release();
    gFriendPicker = nullptr;
}

namespace
{
constexpr int kKeyLeftShift = 42;
constexpr int kKeyRightShift = 54;
constexpr int kKeyLeftControl = 29;
constexpr int kKeyLeftAlt = 56;
constexpr int kKeyReturn = 28;
constexpr int kKeyPadEnter = 156;
// Held with a select click, these ping the map instead of (or besides)
// selecting.
constexpr int kKeyPingAttack = 23; // I
constexpr int kKeyPingDefend = 34; // G
constexpr int kKeyPingAssist = 30; // A
// Holding the move button longer than this steers the creature towards the
// cursor.
constexpr float kSteeringDelay = 0.5f;
// Squared camera distance beyond which nothing counts as a target.
constexpr float kFarthestTargetSq = 10000000.0f;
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

bool FriendAction::IsValidTarget(const ActionTarget& target)
{
    return target.GetCreature() != nullptr && target.mKind == TARGET_FRIEND;
}

Action* PendingTargetedAction(Creature* player)
{
    if (player == nullptr)
        return nullptr;
    Action* order = player->mOrderAction;
    // Queued without a target yet, and one it must be given.
    if (order == nullptr || player->mOrderTarget.mKind != TARGET_POSITION || order->mTargetKind == TARGET_SELF)
        return nullptr;
    return order;
}

Creature* AllyOfNumber(World* world, Creature* player, int number)
{
    if (world == nullptr || player == nullptr || number < 1)
        return nullptr;
    if (number == 1)
        return player;
    int seen = 1;
    for (Creature* c : world->mCreatures)
    {
        if (c == player || c->mRemovedTime != -1.0f || !player->IsAlly(c))
            continue;
        if (++seen == number)
            return c;
    }
    return nullptr;
}

unsigned PickLevelOf(Creature* c, const Ray& ray, float frameTime)
{
    const Vector3 at = c->GetPosition();
    const float r = c->GetRadius();
    const float h = c->mAttributes[ATTRIBUTE_HEIGHT];

    // A moving creature is drawn a little behind or ahead of where the
    // cursor saw it: its box is stretched along its recent movement.
    Vector3 moved(0, 0, 0);
    const Vector3 drawn = c->mLastRenderedPosition;
    if (!(drawn.x == 0.0f && drawn.y == 0.0f && drawn.z == 0.0f))
        moved = Vector3(at.x - drawn.x, 0.0f, at.z - drawn.z);
    float speed = Vec3Length(&moved);
    const float unit = speed;
    speed = std::min(speed, 0.5f);
    const float k = frameTime > 0.0f ? speed / frameTime : 0.0f;
    const BoundingBox movementBox(Vector3(-r, 0.0f, -r - 0.2f * k), Vector3(r, h, r + 0.1f * k));
    float yaw = 0.0f;
    if (speed > 0.0001f)
    {
        const Vector3 direction = moved / unit;
        yaw = AngleBetween(direction, Vector3(0.0f, 0.0f, 1.0f));
        if (moved.x < 0.0f)
            yaw = -yaw;
    }
    Matrix rotation, translation, movementMatrix;
    MatrixRotationY(&rotation, yaw);
    MatrixTranslation(&translation, at.x, at.y, at.z);
    MatrixMultiply(&movementMatrix, &rotation, &translation);

    unsigned level = kPickNone;
    if (RayTransformedBoxIntersect(ray, movementBox, movementMatrix))
        level = kPickMovementBox;
    const BoundingBox box(Vector3(at.x - r, at.y, at.z - r), Vector3(at.x + r, at.y + h, at.z + r));
    if (!RayBoxIntersect(ray, box, nullptr, nullptr, nullptr))
        return level;
    level = kPickBox;
    Model* model = c->mModel != nullptr ? c->mModel->mModel : nullptr;
    if (model == nullptr)
        return level;
    const Matrix* world = c->mPosition3D.ComputeWorldMatrix();
    Skeleton* skeleton = model->GetSkeleton();
    for (Bone* bone : skeleton->GetVectorBone())
    {
        Bone* parent = bone->GetParentId() >= 0 ? skeleton->GetBone(bone->GetParentId()) : nullptr;
        if (parent == nullptr)
            continue;
        Vector3 toParent = parent->GetPosition() - bone->GetPosition();
        const float length = Vec3Length(&toParent);
        const BoundingBox boneBox(Vector3(-0.25f, -0.25f, -0.25f), Vector3(0.25f, length + 0.25f, 0.25f));
        Matrix place, local, boneMatrix;
        const Vector3& p = bone->GetPosition();
        MatrixTranslation(&place, p.x, p.y, p.z);
        MatrixMultiply(&local, &bone->GetRotationMatrix(), &place);
        MatrixMultiply(&boneMatrix, &local, world);
        if (RayTransformedBoxIntersect(ray, boneBox, boneMatrix))
            return kPickBone;
    }
    return level;
}

Creature* PickObjectUnderRay(World* world, const Ray& ray, const Vector3* limit, Action* action,
                             const Vector3& cameraPosition, const Vector3& cameraForward)
{
    if (world == nullptr)
        return nullptr;
    Creature* player = gGlobalState.playerCharacter;
    const float most = limit != nullptr ? DistanceSq(cameraPosition, *limit) : 1e9f;
    const float frameTime = gApplication.mLastFrameTime;
    Creature* best = nullptr;
    float bestDistance = 0.0f;
    unsigned bestLevel = kPickNone;
    for (Creature* c : world->mCreatures)
    {
        if (c->mRemovedTime != -1.0f)
            continue;
        if (player != nullptr && c != player && (!player->CanSee(c) || !c->mTargetable))
            continue;
        if (action != nullptr)
        {
            ActionTarget target;
            target.mKind = TargetKindOf(player, c);
            target.mCreature = c;
            if (!action->IsValidTarget(target))
                continue;
        }
        // Measured to the creature's near side, so that a big creature in
        // front of the ground the ray hits still counts. The distance test
        // comes before any box test: this runs over every creature each frame.
        const float d = DistanceSq(cameraPosition, c->GetPosition() - cameraForward * c->GetRadius());
        if (d > most)
            continue;
        const unsigned level = PickLevelOf(c, ray, frameTime);
        if (level == kPickNone)
            continue;
        if (best == nullptr || level > bestLevel || (level == bestLevel && d < bestDistance))
        {
            best = c;
            bestDistance = d;
            bestLevel = level;
        }
    }
    return best;
}

CompoundObject* PickInteractiveObject(World* world, const Ray& ray, const Vector3& cameraPosition, const Vector3* limit,
                                      float* distanceSq)
{
    // Nothing behind the limit (the ground the ray meets first) counts.
    float best = limit != nullptr ? DistanceSq(cameraPosition, *limit) : kFarthestTargetSq;
    CompoundObject* result = nullptr;
    if (world != nullptr)
    {
        // The world lists every object that can be used; the server tells each
        // player, object by object, whether it may use one now.
        for (WorldObject* candidate : world->mInteractiveObjects)
        {
            if (candidate == nullptr || !candidate->mInteractionEnabled ||
                candidate->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
                continue;
            CompoundObject* object = static_cast<CompoundObject*>(candidate);
            for (CompoundObjectPart* part : object->mParts)
            {
                if (!part->mIsInteractive)
                    continue;
                BoundingBox box;
                Matrix matrix;
                part->GetInteractionBox(&box, &matrix);
                float entry = 0.0f;
                if (!RayTransformedBoxIntersect(ray, box, matrix, &entry))
                    continue;
                const Vector3 hit = ray.mOrigin + ray.mDirection * entry;
                const float d = DistanceSq(cameraPosition, hit);
                if (d < best)
                {
                    best = d;
                    result = object;
                    break;
                }
            }
        }
    }
    if (distanceSq != nullptr)
        *distanceSq = best;
    return result;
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

ClickChoice ChooseClick(const ClickContext& c)
{
    ClickChoice choice;
    if (c.mOnInterface)
        return choice;
    Action* current = c.mCurrent;
    // The hovered creature, or the ground for a skill aimed at a place,
    // whichever is nearer the camera.
    ActionTarget chosen;
    float best = kFarthestTargetSq;
    if (current != nullptr && c.mHovered != nullptr)
    {
        ActionTarget candidate;
        candidate.mKind = TargetKindOf(c.mPlayer, c.mHovered);
        candidate.mCreature = c.mHovered;
        const float d = DistanceSq(c.mEye, c.mHovered->GetPosition());
        if (current->IsValidTarget(candidate) && d < kFarthestTargetSq)
        {
            chosen = candidate;
            best = d;
        }
    }
    if (current != nullptr)
    {
        ActionTarget ground;
        ground.mKind = TARGET_AREA;
        ground.mPosition = c.mGroundPoint;
        ground.mRadius = 1.0f;
        if (current->IsValidTarget(ground) && DistanceSq(c.mEye, ground.mPosition) < best)
        {
            chosen = ground;
            best = DistanceSq(c.mEye, ground.mPosition);
        }
    }
    const bool selfOnly = current != nullptr && current->mTargetKind == TARGET_SELF;
    if (chosen.mKind == TARGET_POSITION && c.mObject != nullptr && c.mObjectDistanceSq < best)
    {
        choice.mLabelObject = c.mObject;
        choice.mCursorId = 6;
        choice.mClick = ClickChoice::kUseObject;
    }
    else if (chosen.mKind == TARGET_POSITION || selfOnly)
    {
        choice.mLabelCreature = c.mFriend;
        if (c.mFriend != nullptr && c.mFriend->IsAlive())
        {
            choice.mClick = ClickChoice::kSelect;
            choice.mTarget.mKind = TARGET_FRIEND;
            choice.mTarget.mCreature = c.mFriend;
        }
        else if (c.mPending != nullptr)
            choice.mClick = ClickChoice::kUnQueue;
    }
    else if (c.mPending != nullptr)
    {
        choice.mLabelCreature = chosen.GetCreature();
        choice.mCursorId = chosen.mKind == TARGET_SELF || chosen.mKind == TARGET_FRIEND ? 4 : 3;
        if (c.mPending->IsValidTarget(chosen))
        {
            choice.mClick = ClickChoice::kAim;
            choice.mTarget = chosen;
        }
    }
    else
    {
        choice.mLabelCreature = chosen.GetCreature();
        choice.mCursorId = 1;
        choice.mClick = ClickChoice::kSelect;
        choice.mTarget = chosen;
    }
    return choice;
}

namespace
{
bool Held(Keyboard* keyboard, int key)
{
    return keyboard != nullptr && key != 0 && keyboard->IsKeyDown(key);
}

bool Pressed(Keyboard* keyboard, unsigned key)
{
    return keyboard != nullptr && key != 0 && keyboard->WasKeyPressed(int(key));
}

int PressCount(Keyboard* keyboard, unsigned key)
{
    return keyboard != nullptr && key != 0 ? keyboard->GetKeyPressCount(int(key)) : 0;
}

void ShowMouseOver(Creature* creature, CompoundObject* object)
{
    if (gHudHooks.mShowMouseOver != nullptr)
        gHudHooks.mShowMouseOver(creature, object);
}

// The game keys that do not move the creature: the map, engaging, the ally
// targets, the offered button, cancelling a cast and dropping the target.
void HandleGameKeys(Keyboard* keyboard, Creature* player, World* world, Action* pending)
{
    const KeyBindings& keys = gSettings.mKeyMap;
    if (Pressed(keyboard, keys.mToggleMap) && gHudHooks.mToggleBigMap != nullptr)
        gHudHooks.mToggleBigMap();

    if (Pressed(keyboard, keys.mToggleEngageTarget))
    {
        const bool engaged = player->mAttackTarget;
        gClient.SendSetTarget(player->mTarget.Get(), !engaged);
        if (engaged)
            gClient.SendStopCharacter();
    }

    // The highest number pressed wins.
    int number = 0;
    for (int i = 0; i < 8; ++i)
    {
        if (Pressed(keyboard, keys.mTargetAlly[i]))
            number = i + 1;
    }
    if (Creature* ally = number != 0 ? AllyOfNumber(world, player, number) : nullptr)
    {
        if (pending != nullptr)
        {
            ActionTarget target;
            target.mKind = ally == player ? TARGET_SELF : TARGET_FRIEND;
            target.mCreature = ally;
            if (pending->IsValidTarget(target))
                gClient.SendSetQueuedActionTarget(target);
        }
        else
            gClient.SendSetTarget(ally, false);
    }

    if (Pressed(keyboard, keys.mDropItem) && gHudHooks.mPressFirstOptionButton != nullptr)
        gHudHooks.mPressFirstOptionButton();

    for (int press = PressCount(keyboard, keys.mAbort); press > 0; --press)
    {
        // A cast the casting bar can cancel is cancelled there; otherwise
        // the creature stops.
        if (gHudHooks.mCancelCast == nullptr || !gHudHooks.mCancelCast())
            gClient.SendStopCharacter();
    }

    for (int press = PressCount(keyboard, keys.mUnQueueUnTarget); press > 0; --press)
    {
        if (PendingTargetedAction(player) != nullptr)
            gClient.SendUnQueueAction();
        else if (player->mTarget.Get() != nullptr)
            gClient.SendSetTarget(nullptr, false);
    }
}

// Holding the move button steers: the creature walks towards the cursor as
// long as it is held; letting go stops it.
void Steer(Mouse* mouse, Device3D* device, Creature* player, float frameTime)
{
    const int move = int(gSettings.mMoveMouseKey);
    if (mouse->IsButtonDown(move))
    {
        gGameInput.mSteeringTime += frameTime;
        Camera* camera = GetGameCamera();
        if (gGameInput.mSteeringTime <= kSteeringDelay || camera == nullptr)
            return;
        gCameraTurnedByPlayer = false;
        const Vector3 at = player->GetPosition();
        Vector3 screen;
        Point3DToScreenSpace(device, at, &screen);
        Vector3 toCursor(float(gApplication.mMouseX) - screen.x, float(gApplication.mMouseY) - screen.y, -screen.z);
        Vector3 v;
        Vec3Normalize(&v, &toCursor);
        const Vector3 ahead(10.0f * v.x, 0.0f, -10.0f * v.y);
        Matrix turn;
        MatrixRotationYawPitchRoll(&turn, camera->mRotation, 0.0f, 0.0f);
        Vector3 w;
        Vec3TransformNormal(&w, &ahead, &turn);
        gClient.SetDestination(Vector3(at.x + w.x, at.y, at.z + w.z), false);
        return;
    }
    if (gGameInput.mSteeringTime > kSteeringDelay)
    {
        gClient.SetDestination(gClient.mLastSentDestination, true);
        gClient.SendStopCharacter();
    }
    gGameInput.mSteeringTime = 0.0f;
}
} // namespace

void ToggleModeOverlay(World* world)
{
    if (world == nullptr || world->mGameMode == nullptr)
        return;
    if (!gGameInput.mOverlayShown)
        world->mGameMode->ShowOverlay();
    else
        world->mGameMode->HideOverlay();
    gGameInput.mOverlayShown = !gGameInput.mOverlayShown;
}

namespace
{
// Where the cursor's ray meets the ground, kept in the game input; without a
// hit, the ground 20 units from the creature towards the ray's end. Returns
// the limit beyond which nothing under the cursor counts: the hit, or far
// away when there is none.
Vector3 FindMouseGroundPoint(World* world, const Ray& ray, const Vector3& at)
{
    const Vector3 end = ray.mOrigin + ray.mDirection * kRayLength;
    Vector3 hit;
    if (world->RayCast(ray.mOrigin, end, &hit))
    {
        gGameInput.mMouseGroundPoint = hit;
        return hit;
    }
    Vector3 toward = Flattened(end - at) * 20.0f;
    Vector3 ground = at + toward;
    ground.y = world->GetHeight(ground);
    gGameInput.mMouseGroundPoint = ground;
    return Vector3(50000.0f, 0.0f, 50000.0f);
}

// What lies under the cursor for a click, kept in the game input too: the
// creature that the skill waiting for a target (else the attack) may take,
// the usable object (none while a skill waits), and the ally under the
// cursor when no other creature is.
ClickContext PickUnderCursor(World* world, const Ray& ray, const Vector3& limit, Creature* player, Camera* camera,
                             bool onInterface)
{
    ClickContext context;
    context.mPlayer = player;
    context.mPending = PendingTargetedAction(player);
    context.mCurrent = context.mPending != nullptr ? context.mPending : player->GetAction("Attack");
    Vector3 forward;
    camera->mOrientationPart.GetForward(&forward);
    context.mEye = camera->GetPosition();
    if (context.mCurrent != nullptr)
        context.mHovered = PickObjectUnderRay(world, ray, &limit, context.mCurrent, context.mEye, forward);
    gGameInput.mHoveredCreature = context.mHovered;
    context.mObjectDistanceSq = kFarthestTargetSq;
    context.mObject = PickInteractiveObject(world, ray, context.mEye, &limit, &context.mObjectDistanceSq);
    if (context.mPending != nullptr)
        context.mObject = nullptr;
    gGameInput.mHoveredObject = context.mObject;
    if (context.mHovered == nullptr)
    {
        if (gFriendPicker == nullptr)
            gFriendPicker = new FriendAction();
        context.mFriend = PickObjectUnderRay(world, ray, &limit, gFriendPicker, context.mEye, forward);
    }
    context.mGroundPoint = gGameInput.mMouseGroundPoint;
    context.mOnInterface = onInterface;
    return context;
}

// Map pings at the ground under the cursor, by the key held with the click.
void SendMapPings(Keyboard* keyboard, int select)
{
    const struct
    {
        int key;
        uint8_t kind;
    } pings[] = {{kKeyLeftControl, 3}, {kKeyPingAttack, 0}, {kKeyPingDefend, 1}, {kKeyPingAssist, 2}};
    for (const auto& ping : pings)
    {
        if (!Held(keyboard, ping.key))
            continue;
        gClient.SendMapPing(gGameInput.mMouseGroundPoint, ping.kind);
        gGameInput.mButtonUsed[select] = true;
    }
}

// The select button over the world: the label and the cursor of what a click
// would take, the click itself (not with Control, which pings the map
// instead), the map pings, and a click on nothing dropping the target when
// selecting and moving are different buttons.
void HandleSelectButton(Mouse* mouse, Keyboard* keyboard, const ClickContext& context)
{
    const Settings& s = gSettings;
    const ClickChoice choice = ChooseClick(context);
    const int select = int(s.mSelectMouseKey) & 7;
    const bool selectClicked = mouse->WasButtonPressed(select);
    const bool shift = Held(keyboard, kKeyLeftShift);
    ShowMouseOver(choice.mLabelCreature, choice.mLabelObject);
    if (choice.mCursorId != 0)
        gClient.mCursorId = choice.mCursorId;
    const bool takes = selectClicked && !gGameInput.mButtonUsed[select] && !Held(keyboard, kKeyLeftControl);
    if (takes && choice.mClick != ClickChoice::kNothing)
    {
        gGameInput.mButtonUsed[select] = true;
        switch (choice.mClick)
        {
        case ClickChoice::kUseObject:
            gClient.SendSetTarget(context.mObject, !shift);
            break;
        case ClickChoice::kSelect:
            gClient.SendSetTarget(choice.mTarget.GetCreature(), !shift);
            break;
        case ClickChoice::kAim:
            gClient.SendSetQueuedActionTarget(choice.mTarget);
            break;
        case ClickChoice::kUnQueue:
            gClient.SendUnQueueAction();
            break;
        default:
            break;
        }
    }
    if (selectClicked)
        SendMapPings(keyboard, select);
    if (s.mMouseClickDeselectTarget && !gGameInput.mButtonUsed[select] && s.mSelectMouseKey != s.mMoveMouseKey &&
        selectClicked)
        gClient.SendSetTarget(nullptr, true);
}

// The move button: a click walks to the walkable point nearest the clicked
// ground (with Shift it adds a waypoint instead), or plays the refusal where
// no ground on the way is walkable; holding the button steers.
void HandleMoveButton(Mouse* mouse, Keyboard* keyboard, Device3D* device, World* world, Creature* player,
                      const Vector3& at, Action* pending, bool onInterface, float frameTime)
{
    const Settings& s = gSettings;
    const int move = int(s.mMoveMouseKey) & 7;
    if (onInterface || !mouse->WasButtonPressed(move) || gGameInput.mButtonUsed[move])
    {
        Steer(mouse, device, player, frameTime);
        return;
    }
    gGameInput.mButtonUsed[move] = true;
    gCameraTurnedByPlayer = false;
    const Vector3 clicked = gGameInput.mMouseGroundPoint;
    Vector3 point;
    if (!FindWalkablePoint(world, at, clicked, &point))
    {
        PlayWalkScript(player, "InvalidWalkTo", clicked);
        return;
    }
    if (Held(keyboard, kKeyLeftShift))
        gClient.AddWaypoint(point);
    else
    {
        gClient.SetDestination(point, s.mPathfindWalking);
        // Walking away gives up the place a skill was aimed at.
        if (pending != nullptr)
            gClient.SendSetQueuedActionTarget(ActionTarget());
    }
    PlayWalkScript(player, "WalkTo", point);
}

// Return (or the keypad's Enter) opens the chat line for the team, with
// Shift for everyone; the overlay key without Alt shows or hides the game
// mode's overlay. Neither in the frame a line was sent.
void HandleChatAndOverlayKeys(Keyboard* keyboard, World* world)
{
    if (gChatInputLine.mJustSent)
        return;
    if ((Pressed(keyboard, kKeyReturn) || Pressed(keyboard, kKeyPadEnter)) && !gChatInputLine.mOpen)
    {
        gChatInputLine.mOpen = true;
        const bool say = Held(keyboard, kKeyLeftShift) || Held(keyboard, kKeyRightShift);
        gChatInputLine.mText = say ? "/say " : "/teamSay ";
    }
    if (!gChatInputLine.mOpen && !Held(keyboard, kKeyLeftAlt) &&
        Pressed(keyboard, gSettings.mKeyMap.mToggleGameModeOverlay))
        ToggleModeOverlay(world);
}

// The mouse over the world, once the device, the camera and the mouse are
// there, with the game keys that go with it: the cursor's ray and what it
// meets, the select button, the game keys (not while typing), the move
// button, the chat and overlay keys.
void HandlePointer(Mouse* mouse, Keyboard* keyboard, Device3D* device, Camera* camera, World* world, Creature* player,
                   const Vector3& at, bool typing, float frameTime)
{
    GUIManager2* gui = gGlobalState.guiManager;
    // The interface took the pointer this frame: the world gets no click.
    const bool onInterface = gui != nullptr && gui->InteractionOccured();
    Ray ray;
    MouseToRay(device, float(gApplication.mMouseX), float(gApplication.mMouseY), 1.0f, 1, &ray.mOrigin,
               &ray.mDirection);
    const Vector3 limit = FindMouseGroundPoint(world, ray, at);
    const ClickContext context = PickUnderCursor(world, ray, limit, player, camera, onInterface);
    if (!onInterface)
        HandleSelectButton(mouse, keyboard, context);
    if (!typing)
        HandleGameKeys(keyboard, player, world, context.mPending);
    HandleMoveButton(mouse, keyboard, device, world, player, at, context.mPending, onInterface, frameTime);
    HandleChatAndOverlayKeys(keyboard, world);
}

// The quick-slot keys use the slots as clicks would.
void PressQuickSlotKeys(Keyboard* keyboard)
{
    if (keyboard == nullptr || gHudHooks.mPressQuickslot == nullptr)
        return;
    for (int i = 0; i < 6; ++i)
    {
        const int key = int(gSettings.mKeyMap.mQuickSlot[i]);
        if (key != 0 && keyboard->WasKeyPressed(key))
            gHudHooks.mPressQuickslot(i, key);
    }
}
} // namespace

void HandleGameInput(Mouse* mouse, Keyboard* keyboard, float frameTime)
{
    // Before anything else: the listings help most while a connection hangs.
    HandleDeveloperKeys(keyboard);
    Creature* player = gGlobalState.playerCharacter;
    World* world = gClient.mWorld;
    if (!KeepConnecting())
        return;
    if (player == nullptr)
        return;
    const Vector3 at = player->GetPosition();
    if (at.x == 0.0f && at.z == 0.0f)
        return;
    // The game's world has gone: a menu opened over it goes with it.
    if (world == nullptr)
    {
        if (gHudHooks.mCloseIngameMenu != nullptr)
            gHudHooks.mCloseIngameMenu();
        return;
    }
    for (bool& used : gGameInput.mButtonUsed)
        used = false;
    // A settings window over the game: its volume sliders are heard at once.
    if (gFrontEndHooks.mSettingsWindowOpen != nullptr && gFrontEndHooks.mSettingsWindowOpen() &&
        gFrontEndHooks.mApplySettingsVolumes != nullptr)
        gFrontEndHooks.mApplySettingsVolumes();
    const bool typing = gChatInputLine.mOpen || gChatInputLine.mJustSent;
    if (!typing)
        MoveByKeys(keyboard, player, frameTime);
    Device3D* device = gApplication.mDevice;
    Camera* camera = GetGameCamera();
    if (gApplication.mActive && device != nullptr && camera != nullptr && mouse != nullptr)
        HandlePointer(mouse, keyboard, device, camera, world, player, at, typing, frameTime);
    if (!typing)
        PressQuickSlotKeys(keyboard);
    gClient.SendSetDesiredPosition(frameTime);
}
