/*
 * Carries a particle system through its life in the world. Attach takes a reference on the system,
 * copies the target and binds a source for each attraction text; Update then moves the sources,
 * runs the system and refiles the box; Render draws it in two passes. The sources hold pointers
 * into the system and may read the copied target, so they are destroyed before either is let go.
 */
#include "world/particleSystemObject.h"

#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "util/log.h"
#include "world/liveCounts.h"
#include "world/particleAttractionSource.h"
#include "world/particleSystem.h"
#include "world/renderContext.h"
#include "world/world.h"

ParticleSystemObject::ParticleSystemObject(World* world)
    : WorldObject(world), mParticleSystem(nullptr), mVisible(true), mLifetime(-1.0f), mTarget(nullptr),
      mSourceEvent(nullptr)
{
    mWorldId.SetType(WorldId::PARTICLE_SYSTEM_OBJECT);
    ++gLiveParticleSystemObjects;
}

ParticleSystemObject::~ParticleSystemObject()
{
    DestroyAttractionSources();
    if (mParticleSystem != nullptr)
    {
        mParticleSystem->Release();
        mParticleSystem = nullptr;
    }
    delete mTarget;
    --gLiveParticleSystemObjects;
}

void ParticleSystemObject::DestroyAttractionSources()
{
    for (ParticleAttractionSource* source : mAttractionSources)
        delete source;
    mAttractionSources.Clear();
}

// Makes one source that feeds point and, if given, rotation, both of them fields inside the
// carried system. An empty text means nothing to follow. A text that cannot be bound costs only
// this source and a warning; the effect still plays.
void ParticleSystemObject::BindAttractionSource(const char* text, const char* key, Vector3* point, Quaternion* rotation,
                                                Creature* executor, ActionTarget* target)
{
    if (text == nullptr || text[0] == '\0')
        return;
    ParticleAttractionSource* source = new ParticleAttractionSource();
    // An effect played at a place (an object's script, a projectile without
    // its thrower) has no creature or target to follow. What would follow
    // one stays with the system instead, where it was played: left unbound,
    // a point pulled on would drag the effect to the world's origin.
    const bool atPlace = source->Parse(text) &&
                         ((source->mSourceKind == ParticleAttractionSource::KIND_EXECUTOR && executor == nullptr) ||
                          (source->mSourceKind == ParticleAttractionSource::KIND_TARGET && target == nullptr));
    const bool bound =
        atPlace ? source->HoldAtSystem(mParticleSystem) : source->Init(text, mParticleSystem, executor, target);
    if (!bound)
    {
        delete source;
        LogWarning("Failed to create attractionSource from string \"%s\" for %s in particleSystem \"%s\"", text, key,
                   mParticleSystem->mFileName.GetText());
        return;
    }
    source->mPointToUpdate = point;
    source->mRotationToUpdate = rotation;
    mAttractionSources.Add(source);
}

void ParticleSystemObject::Attach(ParticleSystem* system, Creature* executor, ActionTarget* target)
{
    DestroyAttractionSources();
    delete mTarget;
    mTarget = target != nullptr ? new ActionTarget(*target) : nullptr;
    // From here on the sources are given the copy, not the caller's target.
    target = mTarget;
    if (system != nullptr)
    {
        // The new reference is taken before the old one is released, so attaching the system
        // already carried cannot destroy it in between.
        system->AddRef();
    }
    if (mParticleSystem != nullptr)
    {
        mParticleSystem->Release();
    }
    mParticleSystem = system;
    if (system != nullptr)
    {
        mIsTranslucent = system->mIsTranslucent;
        mCastsShadow = system->mCastsShadow;
        mMaterialKey = system->mMaterialKey;
        BindAttractionSource(system->mAttachTo, "attachTo", &system->mWorldPosition,
                             system->mAttachToInfluencesRotation ? &system->mOrientation : nullptr, executor, target);
        for (ParticleEmitter* emitter : system->mEmitters)
        {
            BindAttractionSource(emitter->mAttractionSource0, "emitter.attractionPoint0Source",
                                 &emitter->mAttractionPoint0, &emitter->mAttractionRotation0, executor, target);
            BindAttractionSource(emitter->mAttractionSource1, "emitter.attractionPoint1Source",
                                 &emitter->mAttractionPoint1, &emitter->mAttractionRotation1, executor, target);
            for (ParticleKind* kind : emitter->mKinds)
            {
                BindAttractionSource(kind->mAttractionSource0, "emitter.emitterParticle.attractionPoint0Source",
                                     &kind->mAttractionPoint0, nullptr, executor, target);
                BindAttractionSource(kind->mAttractionSource1, "emitter.emitterParticle.attractionPoint1Source",
                                     &kind->mAttractionPoint1, nullptr, executor, target);
            }
        }
    }
}

void ParticleSystemObject::Render(const RenderContext& context, int pass)
{
    if (mVisible && mParticleSystem != nullptr && (pass == RENDER_PASS_SCENE || pass == RENDER_PASS_GROUND_DECALS))
    {
        mParticleSystem->Render(context, pass);
    }
}

// Returns false once there is nothing left to run: no system, the lifetime used up, or the system
// ended by itself.
bool ParticleSystemObject::Update(float dt)
{
    if (mParticleSystem == nullptr)
    {
        return false;
    }
    // The sources go first, so that the system steps with this frame's points and not the last
    // frame's.
    for (ParticleAttractionSource* source : mAttractionSources)
        source->Update();
    const bool running = mParticleSystem->Update(dt);
    if (mLifetime != -1.0f)
    {
        // With 0.5 seconds left and steps of 0.2, the value goes to 0.3, 0.1 and -0.1, and the
        // third update ends the effect.
        mLifetime -= dt;
        if (mLifetime < 0.0f)
        {
            return false;
        }
    }
    if (running)
    {
        // The box is copied before the patches are updated, because the object is filed by it.
        mBoundingBox = mParticleSystem->mBoundingBox;
        if (mWorld != nullptr)
        {
            mWorld->UpdateObjectPatches(this);
        }
    }
    return running;
}
