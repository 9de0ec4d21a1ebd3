#pragma once

#include "util/array.h"
#include "util/math/quaternion.h"
#include "util/math/vector3.h"
#include "world/worldObject.h"

class ActionTarget;
class Creature;
class ParticleAttractionSource;
class ParticleSystem;

// Carries one particle system in the world for the scripts and skills that
// start effects: it updates the system, keeps its box filed in the terrain
// patches and draws it in the scene and translucent passes.
class ParticleSystemObject : public WorldObject
{
public:
    explicit ParticleSystemObject(World* world);
    ~ParticleSystemObject() override;

    void Render(const RenderContext& context, int pass) override;
    bool Update(float dt) override;

    // Carries the system (one reference) in place of the one carried so far.
    // The target is copied: an area target's sources read the copy, which
    // lasts as long as the carrier, whoever gave the target.
    void Attach(ParticleSystem* system, Creature* executor, ActionTarget* target);

private:
    void DestroyAttractionSources();
    void BindAttractionSource(const char* text, const char* key, Vector3* point, Quaternion* rotation,
                              Creature* executor, ActionTarget* target);

public:
    // Counted.
    ParticleSystem* mParticleSystem;
    // Owned: where the system's body and attraction points follow creatures,
    // bones, the target or the system itself.
    Array<ParticleAttractionSource*> mAttractionSources;
    bool mVisible;
    // Seconds left; -1 until the system ends by itself.
    float mLifetime;
    // Owned copy of the target given to Attach; null without one.
    ActionTarget* mTarget;
    // The animation-script event that started it, not owned; null otherwise.
    const void* mSourceEvent;
};
