#pragma once

#include "audio/audioSample.h"

#include <vector>

class SoundDevice;
class Window;

// Owns the sound device and the cache of loaded samples. Everything runs on
// the thread that made it; servers never make one.
class AudioManager3
{
  public:
    // Opens the default playback device. Without one every load yields no
    // sample and the game runs silent. The window may be null: voices stay
    // audible when it loses the focus.
    explicit AudioManager3(Window* window);
    ~AudioManager3();
    AudioManager3(const AudioManager3&) = delete;
    AudioManager3& operator=(const AudioManager3&) = delete;

    // A counted reference to the sample of that path, decoded on its first
    // load; the caller releases it. Null when there is no device, the file is
    // missing or not a usable Ogg Vorbis stream, or the flags ask for
    // streaming. Later loads of the same path share the sample whatever their
    // flags.
    AudioSample* LoadSample(const char* path, unsigned flags);

    bool HasDevice() const { return mDevice != nullptr; }
    SoundDevice* GetDevice() const { return mDevice; }
    unsigned long long GetTotalSampleBytes() const { return mTotalSampleBytes; }
    double GetTotalDecodeSeconds() const { return mTotalDecodeSeconds; }
    unsigned GetNumSamples() const { return static_cast<unsigned>(mSamples.size()); }

    // Larger decoded samples are refused: their size comes from the file.
    static constexpr unsigned long long kMaxSampleBytes = 256ull << 20;

  private:
    friend class AudioSample;
    void Forget(AudioSample* sample);

    SoundDevice* mDevice = nullptr;
    std::vector<AudioSample*> mSamples;
    unsigned long long mTotalSampleBytes = 0;
    double mTotalDecodeSeconds = 0.0;
};
