// Decodes outside bytes as an Ogg Vorbis sample, the way a mod's or a
// level's sound reaches the program, on a sound device without output.
// Decoding either refuses the file or gives a sample whose size fits its
// length and format, and whose voices play, seek and stop.
#include "audio/audioManager3.h"
#include "audio/audioSample.h"
#include "fuzz/fuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using FuzzSupport::Check;

namespace
{
AudioManager3* OpenManager()
{
    // No sound card is needed, and none is touched.
    setenv("ALSOFT_DRIVERS", "null", 0);
    static AudioManager3 manager(nullptr);
    if (!manager.HasDevice())
    {
        // Without a device every load is refused before decoding: there
        // would be nothing to test.
        std::fprintf(stderr, "oggSample: no sound device could be opened\n");
        std::abort();
    }
    return &manager;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = FuzzSupport::EnterScratchFolder("oggSample");
    static AudioManager3* manager = OpenManager();
    if (!ready || size > (1u << 20) || !FuzzSupport::WriteFile("fuzz.ogg", data, size))
    {
        return 0;
    }
    const unsigned flags =
        (size & 1) != 0 ? AUDIO_SAMPLE_3D | AUDIO_SAMPLE_VOLUME : AUDIO_SAMPLE_VOLUME | AUDIO_SAMPLE_PAN;
    AudioSample* sample = manager->LoadSample("fuzz.ogg", flags);
    if (sample == nullptr)
    {
        Check(manager->GetNumSamples() == 0);
        return 0;
    }
    Check(sample->GetSize() > 0 && sample->GetSize() <= AudioManager3::kMaxSampleBytes);
    Check(sample->GetBytesPerSecond() > 0);
    Check(std::isfinite(sample->GetLength()) && sample->GetLength() > 0.0f);
    AudioVoice* voice = sample->Play(0, 0.5f, -0.25f);
    Check(voice != nullptr);
    sample->SetPosition(voice->mId, sample->GetLength() * 2.5f);
    sample->Play(AUDIO_PLAY_LOOPING, 1.0f, 1.0f);
    sample->Stop(-1);
    sample->Release();
    Check(manager->GetNumSamples() == 0);
    return 0;
}
