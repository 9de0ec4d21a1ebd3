/*
 * Plays a sample at a point in the world, updated once per call with the time passed. Update ages
 * the lifetime, ends or advances the sound, follows an attached creature, then sets voice, pan and
 * volume from the listener's distance. The listener is the player's character, or the camera when
 * there is none. mTime advances with or without a voice, which lets a new voice join at the right
 * place. mSample must be set before the first Update; false from Update means the sound has ended.
 */
#include "world/positionedSound.h"

#include "app/settings.h"
#include "audio/audioSample.h"
#include "creatures/creature.h"
#include "platform/system/time.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/liveCounts.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
float Distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
} // namespace

PositionedSound::PositionedSound(World* world)
    : WorldObject(world), mLooping(false), mFinished(false), mTime(0.0f), mRange(100.0f), mFullVolumeRange(50.0f),
      mLifetime(-1.0f), mVolume(1.0f), mVoice(nullptr), mSample(nullptr), mPosition(0, 0, 0)
{
    mWorldId.SetType(WorldId::POSITIONED_SOUND);
    ++gLivePositionedSounds;
}

PositionedSound::~PositionedSound()
{
    if (mVoice != nullptr)
    {
        mVoice->Stop();
        mVoice = nullptr;
    }
    if (mSample != nullptr)
    {
        // The last reference takes the sample out of the manager as well.
        mSample->Release();
        mSample = nullptr;
    }
    mAttachedCreature = nullptr;
    --gLivePositionedSounds;
}

void PositionedSound::SetPosition(Vector3 position)
{
    mPosition = position;
    const Vector3 half(0.1f, 0.1f, 0.1f);
    mBoundingBox = BoundingBox(position - half, position + half);
    if (mWorld != nullptr)
    {
        mWorld->UpdateObjectPatches(this);
    }
}

bool PositionedSound::Update(float dt)
{
    assert(mSample && "mSample");
    const uint64_t start = ReadTimeStampCounter();
    if (mLifetime != -1.0f)
    {
        mLifetime -= dt;
        if (mLifetime < 0.0f)
        {
            mFinished = true;
        }
        if (mLifetime < 0.5f)
        {
            // The fade is a cap, not a factor: with 0.2 seconds left the volume is at most 0.4,
            // and a quieter sound keeps its own level until the cap drops below it.
            mVolume = std::min(mVolume, 2.0f * mLifetime);
        }
        if (mVolume < 0.0f)
        {
            mVolume = 0.0f;
        }
    }
    // A looping sound never ends here, only through its lifetime or mFinished.
    if (!mLooping && mTime > mSample->GetLength())
    {
        mFinished = true;
    }
    if (mFinished)
    {
        if (mVoice != nullptr)
        {
            mVoice->Stop();
            mVoice = nullptr;
        }
        return false;
    }
    mTime += dt;

    if (mAttachedCreature.Get() != nullptr)
    {
        Creature* creature = mAttachedCreature.Get();
        SetPosition(creature->GetPosition());
        // Once the creature is marked removed, the sound lets go of it and plays on at the
        // position just taken.
        if (creature->mRemovedTime != -1.0f)
        {
            mAttachedCreature = nullptr;
        }
    }

    Camera* camera = gCamera;
    bool haveListener = true;
    Vector3 listener(0, 0, 0);
    if (gGlobalState.playerCharacter != nullptr)
    {
        listener = gGlobalState.playerCharacter->GetPosition();
    }
    else if (camera != nullptr)
    {
        listener = camera->GetPosition();
    }
    else
    {
        // Nobody to hear it: the sound runs on silently.
        haveListener = false;
    }

    // Without a listener the distance equals mRange, which fails the test below and stops the
    // voice.
    const float d = haveListener ? Distance(listener, mPosition) : mRange;
    if (d < mRange)
    {
        if (mVoice == nullptr)
        {
            mVoice = mSample->Play(mLooping ? unsigned(AUDIO_PLAY_LOOPING) : 0u, 0.0f, 0.0f);
            if (mVoice != nullptr)
            {
                mVoice->SetPosition(mTime);
            }
        }
        if (mVoice != nullptr)
        {
            float pan = 0.0f;
            if (camera != nullptr && mRange > 0.0f)
            {
                Vector3 left, right;
                camera->mOrientationPart.GetLeft(&left);
                camera->mOrientationPart.GetRight(&right);
                const Vector3 l = listener + left * 5.0f;
                const Vector3 r = listener + right * 5.0f;
                // Positive when the sound is nearer the right-hand point. Directly right at 20
                // units, the distances are 25 and 15, so a range of 100 gives 0.1 before the
                // modifier.
                pan = (Distance(mPosition, l) - Distance(mPosition, r)) / mRange * gSettings.mPanModifier;
            }
            mVoice->SetPan(pan);
            const float master = gSettings.mMasterVolume * gSettings.mSoundEffectVolume;
            float volume = master * mVolume;
            if (d >= mFullVolumeRange)
            {
                // With ranges 50 and 100, a distance of 75 gives half volume. The divisor is above
                // zero because mFullVolumeRange <= d < mRange here.
                volume = (1.0f - (d - mFullVolumeRange) / (mRange - mFullVolumeRange)) * mVolume * master;
            }
            mVoice->SetVolume(volume);
        }
    }
    else if (mVoice != nullptr)
    {
        mVoice->Stop();
        mVoice = nullptr;
    }

    const float length = mSample->GetLength();
    if (mLooping && length > 0.0f)
    {
        // Subtracting keeps the overshoot: 2.1 in a sample of 2 seconds becomes 0.1. A length of
        // zero would loop forever, hence the check above.
        while (mTime > length)
        {
            mTime -= length;
        }
    }
    gRendererStatistics.mSoundTicks += uint32_t(ReadTimeStampCounter() - start);
    return true;
}
