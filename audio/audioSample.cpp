/*
 * Plays one decoded sound on up to eight buffers and converts volume and pan to the device's
 * units. Play picks an idle voice and returns a handle into the sample; the handle's methods pass
 * its id back to the sample, which acts on that buffer. Volume and pan go through per-voice
 * caches, so that repeating a value costs no device call.
 */
#include "audio/audioSample.h"

#include "audio/audioManager3.h"
#include "platform/sound/soundDevice.h"

#include <vorbis/codec.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace
{
// Forces the next volume or pan to reach the voice whatever its cache holds.
constexpr float kForceUpdate = -1000.0f;
} // namespace

int AudioVolumeToHundredthsOfDecibel(float volume)
{
    if (volume > 1.0f)
        return 0;
    // Not-a-number is silence as well: it must never reach the conversion.
    if (!(volume > 0.0f))
        return -10000;
    // Adding 0.5 before floor rounds to the nearest: 0.5 gives -602.06 and so -602, and 0.1 gives
    // -2000.
    return static_cast<int>(std::floor(2000.0 * std::log10(static_cast<double>(volume)) + 0.5));
}

int AudioPanToHundredths(float pan)
{
    // clamp lets not-a-number through, and converting that to int is undefined, so it becomes the
    // centre.
    if (std::isnan(pan))
        return 0;
    return static_cast<int>(std::clamp(pan, -1.0f, 1.0f) * 10000.0f);
}

const char* GetOggErrorName(int code)
{
    switch (code)
    {
    case OV_HOLE:
        return "OV_HOLE";
    case OV_EREAD:
        return "OV_EREAD";
    case OV_EFAULT:
        return "OV_EFAULT";
    case OV_EIMPL:
        return "OV_EIMPL";
    case OV_EINVAL:
        return "OV_EINVAL";
    case OV_ENOTVORBIS:
        return "OV_ENOTVORBIS";
    case OV_EBADHEADER:
        return "OV_EBADHEADER";
    case OV_EVERSION:
        return "OV_EVERSION";
    case OV_ENOTAUDIO:
        return "OV_ENOTAUDIO";
    case OV_EBADPACKET:
        return "OV_EBADPACKET";
    case OV_EBADLINK:
        return "OV_EBADLINK";
    case OV_ENOSEEK:
        return "OV_ENOSEEK";
    default:
        return "Unknown";
    }
}

AudioSample::~AudioSample()
{
    // Leaves the cache before anything is freed.
    if (mManager)
        mManager->Forget(this);
    for (SoundBuffer*& buffer : mVoiceBuffers)
    {
        if (buffer)
            buffer->Stop();
        delete buffer;
        buffer = nullptr;
    }
    std::free(mName);
}

SoundBuffer* AudioSample::GetVoiceBuffer(int id) const
{
    return id >= 0 && id < kVoices ? mVoiceBuffers[id] : nullptr;
}

AudioVoice* AudioSample::Play(unsigned flags, float volume, float pan)
{
    int id = 0;
    // The bounds test must come first, as id reaches kVoices when all are busy. A missing buffer
    // also ends the search.
    while (id < kVoices && mVoiceBuffers[id] && mVoiceBuffers[id]->IsPlaying())
        ++id;
    if (id == kVoices || !mVoiceBuffers[id])
        return nullptr;

    SoundBuffer* buffer = mVoiceBuffers[id];
    mVolumeCache[id] = kForceUpdate;
    mPanCache[id] = kForceUpdate;
    // Set before starting, so that the first moment is not heard at the levels of the voice's
    // previous use.
    SetVoiceVolume(id, volume);
    SetVoicePan(id, pan);
    buffer->Play((flags & AUDIO_PLAY_LOOPING) != 0);
    // The caches now hold the values just set and would swallow the repeat, so they are forced
    // again to send both to the playing voice.
    mVolumeCache[id] = kForceUpdate;
    mPanCache[id] = kForceUpdate;
    SetVoiceVolume(id, volume);
    SetVoicePan(id, pan);

    mVoices[id].mId = id;
    mVoices[id].mSample = this;
    // The handle belongs to the voice, not to this one play: once the voice is reused, an older
    // copy of the pointer controls the newer sound.
    return &mVoices[id];
}

void AudioSample::Stop(int id)
{
    assert(id >= -1 && "id >= -1");
    assert(id < kVoices && "id < 8");
    for (int i = 0; i < kVoices; ++i)
        if ((id == -1 || id == i) && mVoiceBuffers[i])
            mVoiceBuffers[i]->Stop();
}

void AudioSample::SetVoiceVolume(int id, float volume)
{
    if (mVolumeCache[id] == volume || !mVoiceBuffers[id])
        return;
    // The cache only follows what the voice accepted, so a refused value is
    // tried again next time.
    if (mVoiceBuffers[id]->SetVolume(AudioVolumeToHundredthsOfDecibel(volume)))
        mVolumeCache[id] = volume;
}

void AudioSample::SetVoicePan(int id, float pan)
{
    // The cache holds the clamped value, so a pan of 3 after a pan of 1 counts as a repeat.
    const float clamped = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    if (mPanCache[id] == clamped || !mVoiceBuffers[id])
        return;
    mVoiceBuffers[id]->SetPan(AudioPanToHundredths(clamped));
    mPanCache[id] = clamped;
}

void AudioSample::SetVolume(float volume, int id)
{
    assert(id >= -1 && id < kVoices && "id < 8");
    for (int i = 0; i < kVoices; ++i)
        if (id == -1 || id == i)
            SetVoiceVolume(i, volume);
}

void AudioSample::SetPan(float pan, int id)
{
    assert(id >= -1 && id < kVoices && "id < 8");
    for (int i = 0; i < kVoices; ++i)
        if (id == -1 || id == i)
            SetVoicePan(i, pan);
}

void AudioSample::SetPosition(int id, float seconds)
{
    assert(id >= 0 && id < kVoices && "id < 8");
    // Written as negated comparisons so that not-a-number, like zero and negative times, rewinds
    // to the start.
    if (!mVoiceBuffers[id] || !(seconds > 0.0f) || !(mLength > 0.0f))
    {
        if (mVoiceBuffers[id])
            mVoiceBuffers[id]->SetCurrentPosition(0);
        return;
    }
    // The remainder of whole lengths, without one subtraction per length.
    if (seconds > mLength)
        seconds = std::fmod(seconds, mLength);
    // Double keeps byte offsets exact past 2^24, where float cannot. In a 2 second sample, 5
    // seconds wraps to 1, which at 176400 bytes per second is byte 176400.
    const double bytes = static_cast<double>(seconds) * mBytesPerSecond;
    mVoiceBuffers[id]->SetCurrentPosition(static_cast<unsigned>(std::min(bytes, 4294967295.0)));
}

void AudioVoice::Stop()
{
    mSample->Stop(mId);
}

void AudioVoice::SetVolume(float volume)
{
    mSample->SetVolume(volume, mId);
}

void AudioVoice::SetPan(float pan)
{
    mSample->SetPan(pan, mId);
}

void AudioVoice::SetPosition(float seconds)
{
    mSample->SetPosition(mId, seconds);
}

float AudioVoice::GetLength() const
{
    return mSample->GetLength();
}
