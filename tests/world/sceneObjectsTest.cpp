/*
 * Steps a camera shake, positioned sounds, a sound emitter and a particle carrier through Update
 * with chosen time steps and checks the effect on the camera, the voice or the object's own state.
 * Camera, player and audio manager are not passed to these objects; the fixtures publish them
 * through globals before a test and clear them after it. Update returns true while the object goes
 * on and false once it has ended. Objects are reference counted, so a test releases its own
 * reference when it is done.
 */
#include "world/cameraShake.h"
#include "world/particleSystemObject.h"
#include "world/positionedSound.h"
#include "world/soundEmitter.h"

#include "app/application.h"
#include "audio/audioManager3.h"
#include "audio/audioSample.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/sound/soundDevice.h"
#include "tools/content/oggToneWriter.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/particleSystem.h"

#include "levelFixture.h"
#include "worldTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace
{
// A player creature and a camera at the origin looking along +z.
class SceneObjects : public InScratchFolder
{
protected:
    void SetUp() override
    {
        InScratchFolder::SetUp();
        mPlayer = new Creature(nullptr);
        gGlobalState.playerCharacter = mPlayer;
        gCamera = &mCamera;
    }
    // The globals are cleared before the player is released, so none of them is left pointing at a
    // freed creature.
    void TearDown() override
    {
        gGlobalState.playerCharacter = nullptr;
        gGlobalState.audioManager = nullptr;
        gCamera = nullptr;
        mPlayer->Release();
        InScratchFolder::TearDown();
    }

    Creature* mPlayer = nullptr;
    Camera mCamera;
};

TEST_F(SceneObjects, ShakePowerFallsOffWithThePlayersDistance)
{
    struct Case
    {
        float distance;
        bool detached;
        float shake; // -1: left alone
    };
    // The values fit a linear fall from full power at distance 1 to none at 10: at 5.5 that is 2 *
    // (10 - 5.5) / 9 = 1. Closer than 1 the power stays at 2.
    const Case cases[] = {
        {5.5f, false, 1.0f}, {0.5f, false, 2.0f}, {1.0f, false, 2.0f}, {10.5f, false, -1.0f}, {5.5f, true, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        CameraShake* shake = new CameraShake(nullptr);
        shake->mPower = 2.0f;
        shake->SetPosition(Vector3(c.distance, 0, 0));
        // A marker no case expects as a real strength, so "not written" can be told from "written
        // as 0".
        mCamera.mShake = -1.0f;
        mCamera.mDetached = c.detached;
        EXPECT_TRUE(shake->Update(0.1f));
        EXPECT_FLOAT_EQ(mCamera.mShake, c.shake);
        shake->Release();
    }
}

// The time before each step is 0, 5, 10 and 10.1 s. Only the last is beyond 10, so the update that
// crosses the limit still returns true and the one after it ends the shake.
TEST_F(SceneObjects, ShakeEndsAfterItsDurationAndDropsARemovedCreature)
{
    CameraShake* shake = new CameraShake(nullptr);
    Creature* carrier = new Creature(nullptr);
    carrier->mPosition = Vector3(3, 0, 0);
    shake->mAttachedCreature = carrier;
    EXPECT_TRUE(shake->Update(5.0f));
    EXPECT_EQ(shake->mPosition.x, 3.0f);
    carrier->mPosition = Vector3(4, 0, 0);
    // The removal is noticed during the next update, which still takes over the position 4 before
    // it lets go of the creature.
    carrier->mRemovedTime = 2.0f;
    EXPECT_TRUE(shake->Update(5.0f)); // at 10 s: not yet beyond
    EXPECT_EQ(shake->mAttachedCreature.Get(), nullptr);
    // The test's own reference keeps the creature alive here, so moving it shows that the shake no
    // longer follows.
    carrier->mPosition = Vector3(9, 0, 0);
    EXPECT_TRUE(shake->Update(0.1f));
    EXPECT_EQ(shake->mPosition.x, 4.0f); // stays at the last point
    EXPECT_FALSE(shake->Update(0.1f));
    carrier->Release();
    shake->Release();
}

class PositionedSounds : public SceneObjects
{
protected:
    void SetUp() override
    {
        SceneObjects::SetUp();
        mAudio = std::make_unique<AudioManager3>(nullptr);
        if (!mAudio->HasDevice())
        {
            // The skip returns from SetUp at once, so the global manager stays null; TearDown
            // still runs and copes with that.
            GTEST_SKIP() << "no OpenAL playback device could be opened";
        }
        gGlobalState.audioManager = mAudio.get();
        OggToneDescription tone;
        tone.mSeconds = 2.0f;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(EncodeOggTone(tone, &bytes));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream("tone.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The base class clears the global pointer first; only then is the manager it pointed to
    // destroyed.
    void TearDown() override
    {
        SceneObjects::TearDown();
        mAudio.reset();
    }

    // The caller owns the returned reference and must release it.
    PositionedSound* MakeSound(Vector3 at)
    {
        PositionedSound* sound = new PositionedSound(nullptr);
        sound->mSample = mAudio->LoadSample("tone.ogg", AUDIO_SAMPLE_VOLUME | AUDIO_SAMPLE_PAN);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed load is
        // only recorded here.
        EXPECT_NE(sound->mSample, nullptr);
        sound->SetPosition(at);
        return sound;
    }
    // Needs a running voice, so call it only after an Update has started one. Positive values mean
    // right.
    static int Pan(PositionedSound* sound) { return sound->mSample->GetVoiceBuffer(sound->mVoice->mId)->GetPan(); }

    std::unique_ptr<AudioManager3> mAudio;
};

TEST_F(PositionedSounds, OneShotEndsAfterItsSampleAndALoopWraps)
{
    PositionedSound* once = MakeSound(Vector3(0, 0, 1));
    PositionedSound* looping = MakeSound(Vector3(0, 0, 1));
    looping->mLooping = true;
    const float length = once->mSample->GetLength();
    ASSERT_GT(length, 1.5f);
    EXPECT_TRUE(once->Update(length - 0.1f));
    EXPECT_TRUE(once->Update(0.2f)); // the time passes the length here
    EXPECT_FALSE(once->Update(0.01f));
    EXPECT_EQ(once->mVoice, nullptr);

    EXPECT_TRUE(looping->Update(length - 0.1f));
    EXPECT_TRUE(looping->Update(0.3f));
    // The wrap keeps the remainder: length - 0.1 + 0.3 is 0.2 past the end, and the time goes on
    // from there, not from 0.
    EXPECT_NEAR(looping->mTime, 0.2f, 1e-4f);
    EXPECT_TRUE(looping->Update(0.01f));
    once->Release();
    looping->Release();
}

TEST_F(PositionedSounds, LifetimeFadesTheVolumeToNothing)
{
    PositionedSound* sound = MakeSound(Vector3(0, 0, 1));
    sound->mLooping = true;
    sound->mLifetime = 0.5f;
    float previous = sound->mVolume;
    int updates = 0;
    // The lifetime goes 0.375, 0.25, 0.125, 0 and the volume 0.75, 0.5, 0.25, 0. The step that
    // reaches 0 still returns true, which makes four; the fifth call ends the loop. Steps of 0.125
    // are exact in binary, so the count does not depend on rounding.
    while (sound->Update(0.125f))
    {
        EXPECT_LT(sound->mVolume, previous);
        EXPECT_NEAR(sound->mVolume, 2.0f * sound->mLifetime, 1e-5f);
        previous = sound->mVolume;
        ++updates;
    }
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(sound->mVolume, 0.0f);
    sound->Release();
}

TEST_F(PositionedSounds, RangeStopsAndRestartsTheVoiceAndPanFollowsTheSide)
{
    PositionedSound* ahead = MakeSound(Vector3(0, 0, 10));
    PositionedSound* right = MakeSound(Vector3(10, 0, 0));
    ASSERT_TRUE(ahead->Update(0.1f));
    ASSERT_TRUE(right->Update(0.1f));
    // Pan reads through the voice pointer, so a missing voice has to stop the test here.
    ASSERT_NE(ahead->mVoice, nullptr);
    ASSERT_NE(right->mVoice, nullptr);
    EXPECT_EQ(Pan(ahead), 0);
    EXPECT_GT(Pan(right), 0);

    // Out of range: the voice stops, the sound stays; back in range a new
    // voice starts.
    mPlayer->mPosition = Vector3(0, 0, 500);
    // Only the player has moved, not the camera, so it is the player's distance that stops the
    // voice.
    EXPECT_TRUE(ahead->Update(0.1f));
    EXPECT_EQ(ahead->mVoice, nullptr);
    mPlayer->mPosition = Vector3(0, 0, 0);
    EXPECT_TRUE(ahead->Update(0.1f));
    EXPECT_NE(ahead->mVoice, nullptr);
    // Three updates of 0.1 s: the time also ran on during the silent one.
    EXPECT_NEAR(ahead->mTime, 0.3f, 1e-5f);
    ahead->Release();
    right->Release();
}

TEST_F(PositionedSounds, EmitterPanFollowsTheSideAndANullMuteRangeStaysInFront)
{
    // The camera looks along +z, so +x is its right.
    struct Case
    {
        float x;
        float z;
        float muteRange;
        int sign;
    };
    // The last case repeats the position of the first, so only the mute range of 0 can explain the
    // centred pan.
    const Case cases[] = {{10, 0, 40, 1}, {-10, 0, 40, -1}, {0, 10, 40, 0}, {10, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " mute " << c.muteRange);
        SoundEmitter* emitter = new SoundEmitter(nullptr);
        ASSERT_TRUE(emitter->AddSound("tone.ogg"));
        emitter->mLoop = -1;
        // The sounds are 10 units away, well inside this range, so the first update starts a
        // voice.
        emitter->mPlayRange = 50.0f;
        emitter->mStopRange = 60.0f;
        emitter->mMuteRange = c.muteRange;
        emitter->SetPosition(Vector3(c.x, 0, c.z));
        EXPECT_TRUE(emitter->Update(0.1f));
        ASSERT_NE(emitter->mVoice, nullptr);
        const int pan = emitter->mSamples[0]->GetVoiceBuffer(emitter->mVoice->mId)->GetPan();
        // Only the side is checked; the raw pan is printed on failure.
        EXPECT_EQ(pan > 0 ? 1 : pan < 0 ? -1 : 0, c.sign) << pan;
        emitter->Release();
    }
}

TEST_F(SceneObjects, CarrierLifetimeEndsItWhateverItsSystemDoes)
{
    Window* window = CreateProgramWindow("carrier", 0, 0, 32, 32, true);
    ASSERT_NE(window, nullptr);
    {
        auto device = std::make_unique<Device3D>(window, true);
        gApplication.mDevice = device.get();
        WriteFile("data/particles/loop.xml",
                  "<particleSystem><emitter loop=\"0\"><emitterNode time=\"0\" /><emitterNode time=\"1\" />"
                  "<particle><particleNode time=\"0\" /><particleNode time=\"1\" /><render><texture /></render>"
                  "</particle></emitter></particleSystem>");
        ParticleSystem* system = new ParticleSystem(nullptr);
        ASSERT_TRUE(system->LoadFile("data/particles/loop.xml"));
        // A looping system does not end by itself, so the end seen below must come from the
        // carrier's lifetime.
        ASSERT_TRUE(system->IsLooping());

        ParticleSystemObject* carrier = new ParticleSystemObject(nullptr);
        carrier->Attach(system, nullptr, nullptr);
        system->Release();
        // After the test gives up its reference, the one left is the carrier's.
        EXPECT_EQ(carrier->mParticleSystem->GetNumReferences(), 1u);
        carrier->mLifetime = 0.3f;
        EXPECT_TRUE(carrier->Update(0.1f));
        EXPECT_TRUE(carrier->Update(0.1f));
        EXPECT_TRUE(carrier->Update(0.1f));
        // Three steps of 0.1 use up the 0.3 and still return true; the next one ends the carrier.
        EXPECT_FALSE(carrier->Update(0.1f));
        carrier->Release();
        // The global is cleared before the device is destroyed at the end of this block, and the
        // window it was created on goes last.
        gApplication.mDevice = nullptr;
    }
    DestroyProgramWindow(window);
}
} // namespace
