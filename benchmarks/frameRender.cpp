// A frame of the shipped valley with 64 wolves in view, drawn by the frame
// render on the OpenGL device (Mesa's software rasteriser under a virtual
// display where no card is). The processor's time per pass is reported as
// counters; where the rasteriser runs on the calling thread its work is in
// them too, so the "gpuWait" counter (the time to finish the frame's drawing
// after the last pass) is reported apart.
#include "app/application.h"
#include "app/settings.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "world/particleSystemManager.h"
#include "world/renderContext.h"
#include "world/world.h"

#include "benchmarks/support/benchWindow.h"
#include "mireluneSourcePaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned kCreatures = 64;

struct Valley
{
    bool Open(unsigned quality)
    {
        if (!WindowSystemAvailable())
            return false;
        GetStorage()->SetRoot(MIRELUNE_GAME_DIR);
        window = CreateProgramWindow("bench", 0, 0, 640, 480, false);
        if (window == nullptr)
            return false;
        device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        gSettings.mLightPosition[0] = 0.4f;
        gSettings.mLightPosition[1] = 1.0f;
        gSettings.mLightPosition[2] = 0.5f;
        gSettings.mShaderQuality = quality;
        gSettings.mUseShadowMapping = quality > 0;
        gSettings.mRenderCloudShadows = quality > 0;
        gSettings.mRenderDOF = quality == 2;
        gSettings.mShadowMapResolution = 1024;
        LoadRendererPrograms(device.get());
        world = std::make_unique<World>(World::kClient);
        if (!world->Load("vale", nullptr))
            return false;
        RecreateRenderTargets(nullptr);
        // A pack on the meadow left of the bridge, in an 8 x 8 grid.
        for (unsigned i = 0; i < kCreatures; ++i)
        {
            Creature* creature = new Creature(world.get());
            if (!creature->Load("data/creatures/monsters/wolf.xml"))
            {
                creature->OnRemovedFromWorld();
                creature->Release();
                return false;
            }
            Vector3 position(132.0f + float(i % 8) * 2.5f, 0.0f, -70.0f - float(i / 8) * 2.5f);
            position.y = world->GetHeight(position);
            creature->SetPosition(position);
            creature->SetRotation(float(i) * 0.7f);
            world->AddObject(creature);
            creature->Release();
        }
        world->Update(0.0f);
        camera.mEye = Vector3(160, 14, -40);
        camera.mTarget = Vector3(140, 0, -85);
        return true;
    }
    ~Valley()
    {
        world.reset();
        ReleaseRenderTargets();
        ReleaseRendererPrograms();
        gRenderList.Clear();
        gParticleSystemManager.Clear();
        if (device != nullptr)
        {
            device->Release(gSkyDomeTexture);
            device->Release(gCloudTexture);
            device->Release(gSkyDomeMesh);
        }
        CloseBenchWindow(device, window);
    }
    Window* window = nullptr;
    std::unique_ptr<Device3D> device;
    std::unique_ptr<World> world;
    FrameCamera camera;
};

void BM_FrameOfTheValley(benchmark::State& state)
{
    Valley valley;
    if (!valley.Open(unsigned(state.range(0))))
    {
        state.SkipWithError("no display or the level did not load");
        return;
    }
    double ticksPerSecond = 0.0;
    {
        const uint64_t start = ReadTimeStampCounter();
        const auto begin = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(50))
        {
        }
        ticksPerSecond = double(ReadTimeStampCounter() - start) / 0.05;
    }
    PassTimes sum;
    uint64_t wait = 0;
    unsigned drawn = 0;
    for (auto _ : state)
    {
        valley.world->Update(1.0f / 60.0f);
        UpdateWind(1.0f / 60.0f);
        RenderScene(valley.device.get(), valley.world.get(), valley.camera, 1.0f / 60.0f);
        const uint64_t before = ReadTimeStampCounter();
        // Reading a pixel waits until the rasteriser has finished the frame.
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        valley.device->ReadPixels(pixels, width, height);
        wait += ReadTimeStampCounter() - before;
        PresentFrame(valley.device.get(), true);
        const PassTimes& t = gPassTimes;
        sum.mVisibleSet += t.mVisibleSet;
        sum.mShadowMaps += t.mShadowMaps;
        sum.mReflection += t.mReflection;
        sum.mDepthOfField += t.mDepthOfField;
        sum.mScene += t.mScene;
        sum.mWaterAndGrass += t.mWaterAndGrass;
        sum.mComposite += t.mComposite;
        sum.mOverlays += t.mOverlays;
        drawn = unsigned(gRendererState.mDrawnCreatures);
    }
    const double frames = double(state.iterations());
    auto ms = [&](uint64_t ticks) { return double(ticks) / ticksPerSecond * 1000.0 / frames; };
    // The visible set with, at quality 0, the creature shadow atlas before it.
    state.counters["visibleSetMs"] = ms(sum.mVisibleSet);
    state.counters["shadowMapsMs"] = ms(sum.mShadowMaps);
    state.counters["reflectionMs"] = ms(sum.mReflection);
    state.counters["depthOfFieldMs"] = ms(sum.mDepthOfField);
    state.counters["sceneMs"] = ms(sum.mScene);
    state.counters["waterGrassMs"] = ms(sum.mWaterAndGrass);
    state.counters["compositeMs"] = ms(sum.mComposite);
    state.counters["overlaysMs"] = ms(sum.mOverlays);
    state.counters["gpuWaitMs"] = ms(wait);
    state.counters["creaturesDrawn"] = drawn;
}
} // namespace

BENCHMARK(BM_FrameOfTheValley)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);
