// Particle-system files are content that players can swap or download with a
// level. Whatever the file holds, loading it either fails or gives a system
// whose slots fit the shared batch, and updating, cloning and releasing it
// stays finite and gives every shared resource back.
#include "world/particleSystem.h"
#include "app/application.h"
#include "fuzz/fuzzSupport.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "util/random.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// A scratch game folder with a texture and a mesh the corpus names, and a
// null device to load them.
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("particleSystem"))
    {
        return false;
    }
    std::filesystem::create_directories("data/particles");
    static Window* window = CreateProgramWindow("fuzz", 0, 0, 16, 16, true);
    // Given back before the graphics layer's own globals go at exit.
    gApplication.mDevice = new Device3D(window, true);
    std::atexit(
        []
        {
            delete gApplication.mDevice;
            gApplication.mDevice = nullptr;
        });
    Texture texture(32, 16, gApplication.mDevice, TextureFlags::Lockable | TextureFlags::ThirtyTwoBit);
    TriangleList mesh(1, 3, 0x152);
    mesh.mNumTriangles = 1;
    mesh.mNumVertices = 3;
    return texture.Save("data/textures/spark.dds") && mesh.Save("data/meshes/shard.itlb");
}

void CheckSystem(ParticleSystem* system)
{
    int total = 0;
    for (ParticleEmitter* emitter : system->mEmitters)
    {
        for (ParticleKind* kind : emitter->mKinds)
        {
            Check(kind->mParticles.Size() <= unsigned(ParticleSystem::kMaxParticlesPerKind));
            Check(int(kind->mParticles.Size()) == kind->mMaxParticles);
            Check(!kind->mNodes.IsEmpty() && !kind->mAnimationFrames.IsEmpty());
            total += kind->mMaxParticles;
        }
        Check(!emitter->mNodes.IsEmpty());
        Check(emitter->mCurrentNode < emitter->mNodes.Size() && emitter->mNextNode < emitter->mNodes.Size());
    }
    Check(total <= ParticleSystem::kMaxParticlesPerSystem);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (32u << 10))
    {
        return 0;
    }
    {
        std::ofstream file("data/particles/fuzz.xml", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    SeedRand15(unsigned(size));
    World world(World::kClient);
    ParticleSystem* system = new ParticleSystem(nullptr);
    if (system->LoadFile("data/particles/fuzz.xml"))
    {
        CheckSystem(system);
        ParticleSystem* clone = system->Clone(&world);
        CheckSystem(clone);
        clone->Reset();
        clone->SetPosition(Vector3(10, 0, -10));
        clone->SetRotation(Vector3(0.1f, 1.0f, 0.0f));
        clone->SetScale(2.0f);
        const float steps[] = {0.0f, 0.016f, 0.3f, 0.05f, 1.0f};
        for (float dt : steps)
        {
            clone->Update(dt);
            CheckSystem(clone);
        }
        clone->SetLifetime(0.2f);
        clone->Update(0.1f);
        clone->Release();
    }
    system->Release();
    Check(!ParticleBatchExists());
    return 0;
}
