/*
 * Checks AudioManager3 with its samples and voices, and the Ogg decoding beneath them, on tones
 * that the tests generate and write to a scratch folder. A test usually writes a file, loads it
 * through the manager, plays voices of the sample and reads the result from the sound buffers.
 * Samples are shared and counted, so each successful LoadSample is paired with one Release. Tests
 * that need a playback device are skipped where none opens; the conversions and the direct
 * decoding run without one.
 */
#include "audio/audioManager3.h"

#include "platform/sound/soundDevice.h"
#include "platform/storage/storage.h"
#include "tools/content/oggToneWriter.h"

#include <ogg/ogg.h>

#include "support/assertions.h"
#include "support/scratchGameFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Sample files of the test's own making in a scratch game folder.
class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override { mRoot = MakeScratchGameFolder("data/sounds"); }

    void TearDown() override { GetStorage()->SetRoot(""); }

    // The ASSERT leaves only this helper and not the test that called it, so after a failed open
    // the test goes on without the file. The folder in the name must already exist, which is why
    // SetUp asks for data/sounds.
    void WriteBytes(const char* name, const std::vector<unsigned char>& bytes)
    {
        FILE* file = std::fopen((mRoot / name).string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Gives a complete Ogg file in memory. It returns a value, so it has to use EXPECT: ASSERT
    // works only in functions that return void.
    std::vector<unsigned char> Tone(float seconds, int channels = 1, int rate = 22050)
    {
        OggToneDescription tone;
        tone.mSeconds = seconds;
        tone.mChannels = channels;
        tone.mRate = rate;
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(EncodeOggTone(tone, &bytes));
        return bytes;
    }

    // A manager with a device, or the test is skipped.
    std::unique_ptr<AudioManager3> OpenManager()
    {
        auto manager = std::make_unique<AudioManager3>(nullptr);
        // Returning null destroys the manager without a device; REQUIRE_DEVICE turns the null into
        // a skip.
        if (!manager->HasDevice())
            return nullptr;
        return manager;
    }

    fs::path mRoot;
};

// A macro because GTEST_SKIP returns from the function it stands in, and a helper function could
// not end the test that way. It declares the named variable in the caller's scope, so the manager
// lives until the end of that block. It expands to several statements and therefore can't be the
// body of an if without braces.
#define REQUIRE_DEVICE(manager)                                                                                        \
    auto manager = OpenManager();                                                                                      \
    if (!manager)                                                                                                      \
    GTEST_SKIP() << "no OpenAL playback device could be opened"

// Sets the granule position of the stream's last page, as a damaged or
// hostile file could, and seals the page again.
void SetLastGranulePosition(std::vector<unsigned char>& bytes, long long granule)
{
    // Pages start with the letters "OggS". The scan runs through the whole file and keeps the
    // latest hit, which is the start of the last page.
    size_t last = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S')
            last = i;
    // The granule position takes the eight bytes from offset 6 of the page header, lowest byte
    // first. For 1 << 40 the byte at offset 11 becomes 1 and the other seven become 0.
    for (int b = 0; b < 8; ++b)
        bytes[last + 6 + b] = static_cast<unsigned char>(static_cast<unsigned long long>(granule) >> (8 * b));
    ogg_page page;
    page.header = &bytes[last];
    // A page header has 27 fixed bytes followed by a table whose length is in byte 26. Since this
    // is the last page, its body is the rest of the file.
    page.header_len = 27 + bytes[last + 26];
    page.body = &bytes[last + page.header_len];
    page.body_len = static_cast<long>(bytes.size() - last - page.header_len);
    // Writes the new checksum into the header in place. Without it the reader would drop the page
    // as damaged and the changed position would never be seen.
    ogg_page_checksum_set(&page);
}
} // namespace

TEST(AudioConversions, VolumeAndPanInHundredths)
{
    // The value is 2000 * log10(volume): 0.5 gives -602 and 0.1 gives -2000. Volumes above 1 give
    // 0, while zero, negative numbers and NaN give -10000. A tiny positive volume is not held at
    // that limit: 1e-6 gives -12000, which VolumeAndPanReachTheVoice relies on to get a volume
    // refused.
    const struct
    {
        float volume;
        int hundredths;
    } volumes[] = {{2.0f, 0},       {1.0f, 0},       {0.5f, -602},    {0.1f, -2000},          {0.0f, -10000},
                   {-0.5f, -10000}, {1e-5f, -10000}, {1e-6f, -12000}, {std::nanf(""), -10000}};
    for (const auto& row : volumes)
        EXPECT_EQ(AudioVolumeToHundredthsOfDecibel(row.volume), row.hundredths) << row.volume;

    // Pan is scaled by 10000 and held within -10000 to 10000, so 0.25 gives 2500 and 1.5 gives
    // 10000. NaN ends up in the middle, at 0.
    const struct
    {
        float pan;
        int hundredths;
    } pans[] = {{-1.0f, -10000}, {-3.0f, -10000}, {0.25f, 2500}, {0.0f, 0}, {1.5f, 10000}, {std::nanf(""), 0}};
    for (const auto& row : pans)
        EXPECT_EQ(AudioPanToHundredths(row.pan), row.hundredths) << row.pan;
}

TEST(AudioConversions, OggErrorNames)
{
    const struct
    {
        int code;
        const char* name;
    } table[] = {{-3, "OV_HOLE"},        {-128, "OV_EREAD"},      {-129, "OV_EFAULT"},     {-130, "OV_EIMPL"},
                 {-131, "OV_EINVAL"},    {-132, "OV_ENOTVORBIS"}, {-133, "OV_EBADHEADER"}, {-134, "OV_EVERSION"},
                 {-135, "OV_ENOTAUDIO"}, {-136, "OV_EBADPACKET"}, {-137, "OV_EBADLINK"},   {-138, "OV_ENOSEEK"},
                 {-1, "Unknown"},        {0, "Unknown"}};
    // Compares the text and not the pointer. Codes without a name of their own here, 0 and -1,
    // give "Unknown" rather than null.
    for (const auto& row : table)
        EXPECT_STREQ(GetOggErrorName(row.code), row.name) << row.code;
}

TEST_F(AudioTest, OneSamplePerPathHoweverOftenItIsLoaded)
{
    REQUIRE_DEVICE(manager);
    WriteBytes("data/sounds/hit.ogg", Tone(0.5f, 2, 44100));
    AudioSample* first = manager->LoadSample("data/sounds/hit.ogg", 12);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNumReferences(), 1u);
    // A stereo frame of 16-bit samples takes 4 bytes, so a second at 44100 Hz takes 176400.
    EXPECT_EQ(first->GetBytesPerSecond(), 44100u * 4u);
    EXPECT_NEAR(first->GetLength(), 0.5f, 0.01f);
    // The size has to be a whole number of frames, or the channels would shift against each other
    // when the sound loops.
    EXPECT_EQ(first->GetSize() % 4, 0u);
    const unsigned long long bytes = manager->GetTotalSampleBytes();
    EXPECT_EQ(bytes, first->GetSize());

    // The second load never opens the file: it is gone by then.
    fs::remove(mRoot / "data/sounds/hit.ogg");
    // The path differs in case and in its slashes, and still finds the same sample. The flags
    // differ as well, but the sample keeps the 12 of its first load, as checked below.
    AudioSample* second = manager->LoadSample("DATA\\Sounds\\HIT.ogg", 4);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetNumReferences(), 2u);
    EXPECT_EQ(manager->GetNumSamples(), 1u);
    EXPECT_EQ(manager->GetTotalSampleBytes(), bytes);
    EXPECT_EQ(first->GetFlags(), 12u);

    // Two loads took two references, so the second Release destroys the sample. From there on both
    // pointers are dangling and only the manager may be asked.
    second->Release();
    first->Release();
    // A destroyed sample is never handed out again.
    EXPECT_EQ(manager->GetNumSamples(), 0u);
    // The file is gone, so the only way to get a sample here would be a leftover entry in the
    // manager.
    EXPECT_EQ(manager->LoadSample("data/sounds/hit.ogg", 12), nullptr);
}

TEST_F(AudioTest, EightVoicesAndNoNinth)
{
    REQUIRE_DEVICE(manager);
    WriteBytes("data/sounds/loop.ogg", Tone(1.0f));
    AudioSample* sample = manager->LoadSample("data/sounds/loop.ogg", 12);
    ASSERT_NE(sample, nullptr);
    // The voices loop, so none of them can end while the test runs and free itself for the ninth
    // call. They are handed out in order from 0.
    for (int i = 0; i < AudioSample::kVoices; ++i)
    {
        AudioVoice* voice = sample->Play(AUDIO_PLAY_LOOPING, 1.0f, 0.0f);
        ASSERT_NE(voice, nullptr) << i;
        EXPECT_EQ(voice->mId, i);
        EXPECT_EQ(voice->mSample, sample);
        EXPECT_TRUE(sample->GetVoiceBuffer(i)->IsPlaying());
    }
    EXPECT_EQ(sample->Play(0, 1.0f, 0.0f), nullptr);

    // A voice that has ended is the next one to play.
    sample->Stop(3);
    AudioVoice* again = sample->Play(0, 1.0f, 0.0f);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mId, 3);
    // This voice doesn't loop, so the check counts on the one-second tone still playing.
    EXPECT_EQ(sample->Play(0, 1.0f, 0.0f), nullptr);

    // An id of -1 addresses all voices of the sample; SetPan and SetVolume below take it the same
    // way.
    sample->Stop(-1);
    for (int i = 0; i < AudioSample::kVoices; ++i)
        EXPECT_FALSE(sample->GetVoiceBuffer(i)->IsPlaying()) << i;
    if (kAssertionsCompiledIn)
    {
        // The pattern is the text of the assertion, so the condition in Stop and this string have
        // to change together. It can only be expected in builds that contain assertions.
        EXPECT_DEATH(sample->Stop(8), "id < 8");
    }
    sample->Release();
}

TEST_F(AudioTest, VolumeAndPanReachTheVoice)
{
    REQUIRE_DEVICE(manager);
    WriteBytes("data/sounds/tone.ogg", Tone(1.0f));
    AudioSample* sample = manager->LoadSample("data/sounds/tone.ogg", 12);
    ASSERT_NE(sample, nullptr);
    AudioVoice* voice = sample->Play(0, 0.5f, 0.25f);
    ASSERT_NE(voice, nullptr);
    SoundBuffer* buffer = sample->GetVoiceBuffer(voice->mId);
    EXPECT_EQ(buffer->GetVolume(), -602);
    // The gain follows from the hundredths of a decibel: 10^(-602 / 2000) is about 0.5.
    EXPECT_NEAR(buffer->GetOutputGain(), 0.5f, 0.005f);
    EXPECT_EQ(buffer->GetPan(), 2500);

    // The order matters: the last row leaves the voice at -602, and the refusal check after the
    // loop expects to find that value unchanged.
    const struct
    {
        float volume;
        int hundredths;
    } table[] = {{1.0f, 0}, {0.1f, -2000}, {0.0f, -10000}, {0.5f, -602}};
    for (const auto& row : table)
    {
        voice->SetVolume(row.volume);
        EXPECT_EQ(buffer->GetVolume(), row.hundredths) << row.volume;
    }
    // Too quiet for the voice: refused, and the voice keeps -602.
    voice->SetVolume(1e-6f);
    EXPECT_EQ(buffer->GetVolume(), -602);
    // The cache followed only what was accepted, so 0.1 still gets through.
    voice->SetVolume(0.1f);
    EXPECT_EQ(buffer->GetVolume(), -2000);

    voice->SetPan(-1.0f);
    EXPECT_EQ(buffer->GetPan(), -10000);
    // Every voice at once, playing or not.
    sample->SetPan(0.25f, -1);
    sample->SetVolume(0.5f, -1);
    for (int i = 0; i < AudioSample::kVoices; ++i)
    {
        EXPECT_EQ(sample->GetVoiceBuffer(i)->GetPan(), 2500) << i;
        EXPECT_EQ(sample->GetVoiceBuffer(i)->GetVolume(), -602) << i;
    }
    sample->Release();
}

TEST_F(AudioTest, PositionWrapsIntoTheSample)
{
    REQUIRE_DEVICE(manager);
    // One second of mono at 8000 Hz, so 16000 bytes per second and a 2-byte frame.
    WriteBytes("data/sounds/second.ogg", Tone(1.0f, 1, 8000));
    AudioSample* sample = manager->LoadSample("data/sounds/second.ogg", 12);
    ASSERT_NE(sample, nullptr);
    AudioVoice* voice = sample->Play(AUDIO_PLAY_LOOPING, 1.0f, 0.0f);
    ASSERT_NE(voice, nullptr);
    voice->Stop(); // holds the position still
    // Uses the measured length because the wrap depends on it: 2.5 lengths less two whole ones
    // leaves 0.5 lengths.
    const float length = voice->GetLength();
    ASSERT_NEAR(length, 1.0f, 0.01f);
    // A negative time goes to the start. For 1e9 seconds a float is too coarse to predict the
    // remainder, so its expected value of -1 means that only the range is checked.
    const struct
    {
        float seconds;
        float expected;
    } table[] = {{0.25f, 0.25f}, {2.5f * length, 0.5f * length}, {-3.0f, 0.0f}, {1e9f, -1.0f}};
    for (const auto& row : table)
    {
        voice->SetPosition(row.seconds);
        const unsigned position = sample->GetVoiceBuffer(voice->mId)->GetCurrentPosition();
        EXPECT_LT(position, sample->GetSize()) << row.seconds;
        if (row.expected >= 0.0f)
        {
            // The buffer counts in bytes, so the position is converted to seconds. The tolerance
            // of 0.002 is 16 frames at 8000 Hz.
            EXPECT_NEAR(position / float(sample->GetBytesPerSecond()), row.expected, 0.002f) << row.seconds;
        }
    }
    sample->Release();
}

TEST_F(AudioTest, BrokenFilesAreRefusedWithTheirLogLine)
{
    REQUIRE_DEVICE(manager);
    WriteBytes("data/sounds/noise.ogg", std::vector<unsigned char>(4096, 0x5A));
    std::vector<unsigned char> tone = Tone(0.5f);
    // Only the first 200 bytes of a good file. The expected line stops at "OV_", so the test
    // doesn't fix which error the decoder reports.
    WriteBytes("data/sounds/cut.ogg", std::vector<unsigned char>(tone.begin(), tone.begin() + 200));
    // Long enough for several audio pages, so that the length comes from the last.
    std::vector<unsigned char> huge = Tone(20.0f);
    // 1 << 40 is the 1099511627776 in the expected log line. The length must be refused from the
    // header figures, before memory for it is requested.
    SetLastGranulePosition(huge, 1ll << 40);
    WriteBytes("data/sounds/huge.ogg", huge);

    const struct
    {
        const char* path;
        const char* logged;
    } table[] = {
        {"data/sounds/noise.ogg", "Failed to open sample \"data/sounds/noise.ogg\": OV_ENOTVORBIS"},
        {"data/sounds/cut.ogg", "Failed to open sample \"data/sounds/cut.ogg\": OV_"},
        {"data/sounds/huge.ogg", "Refused sample \"data/sounds/huge.ogg\": a length of 1099511627776 samples"},
    };
    for (const auto& row : table)
    {
        testing::internal::CaptureStderr();
        AudioSample* sample = manager->LoadSample(row.path, 12);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sample, nullptr) << row.path;
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
        EXPECT_NE(log.find("ERROR : "), std::string::npos) << log;
    }
    // A refused file leaves neither a sample nor bytes in the manager's totals.
    EXPECT_EQ(manager->GetNumSamples(), 0u);
    EXPECT_EQ(manager->GetTotalSampleBytes(), 0u);

    // Missing files and streamed requests yield nothing, quietly.
    EXPECT_EQ(manager->LoadSample("data/sounds/none.ogg", 12), nullptr);
    WriteBytes("data/sounds/ok.ogg", tone);
    // The file is a good one, so the null comes from bit 1 of the flags alone.
    EXPECT_EQ(manager->LoadSample("data/sounds/ok.ogg", 1 | 12), nullptr);
    EXPECT_EQ(manager->LoadSample("../ok.ogg", 12), nullptr);
}

TEST_F(AudioTest, WithoutADeviceTheManagerIsSilent)
{
    // The one device is taken, so the manager gets none.
    std::unique_ptr<SoundDevice> taken(SoundDevice::Create());
    if (!taken)
        GTEST_SKIP() << "no OpenAL playback device could be opened";
    WriteBytes("data/sounds/tone.ogg", Tone(0.2f));
    // Created while `taken` still holds the device. The file is valid too, so the null below is
    // due to the missing device.
    AudioManager3 manager(nullptr);
    EXPECT_FALSE(manager.HasDevice());
    EXPECT_EQ(manager.LoadSample("data/sounds/tone.ogg", 12), nullptr);
    EXPECT_EQ(manager.GetNumSamples(), 0u);
}

TEST_F(AudioTest, SamplesMayOutliveTheirManager)
{
    AudioSample* sample = nullptr;
    {
        // The macro declares the manager inside this block, so it is destroyed at the closing
        // brace while the sample still has its reference. Playing and releasing afterwards must
        // work without it.
        REQUIRE_DEVICE(manager);
        WriteBytes("data/sounds/tone.ogg", Tone(0.2f));
        sample = manager->LoadSample("data/sounds/tone.ogg", 12);
        ASSERT_NE(sample, nullptr);
    }
    EXPECT_NE(sample->Play(0, 1.0f, 0.0f), nullptr);
    sample->Release();
}

namespace
{
// A tone of its own stream serial, so that tones can be joined into one file.
std::vector<unsigned char> SerialTone(int serial, int channels, int rate, float frequency, float seconds)
{
    // Half a second at 22050 Hz is 11025 frames. Each channel gets the same sine, interleaved
    // frame by frame.
    const long frames = static_cast<long>(seconds * rate);
    std::vector<float> pcm(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[i * channels + c] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / rate));
    OggPcmDescription format;
    format.mChannels = channels;
    format.mRate = rate;
    // Streams joined into one Ogg file need different serial numbers, because the reader tells
    // them apart by these.
    format.mSerial = serial;
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(EncodeOggPcm(format, pcm.data(), frames, &bytes));
    return bytes;
}

// Sign changes of the first channel over a stretch of decoded frames.
int ZeroCrossings(const DecodedSound& sound, size_t firstFrame, size_t frames)
{
    // The decoded bytes are 16-bit samples with the channels interleaved, so a frame takes 2 *
    // mChannels bytes.
    const int16_t* samples = reinterpret_cast<const int16_t*>(sound.mPcm.data());
    const size_t total = sound.mPcm.size() / (2 * sound.mChannels);
    int crossings = 0;
    // Starts one frame in, since each frame is compared with the one before, and stops at the end
    // of the sound if the stretch is longer. A sample of 0 counts as positive.
    for (size_t i = firstFrame + 1; i < std::min(total, firstFrame + frames); ++i)
        if ((samples[(i - 1) * sound.mChannels] < 0) != (samples[i * sound.mChannels] < 0))
            ++crossings;
    return crossings;
}
} // namespace

// Streams joined end to end decode from the first one's start; a stream of
// another format ends the sample there.
TEST_F(AudioTest, JoinedStreamsDecodeFromTheFirst)
{
    const int rate = 22050;
    const size_t half = rate / 2;
    // Takes the first file by value and appends to that copy. Ogg files may be joined by plain
    // concatenation.
    auto join = [](std::vector<unsigned char> a, const std::vector<unsigned char>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    WriteBytes("data/sounds/same.ogg",
               join(SerialTone(1, 1, rate, 300.0f, 0.5f), SerialTone(2, 1, rate, 2400.0f, 0.5f)));
    WriteBytes("data/sounds/toStereo.ogg",
               join(SerialTone(1, 1, rate, 300.0f, 0.5f), SerialTone(2, 2, rate, 2400.0f, 1.0f)));
    WriteBytes("data/sounds/toMono.ogg",
               join(SerialTone(1, 2, rate, 300.0f, 0.5f), SerialTone(2, 1, rate, 2400.0f, 1.0f)));
    WriteBytes("data/sounds/toRate.ogg",
               join(SerialTone(1, 1, rate, 300.0f, 0.5f), SerialTone(2, 1, 44100, 2400.0f, 1.0f)));

    // With half = 11025, the matching streams give 22050 frames. In the other rows the second
    // stream lasts a whole second, so if it were decoded as well the frame count would be far off.
    const struct
    {
        const char* path;
        unsigned channels;
        size_t frames;
        bool warned;
    } table[] = {
        {"data/sounds/same.ogg", 1, 2 * half, false},
        {"data/sounds/toStereo.ogg", 1, half, true},
        {"data/sounds/toMono.ogg", 2, half, true},
        {"data/sounds/toRate.ogg", 1, half, true},
    };
    for (const auto& row : table)
    {
        DecodedSound sound;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(DecodeOggFile(row.path, AudioManager3::kMaxSampleBytes, sound)) << row.path;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sound.mChannels, row.channels) << row.path;
        EXPECT_EQ(sound.mRate, unsigned(rate)) << row.path;
        EXPECT_EQ(sound.mPcm.size(), row.frames * row.channels * 2) << row.path;
        EXPECT_EQ(log.find("joins streams of different formats") != std::string::npos, row.warned) << log;
        // 300 Hz crosses zero 600 times a second, 2400 Hz 4800 times.
        const int first = ZeroCrossings(sound, 0, half / 2);
        // The stretch of half / 2 frames lasts a quarter of a second, so 300 Hz gives about 150
        // crossings.
        EXPECT_NEAR(first, 600 / 4, 10) << row.path;
        if (row.frames > half)
        {
            // Only same.ogg gets here. The stretch starts a quarter of the way into the second
            // tone, clear of the join, and 2400 Hz gives about 1200 crossings; repeating the first
            // tone would give about 150.
            EXPECT_NEAR(ZeroCrossings(sound, half + half / 4, half / 2), 4800 / 4, 20) << row.path;
        }
    }

    // The loaded sample has the length and format of what it decodes to.
    REQUIRE_DEVICE(manager);
    AudioSample* same = manager->LoadSample("data/sounds/same.ogg", 12);
    AudioSample* toMono = manager->LoadSample("data/sounds/toMono.ogg", 12);
    ASSERT_NE(same, nullptr);
    ASSERT_NE(toMono, nullptr);
    // Both samples come to 44100 bytes, one as 22050 mono frames and the other as 11025 stereo
    // frames. Only the bytes per second, 44100 against 88200, tell that the first lasts twice as
    // long.
    EXPECT_EQ(same->GetSize(), 2 * half * 2);
    EXPECT_EQ(same->GetBytesPerSecond(), unsigned(rate * 2));
    EXPECT_EQ(toMono->GetSize(), half * 4);
    EXPECT_EQ(toMono->GetBytesPerSecond(), unsigned(rate * 4));
    same->Release();
    toMono->Release();
}
