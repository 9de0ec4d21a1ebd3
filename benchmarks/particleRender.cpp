// Writing particles into the shared batch on the null device: a full kind of
// billboards, and lit mesh particles (the device draws nothing, so this is
// the work done on the processor each frame).
#include "client/renderer.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "util/math/matrix.h"
#include "world/particleSystem.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{
// One particle system with a single emitter and a single kind. A benchmark sets up the kind, adds
// particles and then renders the system repeatedly.
struct Scene
{
    Scene()
    {
        mWindow = CreateProgramWindow("benchmark", 0, 0, 64, 64, true);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        Matrix view, projection;
        const Vector3 eye(0, 2, -10), at(0, 0, 0), up(0, 1, 0);
        MatrixLookAtLH(&view, &eye, &at, &up);
        MatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 0.5f, 100.0f);
        mDevice->SetTransformationView(view);
        mDevice->SetTransformationProjection(projection);
        mSystem = new ParticleSystem(nullptr);
        mSystem->mBatch = AcquireParticleBatch();
        ParticleEmitter* emitter = new ParticleEmitter();
        mSystem->mEmitters.Add(emitter);
        mKind = new ParticleKind();
        emitter->mKinds.Add(mKind);
    }
    ~Scene()
    {
        // The mesh benchmark points this at a local mesh declared after the scene. That mesh is
        // already gone when this destructor runs, so the pointer has to be cleared before the
        // system is released.
        mKind->mMesh = nullptr;
        mSystem->Release();
        // Reset by hand because members are destroyed only after this body, which would leave the
        // device outliving its window.
        mDevice.reset();
        DestroyProgramWindow(mWindow);
    }
    void AddParticles(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The braces zero every field that is not set below.
            Particle particle{};
            // Rows of 100, spaced 0.1 apart, over seven depths: i = 250 gives (0, -4.8, 5). With
            // 15000 particles there are 150 rows.
            particle.mPosition = Vector3(float(i % 100) * 0.1f - 5.0f, float(i / 100) * 0.1f - 5.0f, float(i % 7));
            particle.mRotation = Quaternion(0, 0, 0, 1);
            particle.mSize = Vector3(0.5f, 0.5f, 0.5f);
            particle.mColor = 0xFF808080u;
            particle.mLife = 1.0f;
            mKind->mParticles.Add(particle);
        }
    }

    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    ParticleSystem* mSystem = nullptr;
    // Borrowed from the system through its emitter, so it must not be used after the system is
    // released.
    ParticleKind* mKind = nullptr;
};

void BM_BillboardKind(benchmark::State& state)
{
    Scene scene;
    scene.mKind->mType = ParticleKind::kTypeBillboard;
    scene.AddParticles(int(state.range(0)));
    const RenderContext context = MakeRenderContext(scene.mDevice.get());
    for (auto _ : state)
    {
        scene.mSystem->Render(context, RENDER_PASS_GROUND_DECALS);
        benchmark::DoNotOptimize(scene.mSystem->mBatch->mNumVertices);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BillboardKind)->Arg(1000)->Arg(15000);

void BM_LitMeshKind(benchmark::State& state)
{
    Scene scene;
    // A 24-vertex, 12-triangle box stands for a small debris mesh.
    TriangleList mesh(12, 24, kParticleBatchFormat);
    // The offsets are looked up by name, so this setup still works if the format's layout changes.
    const int position = mesh.GetVertexComponentOffset("position");
    const int normal = mesh.GetVertexComponentOffset("normal");
    for (unsigned i = 0; i < 24; ++i)
    {
        // The low three bits of i pick a corner of a unit cube: i = 5 gives (1, 0, 1). The 24
        // vertices are therefore the eight corners three times over.
        const Vector3 p(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
        const Vector3 n(0, 1, 0);
        std::memcpy(mesh.mVertices + i * mesh.mVertexStride + position, &p, sizeof(p));
        std::memcpy(mesh.mVertices + i * mesh.mVertexStride + normal, &n, sizeof(n));
    }
    // Twelve triangles need 36 indices. They run through the 24 vertices and then start again, so
    // they stay in range but do not form the faces of a real box.
    for (unsigned i = 0; i < 36; ++i)
        mesh.mTriangles[i] = uint16_t(i % 24);
    // The arrays were written directly, so the counts have to be set to match.
    mesh.mNumVertices = 24;
    mesh.mNumTriangles = 12;
    scene.mKind->mType = ParticleKind::kTypeMesh;
    scene.mKind->mMesh = &mesh;
    // The second argument switches lighting, and both runs use 1000 particles, so their difference
    // is the cost of lighting.
    scene.mKind->mIsLit = state.range(1) != 0;
    scene.mKind->mWriteZ = true;
    scene.AddParticles(int(state.range(0)));
    const RenderContext context = MakeRenderContext(scene.mDevice.get());
    for (auto _ : state)
    {
        scene.mSystem->Render(context, RENDER_PASS_SCENE);
        benchmark::DoNotOptimize(scene.mSystem->mBatch->mNumVertices);
    }
    // The rate is per particle; each one stands for 24 mesh vertices.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LitMeshKind)->Args({1000, 0})->Args({1000, 1});
} // namespace
