#pragma once

#include "util/sharedObject.h"

class AudioManager3;
class AudioSample;
class SoundBuffer;

// Load flags.
enum AudioSampleFlags : unsigned
{
    AUDIO_SAMPLE_STREAMED = 1, // not supported: such a load yields no sample
    AUDIO_SAMPLE_3D = 2,
    AUDIO_SAMPLE_VOLUME = 4,
    AUDIO_SAMPLE_PAN = 8,
};

// Play flags.
enum AudioPlayFlags : unsigned
{
    AUDIO_PLAY_LOOPING = 1,
};

// The handle of one playing voice of a sample; valid while the sample lives.
class AudioVoice
{
public:
    void Stop();
    void SetVolume(float volume);
    void SetPan(float pan);
    void SetPosition(float seconds);
    float GetLength() const;

    int mId = 0;
    AudioSample* mSample = nullptr;
};

// A decoded sound that can play up to eight times at once: voice 0 holds the
// PCM, voices 1 to 7 share it.
class AudioSample : public SharedObject
{
public:
    static constexpr int kVoices = 8;

    ~AudioSample() override;

    // The first voice not playing, started; null when all eight play. Volume
    // 0..1, pan -1 (left) .. 1 (right).
    AudioVoice* Play(unsigned flags, float volume, float pan);
    // One voice, or every voice for id -1.
    void Stop(int id);
    void SetVolume(float volume, int id);
    void SetPan(float pan, int id);
    // Wraps positions past the end back into the sample.
    void SetPosition(int id, float seconds);

    const char* GetName() const { return mName; }
    unsigned GetNameHash() const { return mNameHash; }
    unsigned GetFlags() const { return mFlags; }
    unsigned GetBytesPerSecond() const { return mBytesPerSecond; }
    float GetLength() const { return mLength; }
    unsigned GetSize() const { return mSize; }
    // The voice's sound buffer (null only for an id out of range).
    SoundBuffer* GetVoiceBuffer(int id) const;

private:
    friend class AudioManager3;
    AudioSample() = default;
    void SetVoiceVolume(int id, float volume);
    void SetVoicePan(int id, float pan);

    SoundBuffer* mVoiceBuffers[kVoices] = {};
    AudioVoice mVoices[kVoices];
    float mVolumeCache[kVoices] = {};
    float mPanCache[kVoices] = {};
    char* mName = nullptr;
    unsigned mNameHash = 0;
    unsigned mFlags = 0;
    unsigned mBytesPerSecond = 0;
    float mLength = 0.0f;
    unsigned mSize = 0;
    // The manager whose cache lists this sample; null once the manager is gone.
    AudioManager3* mManager = nullptr;
};

// A volume 0..1 in hundredths of a decibel: 0 at 1 and above, -10000 at 0 and
// below; values under 10^-5 come out below -10000, which voices refuse.
int AudioVolumeToHundredthsOfDecibel(float volume);
// A pan -1..1 in hundredths (-10000..10000), truncated.
int AudioPanToHundredths(float pan);

// The OV_* name of a vorbisfile error code; "Unknown" for any other value.
const char* GetOggErrorName(int code);
