#pragma once

#include "creatures/actionTarget.h"
#include "util/math/vector3.h"
#include "world/worldObject.h"

class Creature;
class NetPacket;
class ParticleSystemObject;
class World;

// What a client shows of a projectile the server announced: a particle
// system flying from the shooter to its target so that it arrives at the
// announced world time, following a target that moves. Without its
// particle system it still flies, unseen, and ends on time.
class ProjectileVisual : public WorldObject
{
public:
    ProjectileVisual(World* world, Creature* source, const ActionTarget& target, float arrivalTime,
                     const char* particleFile);
    ~ProjectileVisual() override;

    // False once it has arrived, or when its particle system ended first.
    bool Update(float seconds) override;
    void Render(const RenderContext& context, int pass) override;

    // Where it is now.
    Vector3 GetPosition() override { return mFlightPosition; }
    // Where it flies to: the target's place, a creature's at 0.7 of its
    // height.
    Vector3 GetAimPoint() const;

    // Owned; null when the particle system did not load.
    ParticleSystemObject* mCarrier = nullptr;
    // The shooter; not counted.
    Creature* mSource = nullptr;
    ActionTarget mTarget;
    float mArrivalTime = 0.0f;
    Vector3 mFlightPosition;
};

// The server's announcement of a projectile: the visual joins the client
// world. A message for an unknown shooter or with an unsafe file name is
// refused with a log line.
void HandleSpawnProjectile(World* world, NetPacket& packet);
