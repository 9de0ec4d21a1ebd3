#pragma once

#include "world/worldObject.h"

class ActionTarget;
class Creature;
class ParticleSystem;

// Carries one particle system in the world for the scripts and skills that
// start effects: it updates the system, keeps its box filed in the terrain
// patches and draws it in the scene and translucent passes.
class ParticleSystemObject : public WorldObject
{
public:
    explicit ParticleSystemObject(World* world);
    ~ParticleSystemObject() override;

    void Render(Device3D* device, int pass) override;
    bool Update(float dt) override;

    // Carries the system (one reference) in place of the one carried so far.
    void Attach(ParticleSystem* system, Creature* executor, ActionTarget* target);

    // Counted.
    ParticleSystem* mParticleSystem;
    bool mVisible;
    // Seconds left; -1 until the system ends by itself.
    float mLifetime;
    // The animation-script event that started it, not owned; null otherwise.
    const void* mSourceEvent;
};
