// The start screen's ring of characters: the six shipped classes and two
// free-slot placeholders as the ring places them, posed, drawn into the
// picture (1024 x 1024 on the screen) and shown over an 800 x 600 scene, on the OpenGL
// device (Mesa's software rasteriser under a virtual display where no card
// is). Reading a pixel at the end of each frame waits for the rasteriser,
// so the time per iteration is the whole frame's cost of the previews.
#include "client/characterPreview.h"
#include "app/application.h"
#include "app/settings.h"
#include "client/renderer.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "world/particleSystemManager.h"

#include "benchmarks/support/benchWindow.h"
#include "mireluneSourcePaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kPi = 3.14159265f;
const char* const kFigures[] = {
    "Templar", "Reaver", "Witch", "Shadowblade", "Seeker", "Prowler", "emptyCharacterSlot", "emptyCharacterSlot"};
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

struct Ring
{
    bool Open(unsigned quality, unsigned pictureSize)
    {
        if (!WindowSystemAvailable())
            return false;
        GetStorage()->SetRoot(MIRELUNE_GAME_DIR);
        window = CreateProgramWindow("bench", 0, 0, kWidth, kHeight, false);
        if (window == nullptr)
            return false;
        device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        gSettings.mLightPosition[0] = 0.0f;
        gSettings.mLightPosition[1] = 6000.0f;
        gSettings.mLightPosition[2] = 4500.0f;
        gSettings.mShaderQuality = quality;
        LoadRendererPrograms(device.get());
        if (!device->SceneBegin())
            return false;
        device->SceneEnd();
        preview = std::make_unique<CharacterPreview>(pictureSize);
        for (const char* figure : kFigures)
            if (preview->AddClass(figure, "", "Light") < 0)
                return false;
        // The free slots' placeholders are drawn see-through.
        for (unsigned i = 6; i < preview->GetCount(); ++i)
            preview->SetOpacity(i, 0.45f);
        return true;
    }
    ~Ring()
    {
        preview.reset();
        ReleaseRendererPrograms();
        gParticleSystemManager.Clear();
        CloseBenchWindow(device, window);
    }
    Window* window = nullptr;
    std::unique_ptr<Device3D> device;
    std::unique_ptr<CharacterPreview> preview;
};

void BM_StartScreenRing(benchmark::State& state)
{
    Ring ring;
    if (!ring.Open(unsigned(state.range(0)), unsigned(state.range(1))))
    {
        state.SkipWithError("no display or a figure did not load");
        return;
    }
    CharacterPreview& preview = *ring.preview;
    PreviewView view;
    view.mEye = Vector3(0.0f, 3.5f, 8.0f);
    view.mTarget = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 up(0.0f, 8.0f, 3.5f);
    Vec3Normalize(&up, &up);
    view.mUp = up;
    view.mAspect = float(kWidth) / float(kHeight);
    const float width = 480.0f * float(kWidth) / float(kHeight);
    const FloatRect rect{(float(kWidth) - width) / 2.0f, float(kHeight) / 2.0f - 340.0f, (float(kWidth) + width) / 2.0f,
                         float(kHeight) / 2.0f + 140.0f};
    const unsigned count = preview.GetCount();
    float angle = 0.0f;
    for (auto _ : state)
    {
        // The ring keeps turning, as it does towards a new choice.
        angle += 0.02f;
        for (unsigned i = 0; i < count; ++i)
        {
            const float yaw = -angle + float(i) * 2.0f * kPi / float(count);
            preview.Place(i, Vector3(2.0f * std::sin(yaw), 0.0f, 2.0f * std::cos(yaw)), yaw);
        }
        preview.Update(1.0f / 60.0f);
        preview.Render(ring.device.get(), view);
        ring.device->SceneBegin();
        ring.device->SceneClear(0xFF203040);
        preview.Draw(ring.device.get(), rect, 1.0f);
        ring.device->SceneEnd();
        std::vector<uint32_t> pixels;
        unsigned w = 0, h = 0;
        ring.device->ReadPixels(pixels, w, h);
        ring.device->ScenePresent();
    }
    state.counters["figures"] = count;
}
} // namespace

// Shader quality 0 to 2 with the screen's 1024 x 1024 picture, and quality 1
// with a picture of half the side, to tell the figures' cost from the fill.
BENCHMARK(BM_StartScreenRing)
    ->Args({0, 1024})
    ->Args({1, 1024})
    ->Args({2, 1024})
    ->Args({1, 512})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
