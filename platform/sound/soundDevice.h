#pragma once

// The sound layer: a playback device with PCM buffers, in the terms the game's
// audio code is written in. A buffer is one voice; duplicates share the PCM of
// the buffer they were made from and play independently. Volumes are in
// hundredths of a decibel (-10000 silence .. 0 full), pans in hundredths of a
// decibel of attenuation of the opposite side (-10000 left .. 10000 right).
//
// Everything here runs on the thread that made the device; nothing is locked.

#include <cstdint>
#include <memory>

// Buffer capabilities (bit values the callers pass).
enum SoundBufferCaps : unsigned
{
    SOUND_CAPS_3D = 0x10,
    SOUND_CAPS_PAN = 0x40,
    SOUND_CAPS_VOLUME = 0x80,
    SOUND_CAPS_GLOBAL_FOCUS = 0x8000,
};

constexpr int SOUND_VOLUME_MIN = -10000;
constexpr int SOUND_VOLUME_MAX = 0;
constexpr int SOUND_PAN_LEFT = -10000;
constexpr int SOUND_PAN_RIGHT = 10000;

struct SoundBufferDescription
{
    unsigned mCaps = 0;
    unsigned mChannels = 1; // 1 or 2
    unsigned mSamplesPerSecond = 44100;
    unsigned mBitsPerSample = 16; // 16 only
    unsigned mBlockAlign = 2;     // channels x 2
    unsigned mAverageBytesPerSecond = 88200;
    unsigned mBufferBytes = 0;
};

// Hundredths of a decibel to a linear gain (0 for the minimum).
float SoundVolumeToGain(int hundredthsOfDecibel);

struct SoundBufferData;

class SoundBuffer
{
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // The whole buffer's memory for filling. Unlock uploads the first
    // bytesWritten bytes (the rest is silence) and frees the copy; locking
    // again starts from silence. Duplicates cannot be locked.
    bool Lock(void** data, unsigned* bytes);
    bool Unlock(unsigned bytesWritten);

    // A new voice on the same PCM, with this buffer's caps; null on failure.
    SoundBuffer* Duplicate();

    bool IsPlaying() const;
    // Starts from the current position (the start once it has played out).
    bool Play(bool looping);
    // Halts and keeps the position, so that Play continues from there.
    void Stop();

    // False without the volume capability or outside -10000..0; the voice
    // then keeps its previous volume.
    bool SetVolume(int hundredthsOfDecibel);
    int GetVolume() const { return mVolume; }
    // False without the pan capability; clamps to -10000..10000.
    bool SetPan(int pan);
    int GetPan() const { return mPan; }
    // Byte offset into the PCM; false past its end.
    bool SetCurrentPosition(unsigned byteOffset);
    unsigned GetCurrentPosition() const;
    // World position of a voice made with the 3D capability.
    bool SetPosition3D(float x, float y, float z);

    unsigned GetCaps() const;
    unsigned GetSize() const;
    // The OpenAL gain and source position the voice currently has, for tests
    // of the mapping.
    float GetOutputGain() const;
    void GetOutputPosition(float* x, float* y, float* z) const;

private:
    friend class SoundDevice;
    explicit SoundBuffer(std::shared_ptr<SoundBufferData> data);
    // The voice's OpenAL source, made with the voice's volume, pan and
    // position when it is first needed; false when the device has none left.
    bool AcquireSource() const;
    void ApplyPan() const;

    std::shared_ptr<SoundBufferData> mData;
    mutable unsigned mSource = 0;
    int mVolume = 0;
    int mPan = 0;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
};

class SoundDevice
{
public:
    // Opens the default playback device; null when there is none (the game
    // then runs silent). One device at a time.
    static SoundDevice* Create();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Null when the description is not a 16-bit mono or stereo PCM format or
    // the size is not a whole number of blocks.
    SoundBuffer* CreateBuffer(const SoundBufferDescription& description);

    // The listener of 3D voices.
    void SetListener(float x, float y, float z, float forwardX, float forwardY, float forwardZ, float upX, float upY,
                     float upZ);

    const char* GetName() const;

private:
    SoundDevice() = default;
    void* mDevice = nullptr;
    void* mContext = nullptr;
};
