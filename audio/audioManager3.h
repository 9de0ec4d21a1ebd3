#pragma once

#include "audio/audioSample.h"

#include <vector>

class SoundDevice;
class Window;

// A whole Ogg Vorbis file decoded to 16-bit interleaved samples.
struct DecodedSound
{
    unsigned mChannels = 0;
    unsigned mRate = 0;
    std::vector<char> mPcm;
};

// Decodes a file of the game folder from its first sample. A file of several
// streams joined end to end keeps the leading streams that share the first
// one's channels and rate, with a warning; the rest is cut. False, with a log
// line, for a missing, damaged or unusable file (1 or 2 channels at up to
// 192 kHz, no longer than maxBytes decoded); a missing file logs nothing.
bool DecodeOggFile(const char* path, unsigned long long maxBytes, DecodedSound& out);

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
    // A counted reference to the cached sample of that path, or null.
    AudioSample* FindSample(const char* path);
    // A counted reference to a sample of what DecodeOggFile gave for path
    // (decoded on any thread), cached as LoadSample caches; the cached one
    // when the path is already loaded. Null without a device, for an empty
    // sound or for the flags LoadSample refuses.
    AudioSample* AddDecodedSample(const char* path, unsigned flags, const DecodedSound& decoded);

    bool HasDevice() const { return mDevice != nullptr; }
    SoundDevice* GetDevice() const { return mDevice; }
    unsigned long long GetTotalSampleBytes() const { return mTotalSampleBytes; }
    double GetTotalDecodeSeconds() const { return mTotalDecodeSeconds; }
    unsigned GetNumSamples() const { return static_cast<unsigned>(mSamples.size()); }
    // A loaded sample by its place in the cache, for listings (null past the
    // end); the cache itself stays the manager's to change.
    const AudioSample* GetSample(unsigned index) const { return index < mSamples.size() ? mSamples[index] : nullptr; }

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
