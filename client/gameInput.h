#pragma once

#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "platform/graphics/geometry.h"
#include "util/math/vector3.h"

#include <vector>

class CompoundObject;
class Creature;
class Keyboard;
class Mouse;
class World;

// What the game input found under the cursor in its last frame, and what it
// keeps from one frame to the next.
struct GameInputState
{
    Creature* mHoveredCreature = nullptr;
    // The interactive object under the cursor; none while a skill waits for
    // its target.
    CompoundObject* mHoveredObject = nullptr;
    // Where the cursor's ray meets the ground.
    Vector3 mMouseGroundPoint;
    // Counts down the keyboard movement's stop; -1 while idle.
    float mStopTimer = -1.0f;
    // How long the move button has been held.
    float mSteeringTime = 0.0f;
    // The game mode's overlay was opened by its key.
    bool mOverlayShown = false;
    // Mouse buttons already handled this frame by an earlier rule.
    bool mButtonUsed[8] = {};
};
extern GameInputState gGameInput;

// How precisely the ray met a creature: its box stretched along its recent
// movement, its standing box, or one of its bones.
enum PickLevel : unsigned
{
    kPickNone = 0,
    kPickMovementBox = 1,
    kPickBox = 2,
    kPickBone = 3,
};

// The creature under the ray that the action may target (any creature
// without an action) and the player's creature can see. The most precise
// hit wins, and among equally precise hits the nearest to the camera; with
// a limit point, creatures beyond it (the ground the ray hits first) do not
// count.
Creature* PickObjectUnderRay(World* world, const Ray& ray, const Vector3* limit, Action* action,
                             const Vector3& cameraPosition, const Vector3& cameraForward);
// The level at which the ray meets one creature (kPickNone when it misses).
unsigned PickLevelOf(Creature* creature, const Ray& ray, float frameTime);

// The usable object under the ray nearest the camera: of the world's
// interactive objects those whose interaction the server has not switched
// off, tested by their interactive parts' boxes. With a limit point, objects
// beyond it do not count. The squared distance from the camera to the hit
// (to the limit, or a far value, when nothing is hit) goes to distanceSq.
CompoundObject* PickInteractiveObject(World* world, const Ray& ray, const Vector3& cameraPosition, const Vector3* limit,
                                      float* distanceSq);

// Picks only friends: the pick of allies when nothing else is under the
// cursor. Never queued, never sent.
class FriendAction : public Action
{
public:
    FriendAction() : Action("Friend") {}
    Action* Clone() override { return nullptr; }
    bool IsValidTarget(const ActionTarget& target) override;
};

// The skill the player chose that still waits for its target; null when
// there is none.
Action* PendingTargetedAction(Creature* player);

// The ally that the ally key of a number (1 the player's creature itself, 2
// to 8 the allies in the world's order) names; null when there are fewer.
Creature* AllyOfNumber(World* world, Creature* player, int number);

// What the cursor offers this frame, and what a select click on it does.
struct ClickContext
{
    Creature* mPlayer = nullptr;
    // The skill waiting for a target, else the attack.
    Action* mCurrent = nullptr;
    Action* mPending = nullptr;
    Creature* mHovered = nullptr;
    // The ally under the cursor when no other creature is.
    Creature* mFriend = nullptr;
    CompoundObject* mObject = nullptr;
    float mObjectDistanceSq = 0.0f;
    Vector3 mEye;
    Vector3 mGroundPoint;
    // The interface took the pointer this frame.
    bool mOnInterface = false;
};
struct ClickChoice
{
    enum Click
    {
        kNothing,
        // Select (and, without Shift, engage) the target's creature; none
        // drops the target.
        kSelect,
        // Give the waiting skill its target.
        kAim,
        kUseObject,
        kUnQueue,
    };
    Click mClick = kNothing;
    ActionTarget mTarget;
    // What the hover label shows.
    Creature* mLabelCreature = nullptr;
    CompoundObject* mLabelObject = nullptr;
    // 0 leaves the frame's cursor.
    int mCursorId = 0;
};
// Of the hovered creature, the ground and the hovered object, the target a
// click takes: an object only when no creature or ground target is nearer,
// and nothing while the interface has the pointer.
ClickChoice ChooseClick(const ClickContext& context);

// The ground point a move click walks to: from the clicked point back
// towards the creature until the ground is walkable, in steps of a unit (a
// fifth of that when the click is closer than 5 units), at most 49 of them.
// False when none of the points tried is walkable.
bool FindWalkablePoint(World* world, const Vector3& from, const Vector3& clicked, Vector3* point);

// Lets go of what the game input keeps between games (the friend picker);
// the client's shutdown calls it.
void ReleaseGameInput();

// The game-mode overlay key: the mode's overlay shows, or hides again.
void ToggleModeOverlay(World* world);

// The player's mouse and keyboard in a networked game, once a frame: the
// movement keys, the creature and object under the cursor, selecting,
// attacking and aiming skills by click, walking by click and by holding the
// move button, map pings, the game keys (engage, ally targets, cancel,
// un-target, map, overlay, chat) and the desired position sent on.
void HandleGameInput(Mouse* mouse, Keyboard* keyboard, float frameTime);
