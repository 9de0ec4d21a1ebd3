#pragma once

#include "platform/graphics/geometry.h"
#include "util/math/vector3.h"

class Action;
class Creature;
class Keyboard;
class Mouse;
class World;

// What the game input found under the cursor in its last frame.
struct GameInputState
{
    Creature* mHoveredCreature = nullptr;
    // Where the cursor's ray meets the ground.
    Vector3 mMouseGroundPoint;
    // Counts down the keyboard movement's stop; -1 while idle.
    float mStopTimer = -1.0f;
    // Mouse buttons already handled this frame by an earlier rule.
    bool mButtonUsed[8] = {};
};
extern GameInputState gGameInput;

// The creature under the ray that the action may target (any creature
// without an action) and the player's creature can see. Of the creatures
// whose box the ray meets, the nearest to the camera wins; with a limit
// point, creatures beyond it (the ground the ray hits first) do not count.
Creature* PickObjectUnderRay(World* world, const Ray& ray, const Vector3* limit, Action* action,
                             const Vector3& cameraPosition, const Vector3& cameraForward);

// The ground point a move click walks to: from the clicked point back
// towards the creature until the ground is walkable, in steps of a unit (a
// fifth of that when the click is closer than 5 units), at most 49 of them.
// False when none of the points tried is walkable.
bool FindWalkablePoint(World* world, const Vector3& from, const Vector3& clicked, Vector3* point);

// The player's mouse and keyboard in a networked game, once a frame: the
// movement keys, the creature and ground under the cursor, selecting and
// attacking by click, walking by click, dropping the target, and the
// desired position sent on.
void HandleGameInput(Mouse* mouse, Keyboard* keyboard, float frameTime);
