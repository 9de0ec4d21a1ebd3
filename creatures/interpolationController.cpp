/*
 * Shows a creature where the server's reports place it, slightly in the past. Pushes keep four
 * states in time order; each update picks the pair around the delayed time and blends them, or
 * carries the last movement on for a short while when no later state has come. The height is not
 * taken from the reports but from the world's ground under the resulting point.
 */
#include "creatures/interpolationController.h"

#include "creatures/attack.h"
#include "creatures/creature.h"
#include "world/world.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
}

InterpolationController::InterpolationController(Creature* creature) : CreatureController(creature), mSnapshots{} {}

void InterpolationController::ResetSnapshots(float time, float yaw, const Vector3& position)
{
    for (InterpolationSnapshot& snapshot : mSnapshots)
        snapshot = {time, yaw, position};
}

void InterpolationController::PushSnapshot(float time, float yaw, const Vector3& position)
{
    for (int i = 0; i < 3; ++i)
        mSnapshots[i] = mSnapshots[i + 1];
    mSnapshots[3] = {time, yaw, position};
}

void InterpolationController::PushUnreportedSnapshot(float time)
{
    // Two equal newest positions also mean zero velocity, so extrapolating from them keeps the
    // creature in place.
    const InterpolationSnapshot newest = mSnapshots[3];
    PushSnapshot(time, newest.yaw, newest.position);
}

// Call it after the creature has its new rotation and position, since these are what gets copied.
void InterpolationController::SnapToCreature()
{
    for (InterpolationSnapshot& snapshot : mSnapshots)
    {
        snapshot.yaw = mCreature->mRotation;
        snapshot.position = mCreature->mPosition;
    }
}

bool InterpolationController::Interpolate(const InterpolationSnapshot snapshots[4], float renderTime, Vector3* position,
                                          float* yaw)
{
    int prev = -1, later = -1;
    // Relies on ascending times. With 1.0, 1.1, 1.2, 1.3 and a renderTime of 1.15, prev is 1 and
    // later is 2.
    for (int i = 0; i < 4; ++i)
    {
        if (snapshots[i].time > renderTime)
        {
            later = i;
            break;
        }
        prev = i;
    }
    const int prevprev = prev > 0 ? prev - 1 : -1;

    if (prev >= 0 && later >= 0)
    {
        const InterpolationSnapshot& a = snapshots[prev];
        const InterpolationSnapshot& b = snapshots[later];
        // b.time > renderTime >= a.time, so the span is above 0.
        float t = (b.time - renderTime) / (b.time - a.time);
        // t is the weight of the older state: 1 at a, 0 at b.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        *position = a.position * t + b.position * (1.0f - t);
        // Turns the short way round. From yaw 3.0 to -3.0, d is 6.0 and becomes about -0.28, so
        // halfway the yaw is about 3.14 instead of 0.
        float d = a.yaw - b.yaw;
        if (d > kPi)
            d -= 2.0f * kPi;
        else if (d < -kPi)
            d += 2.0f * kPi;
        *yaw = a.yaw - (1.0f - t) * d;
        return true;
    }
    // Reached with prev set only when no state is later than renderTime, so prev is the newest
    // one.
    if (prev >= 0 && prevprev >= 0 && renderTime - kExtrapolationLimit < snapshots[prev].time)
    {
        const InterpolationSnapshot& a = snapshots[prevprev];
        const InterpolationSnapshot& b = snapshots[prev];
        const float span = b.time - a.time;
        // Right after creation or a state change the states share one time:
        // there is no velocity to carry on with, so the creature holds still.
        if (span <= 0.0f)
            return false;
        const Vector3 velocity = (b.position - a.position) / span;
        *position = b.position + velocity * (renderTime - b.time);
        *yaw = b.yaw;
        return true;
    }
    return false;
}

void InterpolationController::Update(float dt)
{
    Creature* creature = mCreature;
    World* world = creature->mWorld;
    if (world == nullptr)
        return;
    const float renderTime = static_cast<float>(world->mTime) - kDelay;
    // These starting values stand when Interpolate finds no answer; the creature then keeps its
    // place but is still fitted to the ground.
    Vector3 position = creature->mPosition;
    float yaw = creature->mRotation;
    if (Interpolate(mSnapshots, renderTime, &position, &yaw))
        creature->SetRotation(yaw);

    const float ground = world->GetHeight(position);
    if (IsProwlerPet(creature))
    {
        // A pet glides to the ground, faster the further off it is and twice
        // as fast from below, so its hops do not look like teleports.
        const float y = creature->mPosition.y;
        float rate = std::fabs(y - ground);
        // Without this floor the glide would slow down ever more as it nears the ground.
        if (rate < 0.3f)
            rate = 0.3f;
        if (y < ground)
            rate *= 2.0f;
        // From y 2 to ground 0 with dt 0.05 the rate is 2 and y becomes 1.8; from y 0 to ground 2
        // the rate is 4 and y becomes 0.4.
        position.y = y * (1.0f - rate * dt) + ground * rate * dt;
    }
    else
        position.y = ground;
    creature->SetPosition(position);
}
