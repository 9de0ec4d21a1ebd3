/*
 * Checks the sound device and its buffers against a real OpenAL playback device, and skips the
 * tests where none can be opened. A test describes a format, gets a buffer from the device, fills
 * it between Lock and Unlock, and then plays it or compares the gain and position that reach the
 * output. Duplicated buffers share sample data but keep their own playing state. Only one device
 * can exist at a time, and living buffers hold on to its context, so the order in which they are
 * released matters.
 */
#include "platform/sound/soundDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
class SoundDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Create returns null without a usable device. Skipping here keeps the test body from
        // running, so the tests can use mDevice unchecked.
        mDevice.reset(SoundDevice::Create());
        if (!mDevice)
            GTEST_SKIP() << "no OpenAL playback device could be opened";
    }

    // One second of 16-bit mono silence at 8 kHz.
    SoundBuffer* MakeBuffer(unsigned caps, unsigned bytes = 16000)
    {
        SoundBufferDescription d;
        // The sizes must agree: one channel of 16 bits makes a frame of 2 bytes, and 8000 frames a
        // second make 16000 bytes. The caller owns the buffer that is returned.
        d.mCaps = caps;
        d.mChannels = 1;
        d.mSamplesPerSecond = 8000;
        d.mBlockAlign = 2;
        d.mAverageBytesPerSecond = 16000;
        d.mBufferBytes = bytes;
        SoundBuffer* buffer = mDevice->CreateBuffer(d);
        if (!buffer)
            return nullptr;
        void* data = nullptr;
        unsigned size = 0;
        EXPECT_TRUE(buffer->Lock(&data, &size));
        EXPECT_EQ(size, bytes);
        std::memset(data, 0, size);
        // Unlock is told how many bytes were written, here the whole buffer.
        EXPECT_TRUE(buffer->Unlock(size));
        return buffer;
    }

    std::unique_ptr<SoundDevice> mDevice;
};
} // namespace

TEST_F(SoundDeviceTest, RefusesFormatsItCannotPlay)
{
    SoundBufferDescription d;
    d.mBufferBytes = 1000;
    d.mBitsPerSample = 8;
    EXPECT_EQ(mDevice->CreateBuffer(d), nullptr);
    d.mBitsPerSample = 16;
    d.mChannels = 6;
    // Six channels of 2 bytes do make 12, so the frame size is consistent and the channel count
    // alone is the reason for the refusal.
    d.mBlockAlign = 12;
    EXPECT_EQ(mDevice->CreateBuffer(d), nullptr);
    d.mChannels = 2;
    d.mBlockAlign = 4;
    // A stereo frame has 4 bytes, and 1002 / 4 leaves half a frame.
    d.mBufferBytes = 1002; // not whole frames
    EXPECT_EQ(mDevice->CreateBuffer(d), nullptr);
    d.mBufferBytes = 0;
    EXPECT_EQ(mDevice->CreateBuffer(d), nullptr);
}

TEST_F(SoundDeviceTest, VolumeMapsHundredthsOfDecibelToGain)
{
    std::unique_ptr<SoundBuffer> buffer(MakeBuffer(SOUND_CAPS_VOLUME | SOUND_CAPS_PAN));
    ASSERT_TRUE(buffer);
    // The gain is 10 to the power of volume / 2000: -602 gives 10^-0.301, about 0.5. The lowest
    // volume is full silence, not the 0.00001 that the formula would give.
    const struct
    {
        int volume;
        float gain;
    } table[] = {{0, 1.0f}, {-602, 0.5f}, {-2000, 0.1f}, {-6000, 0.001f}, {-10000, 0.0f}};
    for (const auto& row : table)
    {
        EXPECT_TRUE(buffer->SetVolume(row.volume)) << row.volume;
        // One percent of the gain, plus a small fixed part because the silent row would otherwise
        // have no tolerance at all.
        EXPECT_NEAR(buffer->GetOutputGain(), row.gain, row.gain * 0.01f + 1e-6f) << row.volume;
        EXPECT_EQ(buffer->GetVolume(), row.volume);
    }
    // Outside the range the voice keeps what it had.
    ASSERT_TRUE(buffer->SetVolume(-2000));
    EXPECT_FALSE(buffer->SetVolume(-10001));
    EXPECT_FALSE(buffer->SetVolume(1));
    EXPECT_EQ(buffer->GetVolume(), -2000);
    EXPECT_NEAR(buffer->GetOutputGain(), 0.1f, 0.001f);
}

TEST_F(SoundDeviceTest, PanMovesTheSourceToTheLouderSide)
{
    std::unique_ptr<SoundBuffer> buffer(MakeBuffer(SOUND_CAPS_VOLUME | SOUND_CAPS_PAN));
    ASSERT_TRUE(buffer);
    float x, y, z;
    ASSERT_TRUE(buffer->SetPan(0));
    buffer->GetOutputPosition(&x, &y, &z);
    // A centred source lies straight ahead, which is negative z in OpenAL.
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(z, -1.0f, 1e-6f);

    // 3 dB on one side: the far channel has half the energy.
    ASSERT_TRUE(buffer->SetPan(301));
    buffer->GetOutputPosition(&x, &y, &z);
    // With energy 1 on the near side and 0.5 on the far side, x is the difference over the sum:
    // 0.5 / 1.5 = 1/3.
    EXPECT_NEAR(x, 1.0f / 3.0f, 0.01f);
    EXPECT_LT(z, 0.0f);
    ASSERT_TRUE(buffer->SetPan(-301));
    buffer->GetOutputPosition(&x, &y, &z);
    EXPECT_NEAR(x, -1.0f / 3.0f, 0.01f);

    ASSERT_TRUE(buffer->SetPan(20000)); // clamped
    EXPECT_EQ(buffer->GetPan(), SOUND_PAN_RIGHT);
    buffer->GetOutputPosition(&x, &y, &z);
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    // The source stays at distance 1, so panning changes its direction and not its loudness
    // through distance.
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0f, 1e-4f);
}

TEST_F(SoundDeviceTest, ControlsNeedTheirCapability)
{
    std::unique_ptr<SoundBuffer> plain(MakeBuffer(SOUND_CAPS_GLOBAL_FOCUS));
    ASSERT_TRUE(plain);
    // The values here are within range, so only the missing capability can cause the refusal.
    EXPECT_FALSE(plain->SetVolume(-100));
    EXPECT_FALSE(plain->SetPan(100));
    EXPECT_FALSE(plain->SetPosition3D(1, 2, 3));

    std::unique_ptr<SoundBuffer> positional(MakeBuffer(SOUND_CAPS_3D));
    ASSERT_TRUE(positional);
    EXPECT_TRUE(positional->SetPosition3D(1, 2, 3));
    float x, y, z;
    positional->GetOutputPosition(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(z, -3); // left-handed world, right-handed OpenAL
}

TEST_F(SoundDeviceTest, DuplicatesPlayIndependentlyOnSharedData)
{
    std::unique_ptr<SoundBuffer> first(MakeBuffer(SOUND_CAPS_VOLUME | SOUND_CAPS_PAN));
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->SetVolume(-602));
    std::unique_ptr<SoundBuffer> second(first->Duplicate());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetSize(), first->GetSize());
    // A duplicate starts with the volume its original has at that moment.
    EXPECT_EQ(second->GetVolume(), -602);
    // A buffer with duplicates on its data cannot be refilled.
    void* data;
    unsigned size;
    EXPECT_FALSE(first->Lock(&data, &size));

    ASSERT_TRUE(first->Play(true));
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FALSE(second->IsPlaying());
    // Not looped, but the buffer holds a full second, so this voice is still sounding at the
    // checks below.
    ASSERT_TRUE(second->Play(false));
    EXPECT_TRUE(second->IsPlaying());
    first->Stop();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());

    // The first voice outlives the data's first owner.
    first.reset();
    EXPECT_TRUE(second->IsPlaying());
}

TEST_F(SoundDeviceTest, PositionIsKeptAcrossStopAndBoundedByTheSize)
{
    std::unique_ptr<SoundBuffer> buffer(MakeBuffer(SOUND_CAPS_VOLUME));
    ASSERT_TRUE(buffer);
    // Offsets count bytes from 0, so the size itself is the first one out of range.
    EXPECT_FALSE(buffer->SetCurrentPosition(16000));
    ASSERT_TRUE(buffer->Play(true));
    ASSERT_TRUE(buffer->SetCurrentPosition(8001)); // rounded down to a frame
    buffer->Stop();
    const unsigned position = buffer->GetCurrentPosition();
    // Playing may have moved on from 8000 before the stop, so only a lower bound can be checked. A
    // stop that rewound to 0 would fail here.
    EXPECT_GE(position, 8000u);
    EXPECT_EQ(position % 2, 0u);
    EXPECT_LT(position, 16000u);
}

TEST_F(SoundDeviceTest, OneDeviceAtATime)
{
    EXPECT_EQ(SoundDevice::Create(), nullptr);
    std::unique_ptr<SoundBuffer> buffer(MakeBuffer(SOUND_CAPS_VOLUME));
    ASSERT_TRUE(buffer);
    // Buffers keep the context alive past their device.
    mDevice.reset();
    EXPECT_EQ(SoundDevice::Create(), nullptr);
    EXPECT_TRUE(buffer->Play(false));
    // The last buffer releases the context, and only then can a new device be created.
    buffer.reset();
    mDevice.reset(SoundDevice::Create());
    EXPECT_NE(mDevice, nullptr);
}

// The game loads every sample with eight voices; the device's few hundred
// sources are shared by all of them. Loading more samples than the sources
// would cover at eight each still gives whole samples, and a voice that
// plays gets its source then, with the volume set before.
TEST_F(SoundDeviceTest, ManySamplesWithEightVoicesEachLoadAndPlay)
{
    std::vector<std::unique_ptr<SoundBuffer>> voices;
    for (int sample = 0; sample < 100; ++sample)
    {
        // 64 bytes are 32 frames, or 4 ms of sound. That is why the voice below is played looped:
        // it could otherwise end before IsPlaying is asked.
        SoundBuffer* first = MakeBuffer(SOUND_CAPS_VOLUME, 64);
        ASSERT_NE(first, nullptr) << "sample " << sample;
        voices.emplace_back(first);
        for (int voice = 1; voice < 8; ++voice)
        {
            SoundBuffer* copy = first->Duplicate();
            ASSERT_NE(copy, nullptr) << "sample " << sample << ", voice " << voice;
            voices.emplace_back(copy);
        }
    }
    SoundBuffer* last = voices.back().get();
    // Set while the voice is idle; the gain check after Play shows that the volume was carried
    // over to the source.
    ASSERT_TRUE(last->SetVolume(-602));
    EXPECT_FALSE(last->IsPlaying());
    ASSERT_TRUE(last->Play(true));
    EXPECT_TRUE(last->IsPlaying());
    EXPECT_NEAR(last->GetOutputGain(), 0.5f, 0.01f);
}
