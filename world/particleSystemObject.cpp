#include "world/particleSystemObject.h"

#include "client/renderer.h"
#include "world/liveCounts.h"
#include "world/particleSystem.h"
#include "world/world.h"

ParticleSystemObject::ParticleSystemObject(World* world)
    : WorldObject(world), mParticleSystem(nullptr), mVisible(true), mLifetime(-1.0f), mSourceEvent(nullptr)
{
    mWorldId.SetType(WorldId::PARTICLE_SYSTEM_OBJECT);
    ++gLiveParticleSystemObjects;
}

ParticleSystemObject::~ParticleSystemObject()
{
    if (mParticleSystem != nullptr)
    {
        mParticleSystem->Release();
        mParticleSystem = nullptr;
    }
    --gLiveParticleSystemObjects;
}

void ParticleSystemObject::Attach(ParticleSystem* system, Creature*, ActionTarget*)
{
    if (system != nullptr)
    {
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
    }
}

void ParticleSystemObject::Render(Device3D* device, int pass)
{
    if (mVisible && mParticleSystem != nullptr && (pass == RENDER_PASS_SCENE || pass == RENDER_PASS_GROUND_DECALS))
    {
        mParticleSystem->Render(device);
    }
}

bool ParticleSystemObject::Update(float dt)
{
    if (mParticleSystem == nullptr)
    {
        return false;
    }
    const bool running = mParticleSystem->Update(dt);
    if (mLifetime != -1.0f)
    {
        mLifetime -= dt;
        if (mLifetime < 0.0f)
        {
            return false;
        }
    }
    if (running)
    {
        mBoundingBox = mParticleSystem->mBoundingBox;
        if (mWorld != nullptr)
        {
            mWorld->UpdateObjectPatches(this);
        }
    }
    return running;
}
