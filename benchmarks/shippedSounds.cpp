#include "audio/audioManager3.h"
#include "platform/storage/storage.h"

#include "mireluneSourcePaths.h"

#include <benchmark/benchmark.h>

namespace
{
// Decoding a shipped sound into its voice buffers, as the client does when a
// creature, an object or the interface first asks for it: a short effect, an
// ambient loop and a half-minute stereo music tune.
void BM_LoadShippedSound(benchmark::State& state, const char* path)
{
    GetStorage()->SetRoot(MIRELUNE_GAME_DIR);
    AudioManager3 manager(nullptr);
    if (!manager.HasDevice())
    {
        state.SkipWithError("no OpenAL playback device (set ALSOFT_DRIVERS=null)");
        GetStorage()->SetRoot("");
        return;
    }
    for (auto _ : state)
    {
        // Releasing the only reference takes the sample out of the cache, so
        // every load decodes again.
        AudioSample* sample = manager.LoadSample(path, AUDIO_SAMPLE_VOLUME | AUDIO_SAMPLE_PAN);
        if (!sample)
        {
            state.SkipWithError("the sound does not load");
            break;
        }
        benchmark::DoNotOptimize(sample->GetSize());
        sample->Release();
    }
    GetStorage()->SetRoot("");
}
} // namespace

BENCHMARK_CAPTURE(BM_LoadShippedSound, swing, "data/audio/combat/swing_1.ogg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadShippedSound, windLoop, "data/audio/ambient/wind_loop.ogg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadShippedSound, menuMusic, "data/audio/music/menu_music.ogg")->Unit(benchmark::kMillisecond);
