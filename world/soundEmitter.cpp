/*
 * Plays one of several samples when the player's creature comes near, and sets its volume and pan
 * from the distances on each update. Load fills the samples and ranges, SetPosition places the
 * emitter, and Update then starts, stops and mixes a single voice on a clock summed from dt. A
 * null mVoice is what permits the next start, so whatever stops the voice must also clear it.
 */
#include "world/soundEmitter.h"

#include "app/settings.h"
#include "audio/audioManager3.h"
#include "audio/audioSample.h"
#include "creatures/creature.h"
#include "platform/system/time.h"
#include "util/log.h"
#include "util/mathHelpers.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/renderContext.h"

#include <cmath>

// With mNextPlayTime at 0 the first sound may start as soon as the clock has moved past zero.
SoundEmitter::SoundEmitter(World* world)
    : CompoundObjectPart(world), mVoice(nullptr), mLastSample(0), mLoop(1), mTime(0.0f), mPreviousTime(0.0f),
      mFullVolumeRange(0.0f), mMuteRange(0.0f), mPlayRange(0.0f), mStopRange(0.0f), mMinReplayDelay(0.0f),
      mMaxReplayDelay(0.0f), mStartTime(-1.0f), mNextPlayTime(0.0f), mMinSeek(0.0f), mMaxSeek(0.0f)
{
    mType = TYPE_SOUND_EMITTER;
}

SoundEmitter::~SoundEmitter()
{
    // The voice goes first, since it may still be playing one of the samples released below.
    if (mVoice != nullptr)
    {
        mVoice->Stop();
        mVoice = nullptr;
    }
    // A sample whose last reference goes leaves the manager's list itself.
    for (AudioSample* sample : mSamples)
    {
        sample->Release();
    }
}

bool SoundEmitter::AddSound(const char* fileName)
{
    AudioManager3* audio = gGlobalState.audioManager;
    // Without an audio manager this counts as a failed load, which makes Load fail on a client.
    AudioSample* sample = audio != nullptr ? audio->LoadSample(fileName, 12) : nullptr;
    if (sample == nullptr)
    {
        LogError("SoundEmitter failed to load sound from file \"%s\"", fileName);
        return false;
    }
    // The list takes over the reference that came with the sample; the destructor gives it back.
    mSamples.Add(sample);
    return true;
}

bool SoundEmitter::Load(XMLNode* node)
{
    if (IsRunningOnClient())
    {
        if (!AddSound(node->GetAttribute("file")))
        {
            // Leaves before the ranges are read, so they keep their earlier values.
            return false;
        }
        XMLNodeList* sounds = node->GetChildren("sound");
        for (int i = 0; i < sounds->Length(); ++i)
        {
            AddSound(sounds->Get(i)->GetAttribute("src"));
        }
    }
    mPlayRange = node->GetAttributeFloat("playRange");
    mStopRange = node->GetAttributeFloat("stopRange");
    mLoop = node->AttributeExists("loop") ? node->GetAttributeInt("loop") : 1;
    if (mLoop == 0)
    {
        mLoop = -1;
    }
    mMuteRange = node->GetAttributeFloat("muteRange");
    mFullVolumeRange = node->GetAttributeFloat("fullVolumeRange");
    mMinReplayDelay = node->GetAttributeFloat("minReplayDelay");
    mMaxReplayDelay = node->GetAttributeFloat("maxReplayDelay");
    mMinSeek = node->GetAttributeFloat("minSeek");
    mMaxSeek = node->GetAttributeFloat("maxSeek");
    return true;
}

void SoundEmitter::SetPosition(Vector3 position)
{
    mWorldPosition = position;
    // The box uses mPlayRange as it stands now, so the position has to be set after Load for the
    // box to get its width.
    mBoundingBox =
        BoundingBox(position - Vector3(mPlayRange, 0.5f, mPlayRange), position + Vector3(mPlayRange, 0.5f, mPlayRange));
}

bool SoundEmitter::Update(float dt)
{
    // A server's world plays nothing, and the listener is the client's
    // creature: a server thread must not even look at it.
    if (!IsRunningOnClient() || mSamples.IsEmpty())
    {
        return true;
    }
    Creature* listener = gGlobalState.playerCharacter;
    if (listener == nullptr)
    {
        return true;
    }
    const uint64_t start = ReadTimeStampCounter();
    mPreviousTime = mTime;
    mTime += dt;
    const Vector3 offset = mWorldPosition - listener->mPosition;
    const float d = Vec3Length(&offset);

    // Between the play range and a larger stop range nothing changes: with 20 and 25, a voice goes
    // on at distance 22 but none starts there. This keeps a listener on the border from switching
    // the sound on and off. A voice cut here sets no replay delay.
    if (d > mStopRange && mVoice != nullptr)
    {
        mVoice->Stop();
        mVoice = nullptr;
    }
    if (d < mPlayRange && mVoice == nullptr && mTime > mNextPlayTime)
    {
        const unsigned n = mSamples.Size();
        unsigned i = unsigned(RandomInt(int(n)));
        // A negative result becomes a huge unsigned number, so this one test catches both ends.
        if (i >= n)
        {
            i = 0;
        }
        // Avoids the same sample twice running: with three samples and 2 played last, a draw of 2
        // wraps to 0. A lone sample wraps to itself.
        if (i == mLastSample)
        {
            i = i + 1 < n ? i + 1 : 0;
        }
        mLastSample = i;
        if (mLoop == 1)
        {
            mVoice = mSamples[i]->Play(0, 0.0f, 0.0f);
        }
        else
        {
            mVoice = mSamples[i]->Play(AUDIO_PLAY_LOOPING, 0.0f, 0.0f);
            if (mVoice != nullptr)
            {
                mVoice->SetPosition(mMinSeek + RandomFloat(mMaxSeek - mMinSeek));
            }
        }
        mStartTime = mTime;
    }
    // The end is judged by the emitter's clock: a sound of length 3 started at 10 is stopped in
    // the first update past 13. Delays of 2 and 5 then put the next start at that time plus 2 plus
    // RandomFloat(3).
    if (mLoop == 1 && mVoice != nullptr && mVoice->GetLength() + mStartTime < mTime)
    {
        mVoice->Stop();
        mVoice = nullptr;
        mNextPlayTime = mTime + mMinReplayDelay + RandomFloat(mMaxReplayDelay - mMinReplayDelay);
    }
    if (mVoice != nullptr)
    {
        float t;
        if (d < mFullVolumeRange)
        {
            t = 1.0f;
        }
        else if (d > mMuteRange || !(mMuteRange > mFullVolumeRange))
        {
            // Also taken when the mute range does not exceed the full-volume range, which keeps a
            // zero or negative divisor out of the branch below.
            t = 0.0f;
        }
        else
        {
            // Linear fall: with ranges 10 and 30, distance 15 gives 1 - 5 / 20 = 0.75.
            t = 1.0f - (d - mFullVolumeRange) / (mMuteRange - mFullVolumeRange);
        }
        mVoice->SetVolume(t * gSettings.mSoundEffectVolume * gSettings.mMasterVolume);
        // The side is heard from two points five units to the camera's left
        // and right of the listener. Without a camera, or with no mute range
        // to scale by, the sound comes from the front.
        float pan = 0.0f;
        Camera* camera = gCamera;
        if (camera != nullptr && mMuteRange > 0.0f)
        {
            Vector3 left, right;
            camera->mOrientationPart.GetLeft(&left);
            camera->mOrientationPart.GetRight(&right);
            const Vector3 l = listener->mPosition + left * 5.0f;
            const Vector3 r = listener->mPosition + right * 5.0f;
            // Positive when the source is nearer the right point. The points are ten units apart,
            // so the difference stays within 10: a mute range of 40 gives at most 0.25 before the
            // modifier.
            pan = (Distance(mWorldPosition, l) - Distance(mWorldPosition, r)) / mMuteRange * gSettings.mPanModifier;
        }
        mVoice->SetPan(pan);
    }
    gRendererStatistics.mSoundTicks += ReadTimeStampCounter() - start;
    return true;
}
