/*
 * Plays 16-bit PCM through OpenAL, keeping sample data that voices share apart from each voice's
 * own playback state. SoundDevice::Create opens the context, CreateBuffer makes an empty buffer,
 * and Lock and Unlock fill and upload it; only then can Play start it or Duplicate add voices.
 * Volume, pan and position are stored in the SoundBuffer and reach OpenAL at once if the voice has
 * a source, otherwise when AcquireSource makes one. Shared pointers lead from voice to sample data
 * to context, so each outlives its users.
 */
#include "platform/sound/soundDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Keeps the OpenAL context alive for as long as any buffer needs it, so that
// releasing the device before its last sample is harmless.
struct SoundContext
{
    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;

    ~SoundContext()
    {
        // The order matters: a context should not be current when it is destroyed, and a device
        // can only be closed once its contexts are gone.
        if (alcGetCurrentContext() == mContext)
            alcMakeContextCurrent(nullptr);
        if (mContext)
            alcDestroyContext(mContext);
        if (mDevice)
            alcCloseDevice(mDevice);
    }
};

// The one open device: OpenAL has one current context per process.
std::weak_ptr<SoundContext> gOpenContext;
} // namespace

// The PCM and its OpenAL buffer, shared by a voice and its duplicates. mStaging holds bytes only
// between Lock and Unlock, and mUploaded is true only while the OpenAL buffer has playable data.
struct SoundBufferData
{
    std::shared_ptr<SoundContext> mContext;
    SoundBufferDescription mDescription;
    ALenum mFormat = 0;
    ALuint mBuffer = 0;
    bool mUploaded = false;
    std::vector<unsigned char> mStaging;

    ~SoundBufferData()
    {
        // The destructor body runs before the members are released, so mContext still keeps the
        // context alive for this call.
        if (mBuffer)
            alDeleteBuffers(1, &mBuffer);
    }
};

float SoundVolumeToGain(int hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= SOUND_VOLUME_MIN)
        return 0.0f;
    if (hundredthsOfDecibel >= SOUND_VOLUME_MAX)
        return 1.0f;
    // Dividing by 100 gives decibels and by a further 20 the power of ten: -2000 gives 10^-1 =
    // 0.1, and -600 gives about 0.5. The minimum is cut to true silence above, where the formula
    // would still give 0.00001.
    return std::pow(10.0f, hundredthsOfDecibel / 2000.0f);
}

SoundDevice* SoundDevice::Create()
{
    // The context counts as open while the device or any buffer still holds it. A sample that
    // outlives its device therefore makes Create return null until it is deleted too.
    if (!gOpenContext.expired())
        return nullptr;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context))
    {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // From here the shared state owns device and context; the failure path above had to release
    // them by hand.
    auto state = std::make_shared<SoundContext>();
    state->mDevice = device;
    state->mContext = context;
    gOpenContext = state;

    SoundDevice* result = new SoundDevice();
    // The device holds its share through a heap copy of the pointer.
    result->mContext = new std::shared_ptr<SoundContext>(state);
    result->mDevice = device;
    return result;
}

SoundDevice::~SoundDevice()
{
    // Drops only the device's share. The context closes now if no sample data is left, otherwise
    // with the last of it.
    delete static_cast<std::shared_ptr<SoundContext>*>(mContext);
}

const char* SoundDevice::GetName() const
{
    const char* name = alcGetString(static_cast<ALCdevice*>(mDevice), ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

void SoundDevice::SetListener(float x, float y, float z, float forwardX, float forwardY, float forwardZ, float upX,
                              float upY, float upZ)
{
    // The game's world is left-handed; OpenAL's is right-handed, so z flips.
    alListener3f(AL_POSITION, x, y, -z);
    const ALfloat orientation[6] = {forwardX, forwardY, -forwardZ, upX, upY, -upZ};
    alListenerfv(AL_ORIENTATION, orientation);
}

SoundBuffer* SoundDevice::CreateBuffer(const SoundBufferDescription& d)
{
    if (d.mBitsPerSample != 16 || (d.mChannels != 1 && d.mChannels != 2))
        return nullptr;
    // With the block size pinned to channels x 2 it is never zero, which the remainders here and
    // in SetCurrentPosition rely on.
    if (d.mSamplesPerSecond == 0 || d.mSamplesPerSecond > 384000 || d.mBlockAlign != d.mChannels * 2)
        return nullptr;
    // Only whole blocks are accepted: 10 bytes of stereo leave 10 % 4 = 2 and are refused.
    if (d.mBufferBytes == 0 || d.mBufferBytes % d.mBlockAlign != 0)
        return nullptr;

    auto data = std::make_shared<SoundBufferData>();
    data->mContext = *static_cast<std::shared_ptr<SoundContext>*>(mContext);
    data->mDescription = d;
    data->mFormat = d.mChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // OpenAL keeps an error until it is read. Clearing it first makes the check below speak for
    // this call alone; the other methods do the same.
    alGetError();
    alGenBuffers(1, &data->mBuffer);
    if (alGetError() != AL_NO_ERROR)
    {
        // Keeps the destructor of the sample data from deleting a buffer that was never made.
        data->mBuffer = 0;
        return nullptr;
    }
    return new SoundBuffer(std::move(data));
}

SoundBuffer::SoundBuffer(std::shared_ptr<SoundBufferData> data) : mData(std::move(data)) {}

SoundBuffer::~SoundBuffer()
{
    if (mSource == 0)
        return;
    // The source must go before the sample data: OpenAL does not delete a buffer that a source
    // still uses. mData is released only after this body.
    alSourceStop(mSource);
    alSourcei(mSource, AL_BUFFER, 0);
    alDeleteSources(1, &mSource);
}

bool SoundBuffer::AcquireSource() const
{
    if (mSource != 0)
        return true;
    // The device has a few hundred sources for all voices of every sample
    // together; a voice takes one only once it is used, so that loading a
    // sample never fails for want of them.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return false;
    // Has to be set before ApplyPan below, which does nothing while mSource is 0.
    mSource = source;
    const bool positional = (mData->mDescription.mCaps & SOUND_CAPS_3D) != 0;
    // A voice without the 3D capability is placed relative to the listener and without distance
    // roll-off, so moving the listener changes neither its pan nor its loudness.
    alSourcei(mSource, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    alSourcef(mSource, AL_ROLLOFF_FACTOR, positional ? 1.0f : 0.0f);
    alSourcef(mSource, AL_GAIN, SoundVolumeToGain(mVolume));
    if (mData->mUploaded)
        alSourcei(mSource, AL_BUFFER, static_cast<ALint>(mData->mBuffer));
    if (positional)
        alSource3f(mSource, AL_POSITION, mPosition[0], mPosition[1], -mPosition[2]);
    else
        ApplyPan();
    return true;
}

bool SoundBuffer::Lock(void** data, unsigned* bytes)
{
    if (!data || !bytes)
        return false;
    // Locking again after an upload takes the PCM back: Play, Duplicate and SetCurrentPosition
    // refuse until the next successful Unlock. A repeated Lock without an Unlock between skips
    // this and just wipes the staging memory to zero.
    if (mData->mUploaded && mData->mStaging.empty())
    {
        // Duplicates share the buffer: it cannot be refilled under them.
        if (mData.use_count() > 1)
            return false;
        if (mSource != 0)
            alSourcei(mSource, AL_BUFFER, 0);
        mData->mUploaded = false;
    }
    mData->mStaging.assign(mData->mDescription.mBufferBytes, 0);
    *data = mData->mStaging.data();
    *bytes = mData->mDescription.mBufferBytes;
    return true;
}

bool SoundBuffer::Unlock(unsigned bytesWritten)
{
    // Staging is empty exactly when no Lock is pending, since a buffer's size is never zero.
    // bytesWritten is only checked against that size; the upload below always covers the whole
    // buffer, with the zeros from Lock where nothing was written.
    if (mData->mStaging.empty() || bytesWritten > mData->mStaging.size())
        return false;
    alGetError();
    alBufferData(mData->mBuffer, mData->mFormat, mData->mStaging.data(), static_cast<ALsizei>(mData->mStaging.size()),
                 static_cast<ALsizei>(mData->mDescription.mSamplesPerSecond));
    // Swapping with an empty vector gives the memory back, which clear would not have to do. It
    // happens even when the upload failed, so a retry must start with Lock.
    std::vector<unsigned char>().swap(mData->mStaging);
    if (alGetError() != AL_NO_ERROR)
        return false;
    mData->mUploaded = true;
    if (mSource != 0)
        alSourcei(mSource, AL_BUFFER, static_cast<ALint>(mData->mBuffer));
    return alGetError() == AL_NO_ERROR;
}

SoundBuffer* SoundBuffer::Duplicate()
{
    if (!mData->mUploaded)
        return nullptr;
    // The copy takes over the settings but no source, so it starts from the beginning whatever
    // this voice is doing. The caller owns it.
    SoundBuffer* copy = new SoundBuffer(mData);
    copy->mVolume = mVolume;
    copy->mPan = mPan;
    std::copy(mPosition, mPosition + 3, copy->mPosition);
    return copy;
}

bool SoundBuffer::IsPlaying() const
{
    if (mSource == 0)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    // A voice halted by Stop is paused in OpenAL and so counts as not playing here.
    return state == AL_PLAYING;
}

bool SoundBuffer::Play(bool looping)
{
    if (!mData->mUploaded || !AcquireSource())
        return false;
    alGetError();
    alSourcei(mSource, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // alSourcePlay would restart a source that is already playing. Such a voice only has its
    // looping changed; a paused one resumes.
    if (!IsPlaying())
        alSourcePlay(mSource);
    return alGetError() == AL_NO_ERROR;
}

void SoundBuffer::Stop()
{
    // A paused source resumes where it was, as the callers expect of Stop.
    if (IsPlaying())
        alSourcePause(mSource);
}

bool SoundBuffer::SetVolume(int hundredthsOfDecibel)
{
    if (!(mData->mDescription.mCaps & SOUND_CAPS_VOLUME))
        return false;
    // Values out of range are refused here, whereas SetPan clamps them.
    if (hundredthsOfDecibel < SOUND_VOLUME_MIN || hundredthsOfDecibel > SOUND_VOLUME_MAX)
        return false;
    mVolume = hundredthsOfDecibel;
    if (mSource != 0)
        alSourcef(mSource, AL_GAIN, SoundVolumeToGain(hundredthsOfDecibel));
    return true;
}

bool SoundBuffer::SetPan(int pan)
{
    if (!(mData->mDescription.mCaps & SOUND_CAPS_PAN))
        return false;
    mPan = std::clamp(pan, SOUND_PAN_LEFT, SOUND_PAN_RIGHT);
    ApplyPan();
    return true;
}

void SoundBuffer::ApplyPan() const
{
    if ((mData->mDescription.mCaps & SOUND_CAPS_3D) || mSource == 0)
        return;
    // The pan attenuates the far channel; the source goes to where the two
    // channels' energies balance, on a circle around the listener.
    const float left = mPan > 0 ? SoundVolumeToGain(-mPan) : 1.0f;
    const float right = mPan < 0 ? SoundVolumeToGain(mPan) : 1.0f;
    // One of the two gains is always 1, so the divisor cannot be zero. Pan 0 gives x = 0, z = -1,
    // straight ahead. Pan 2000 gives left = 0.1, right = 1, so x = 0.99 / 1.01 = 0.98 and z =
    // -0.2. Pan 10000 gives x = 1, z = 0.
    const float x = (right * right - left * left) / (right * right + left * left);
    const float z = -std::sqrt(std::max(0.0f, 1.0f - x * x));
    alSource3f(mSource, AL_POSITION, x, 0.0f, z);
}

bool SoundBuffer::SetCurrentPosition(unsigned byteOffset)
{
    const SoundBufferDescription& d = mData->mDescription;
    if (!mData->mUploaded || byteOffset >= d.mBufferBytes || !AcquireSource())
        return false;
    alGetError();
    // Rounds down to a whole block so that channels and sample halves stay aligned: offset 10 in
    // stereo becomes 8.
    alSourcei(mSource, AL_BYTE_OFFSET, static_cast<ALint>(byteOffset - byteOffset % d.mBlockAlign));
    return alGetError() == AL_NO_ERROR;
}

unsigned SoundBuffer::GetCurrentPosition() const
{
    if (mSource == 0)
        return 0;
    ALint offset = 0;
    alGetSourcei(mSource, AL_BYTE_OFFSET, &offset);
    return offset < 0 ? 0u : static_cast<unsigned>(offset);
}

bool SoundBuffer::SetPosition3D(float x, float y, float z)
{
    if (!(mData->mDescription.mCaps & SOUND_CAPS_3D))
        return false;
    // Stored in the game's coordinates; z is flipped only on the way to OpenAL, here and in
    // AcquireSource.
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
    if (mSource != 0)
        alSource3f(mSource, AL_POSITION, x, y, -z);
    return true;
}

unsigned SoundBuffer::GetCaps() const
{
    return mData->mDescription.mCaps;
}

unsigned SoundBuffer::GetSize() const
{
    return mData->mDescription.mBufferBytes;
}

float SoundBuffer::GetOutputGain() const
{
    ALfloat gain = 0.0f;
    // Asking takes a source if the voice has none yet; 0 is returned when none can be had.
    if (AcquireSource())
        alGetSourcef(mSource, AL_GAIN, &gain);
    return gain;
}

void SoundBuffer::GetOutputPosition(float* x, float* y, float* z) const
{
    ALfloat px = 0, py = 0, pz = 0;
    // The result is in OpenAL's coordinates: a voice set to (1, 2, 3) reports (1, 2, -3).
    if (AcquireSource())
        alGetSource3f(mSource, AL_POSITION, &px, &py, &pz);
    *x = px;
    *y = py;
    *z = pz;
}
