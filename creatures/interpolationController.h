#pragma once

#include "creatures/creatureController.h"
#include "util/math/vector3.h"

// One state of a creature as a world snapshot reported it.
struct InterpolationSnapshot
{
    // World time at which the state was received, seconds.
    float time;
    // Radians.
    float yaw;
    Vector3 position;
};
static_assert(sizeof(InterpolationSnapshot) == 20, "InterpolationSnapshot is five packed floats");

// The client's controller of every creature the server announces. It
// decides nothing: it shows the creature a little behind the world time,
// blended between the two reported states around that moment, so that
// snapshots arriving at uneven intervals still give smooth movement.
class InterpolationController : public CreatureController
{
public:
    // How far behind the world time the creature is shown.
    static constexpr float kDelay = 0.15f;
    // Reports older than this are not extrapolated: the creature freezes.
    static constexpr float kExtrapolationLimit = 1.0f;

    explicit InterpolationController(Creature* creature);

    void Update(float dt) override;

    // A new creature: all four states are the one given.
    void ResetSnapshots(float time, float yaw, const Vector3& position);
    // A world snapshot: the oldest state is dropped and the newest appended.
    void PushSnapshot(float time, float yaw, const Vector3& position);
    // A world snapshot that did not report this creature: the newest state
    // is repeated at the new time.
    void PushUnreportedSnapshot(float time);
    // A message set the creature's state: every snapshot takes its current
    // rotation and position (the times stay), so it is shown there at once
    // instead of gliding from its old place.
    void SnapToCreature();

    // The position and yaw at renderTime from the snapshots, oldest first.
    // position starts as the current position and stays when the snapshots
    // neither bracket renderTime nor allow extrapolation; yaw is written only
    // when an answer was found (then true).
    static bool Interpolate(const InterpolationSnapshot snapshots[4], float renderTime, Vector3* position, float* yaw);

    // Oldest first.
    InterpolationSnapshot mSnapshots[4];
};
