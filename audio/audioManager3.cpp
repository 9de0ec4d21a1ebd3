/*
 * Turns Ogg Vorbis files into samples that play on the sound device, and keeps one sample per
 * path. LoadSample looks in the cache, has DecodeOggFile turn the file into PCM, then passes that
 * to AddDecodedSample, which fills a buffer, duplicates it for the other voices and lists the
 * sample. The list adds no reference of its own: a dying sample takes itself out through Forget.
 * DecodeOggFile uses no manager state, so decoding can be done apart from the manager and the
 * result added later.
 */
#include "audio/audioManager3.h"

#include "platform/sound/soundDevice.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "util/log.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// vorbisfile reads samples through these, over a storage file.
size_t ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    File* file = static_cast<File*>(source);
    if (size == 0 || count == 0)
        return 0;
    const unsigned long long position = file->Position();
    const unsigned long long fileSize = file->Size();
    // A position at or past the end leaves 0 bytes; the plain unsigned subtraction would wrap to a
    // huge count.
    const unsigned long long left = position < fileSize ? fileSize - position : 0;
    const unsigned long long wanted = static_cast<unsigned long long>(size) * count;
    // The smallest of the three always fits an unsigned. With 4096 bytes wanted and 1000 left,
    // 1000 are read.
    const unsigned bytes = static_cast<unsigned>(std::min({wanted, left, 0x7fffffffull}));
    if (bytes == 0)
        return 0;
    file->Read(buffer, bytes);
    // As with fread, the result counts whole items, not bytes.
    return bytes / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    File* file = static_cast<File*>(source);
    int origin;
    // Storage files number the end of the file 3, so whence is translated and not passed on.
    switch (whence)
    {
    case SEEK_SET:
        origin = 0;
        break;
    case SEEK_CUR:
        origin = 1;
        break;
    case SEEK_END:
        origin = 3;
        break;
    default:
        return -1;
    }
    // A seek outside the file is an error vorbisfile must hear of: a corrupt
    // file would otherwise make it search forever.
    long long target = offset;
    if (origin == 1)
        target += static_cast<long long>(file->Position());
    else if (origin == 3)
        target += static_cast<long long>(file->Size());
    // The end itself is a valid target: vorbisfile seeks there to learn the file's length.
    if (target < 0 || target > static_cast<long long>(file->Size()))
        return -1;
    return file->Seek(static_cast<long>(offset), origin) ? 0 : -1;
}

int CloseCallback(void* source)
{
    // ov_clear calls this, so once a stream is open that call alone frees the file; a second
    // delete would free it twice.
    delete static_cast<File*>(source);
    return 0;
}

long TellCallback(void* source)
{
    return static_cast<long>(static_cast<File*>(source)->Position());
}

// Any value outside -1..1: no pan has reached the voice yet.
constexpr float kUnknownPan = 2.0f;

const ov_callbacks kStorageCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

unsigned BufferCaps(unsigned flags)
{
    // Focus is asked for whatever the flags. Flags of 12 (volume 4 and pan 8) add the volume and
    // pan capabilities but not 3D.
    unsigned caps = SOUND_CAPS_GLOBAL_FOCUS;
    if (flags & AUDIO_SAMPLE_3D)
        caps |= SOUND_CAPS_3D;
    if (flags & AUDIO_SAMPLE_VOLUME)
        caps |= SOUND_CAPS_VOLUME;
    if (flags & AUDIO_SAMPLE_PAN)
        caps |= SOUND_CAPS_PAN;
    return caps;
}
} // namespace

AudioManager3::AudioManager3(Window* /*window*/)
{
    mDevice = SoundDevice::Create();
    if (!mDevice)
        LogWarning("No sound device could be opened; the game runs without sound");
}

// A sample that outlives the manager must not call Forget on it from its destructor, so each one's
// pointer back is cleared first.
AudioManager3::~AudioManager3()
{
    // Samples still held elsewhere keep playing on their own buffers; they
    // only lose their place in this cache.
    for (AudioSample* sample : mSamples)
        sample->mManager = nullptr;
    mSamples.clear();
    delete mDevice;
}

// Called from the sample's destructor, so that the cache never offers a freed sample.
void AudioManager3::Forget(AudioSample* sample)
{
    mSamples.erase(std::remove(mSamples.begin(), mSamples.end(), sample), mSamples.end());
}

AudioSample* AudioManager3::FindSample(const char* path)
{
    if (!mDevice || !path)
        return nullptr;
    const unsigned hash = FileNameTo32BitHash(path);
    for (AudioSample* sample : mSamples)
    {
        // The hash rules out most entries cheaply; the name comparison settles two paths that
        // share a hash.
        if (sample->mNameHash == hash && FileNameCompare(sample->mName, path))
        {
            sample->AddRef();
            return sample;
        }
    }
    return nullptr;
}

AudioSample* AudioManager3::LoadSample(const char* path, unsigned flags)
{
    if (!mDevice || !path)
        return nullptr;
    // The cache comes before the flag test, so a path already loaded is returned even when
    // streaming is asked for, with the flags of its first load.
    if (AudioSample* cached = FindSample(path))
        return cached;
    if (flags & AUDIO_SAMPLE_STREAMED)
        return nullptr;

    const double decodeStart = MonotonicSeconds();
    DecodedSound decoded;
    const bool readable = DecodeOggFile(path, kMaxSampleBytes, decoded);
    // Failed decodes count towards the time too.
    mTotalDecodeSeconds += MonotonicSeconds() - decodeStart;
    if (!readable)
        return nullptr;
    return AddDecodedSample(path, flags, decoded);
}

AudioSample* AudioManager3::AddDecodedSample(const char* path, unsigned flags, const DecodedSound& decoded)
{
    if (!mDevice || !path)
        return nullptr;
    // The path may have been loaded since the caller decoded it; the cached sample then wins and
    // this PCM goes unused.
    if (AudioSample* cached = FindSample(path))
        return cached;
    // The size limit also keeps the narrowing to unsigned below exact.
    if ((flags & AUDIO_SAMPLE_STREAMED) || decoded.mChannels == 0 || decoded.mRate == 0 ||
        decoded.mPcm.size() > kMaxSampleBytes)
        return nullptr;
    const unsigned hash = FileNameTo32BitHash(path);
    const unsigned channels = decoded.mChannels;
    const unsigned rate = decoded.mRate;
    const unsigned size = static_cast<unsigned>(decoded.mPcm.size());

    SoundBufferDescription description;
    description.mCaps = BufferCaps(flags);
    description.mChannels = channels;
    description.mSamplesPerSecond = rate;
    description.mBitsPerSample = 16;
    // Two bytes per channel: stereo gives blocks of 4 bytes, and at 44100 Hz 176400 bytes per
    // second.
    description.mBlockAlign = channels * 2u;
    description.mAverageBytesPerSecond = description.mBlockAlign * rate;
    description.mBufferBytes = size;
    SoundBuffer* first = mDevice->CreateBuffer(description);
    if (!first)
        return nullptr;
    // Counts what has been loaded so far; destroying a sample does not lower it.
    mTotalSampleBytes += size;

    void* memory = nullptr;
    unsigned lockedBytes = 0;
    if (first->Lock(&memory, &lockedBytes))
    {
        // Neither the locked region nor the PCM may be overrun, whichever is shorter.
        std::memcpy(memory, decoded.mPcm.data(), std::min<size_t>(lockedBytes, decoded.mPcm.size()));
        first->Unlock(lockedBytes);
    }

    AudioSample* sample = new AudioSample();
    sample->mVoiceBuffers[0] = first;
    for (int i = 0; i < AudioSample::kVoices; ++i)
    {
        sample->mVoices[i].mId = i;
        sample->mVoices[i].mSample = sample;
        // Both starting values lie outside the normal ranges, so the first volume or pan set
        // cannot be mistaken for a repeat.
        sample->mVolumeCache[i] = -1.0f;
        sample->mPanCache[i] = kUnknownPan;
    }
    const size_t nameLength = std::strlen(path);
    // Must come from malloc, because the sample's destructor releases it with free.
    sample->mName = static_cast<char*>(std::malloc(nameLength + 1));
    std::memcpy(sample->mName, path, nameLength + 1);
    sample->mNameHash = hash;
    sample->mFlags = flags;
    sample->mBytesPerSecond = description.mAverageBytesPerSecond;
    sample->mSize = size;
    // Length in seconds: 352800 bytes at 176400 per second last 2 seconds.
    sample->mLength = static_cast<float>(size) / static_cast<float>(sample->mBytesPerSecond);
    for (int i = 1; i < AudioSample::kVoices; ++i)
        sample->mVoiceBuffers[i] = first->Duplicate();
    sample->mManager = this;

    mSamples.push_back(sample);
    return sample;
}

bool DecodeOggFile(const char* path, unsigned long long maxBytes, DecodedSound& out)
{
    // Channels, rate and PCM are filled in after the last check, so a false return leaves out
    // empty.
    out = DecodedSound();
    File* file = path != nullptr ? GetStorage()->OpenFile(path, "rb") : nullptr;
    if (!file)
        return false;

    OggVorbis_File stream;
    const int openResult = ov_open_callbacks(file, &stream, nullptr, 0, kStorageCallbacks);
    if (openResult < 0)
    {
        // On failure vorbisfile leaves the file to the caller.
        delete file;
        LogError("Failed to open sample \"%s\": %s", path, GetOggErrorName(openResult));
        return false;
    }

    // The sizes come from the file, which content creators can change:
    // everything is bounded before the buffer is made.
    vorbis_info* info = ov_info(&stream, 0);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1 || info->rate > 192000)
    {
        LogError("Refused sample \"%s\": %d channels at %ld Hz are not supported", path, info ? info->channels : 0,
                 info ? info->rate : 0L);
        ov_clear(&stream);
        return false;
    }
    const int channels = info->channels;
    const long rate = info->rate;

    // Streams joined end to end play as one only while they share the format
    // of the first: later ones of another format would be read as this one.
    const long links = ov_streams(&stream);
    // The first stream passed the check above and sets the format. Streams at 44100, 44100 and
    // 48000 Hz give kept = 2.
    long kept = 1;
    while (kept < links)
    {
        const vorbis_info* next = ov_info(&stream, static_cast<int>(kept));
        if (!next || next->channels != channels || next->rate != rate)
            break;
        ++kept;
    }
    if (kept < links)
        LogWarning("Sample \"%s\" joins streams of different formats: only the first %ld of %ld are played", path, kept,
                   links);

    ogg_int64_t frames = 0;
    for (long link = 0; link < kept && frames >= 0; ++link)
    {
        const ogg_int64_t length = ov_pcm_total(&stream, static_cast<int>(link));
        // A negative length is an error code: it replaces the sum, ends the loop and is named in
        // the log below.
        frames = length < 0 ? length : frames + length;
    }
    // Dividing the limit avoids overflow in frames times bytes. For stereo, 256 MiB allows
    // 67108864 frames.
    if (frames <= 0 || static_cast<unsigned long long>(frames) > maxBytes / (channels * 2u))
    {
        if (frames < 0)
            LogError("Refused sample \"%s\": its length cannot be read (%s)", path,
                     GetOggErrorName(static_cast<int>(frames)));
        else
            LogError("Refused sample \"%s\": a length of %lld samples is out of range", path,
                     static_cast<long long>(frames));
        ov_clear(&stream);
        return false;
    }

    // Opening reads the whole chain and leaves the decoder wherever that ended.
    const int rewound = ov_pcm_seek(&stream, 0);
    if (rewound != 0)
    {
        LogError("Refused sample \"%s\": its start cannot be found (%s)", path, GetOggErrorName(rewound));
        ov_clear(&stream);
        return false;
    }

    out.mChannels = static_cast<unsigned>(channels);
    out.mRate = static_cast<unsigned>(rate);
    // Zeros are silence in signed 16-bit PCM, so a decode that stops early keeps its full length
    // with a silent tail.
    out.mPcm.assign(static_cast<size_t>(frames) * channels * 2u, 0);
    size_t written = 0;
    while (written < out.mPcm.size())
    {
        // ov_read takes an int, so a request is capped at 1 MiB; it may return less, hence the
        // loop.
        const int wanted = static_cast<int>(std::min<size_t>(out.mPcm.size() - written, 1u << 20));
        int section = 0;
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples.
        const long got = ov_read(&stream, out.mPcm.data() + written, wanted, 0, 2, 1, &section);
        // Zero is the end of the data. section is the index of the stream just read, so reaching
        // kept means the first stream of another format, whose samples are not counted in.
        if (got <= 0 || section >= kept)
        {
            if (got < 0)
                LogWarning("Sample \"%s\" is damaged after %zu bytes: %s", path, written,
                           GetOggErrorName(static_cast<int>(got)));
            break;
        }
        written += static_cast<size_t>(got);
    }
    ov_clear(&stream);
    return true;
}
