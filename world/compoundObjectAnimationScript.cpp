/*
 * Plays an object's timed effects: each update moves the script's clock on and fires the events
 * whose time the step has passed over, and firing makes a particle carrier, a positioned sound or
 * a camera shake and adds it to the owner's world. Looping effects are also held by their event,
 * so that stopping the script can find them and fade them; the others are let go at once. The
 * clock also runs on a server, where firing makes nothing. A stopped script ignores updates until
 * Reset, so a restart goes Reset, then StartAt, then updates.
 */
#include "world/compoundObjectAnimationScript.h"

#include "audio/audioManager3.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "util/crc32.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/cameraShake.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"
#include "world/particleSystemObject.h"
#include "world/positionedSound.h"
#include "world/world.h"

#include <algorithm>
#include <strings.h>

namespace
{
// Volume and pan are changed on the fly; the file is decoded whole.
constexpr unsigned kSoundSampleFlags = AUDIO_SAMPLE_VOLUME | AUDIO_SAMPLE_PAN;

// Keeps a missing attribute (null) apart from an empty one; the team test relies on that, since
// null means no restriction. The caller owns the copy and frees it with delete[].
char* CopyAttribute(XMLNode* node, const char* name)
{
    return node->AttributeExists(name) ? StringDuplicate(node->GetAttribute(name)) : nullptr;
}

// An event loaded without a script counts as client side, so its sound file is then really loaded.
bool IsClientSideOf(const CompoundObjectAnimationScript* script)
{
    return script == nullptr || script->IsClientSide();
}
} // namespace

AnimationScriptEvent::~AnimationScriptEvent()
{
    delete[] mOnlyIfClientTeam;
}

bool AnimationScriptEvent::Load(XMLNode*)
{
    return true;
}

PositionedScriptEvent::~PositionedScriptEvent()
{
    delete[] mRelativeTo;
}

bool PositionedScriptEvent::Load(XMLNode* node)
{
    // Frees the text of an earlier Load, in case the same event is loaded twice.
    delete[] mRelativeTo;
    mRelativeTo = CopyAttribute(node, "relativeTo");
    mOffset = Vector3(node->GetAttributeFloat("positionX"), node->GetAttributeFloat("positionY"),
                      node->GetAttributeFloat("positionZ"));
    return AnimationScriptEvent::Load(node);
}

ParticleScriptEvent::~ParticleScriptEvent()
{
    // Drops a carrier that is still held, without a fade. When a whole script is destroyed, its
    // Stop has already faded and dropped the carrier before this runs.
    if (mCarrier != nullptr)
    {
        mCarrier->Release();
        mCarrier = nullptr;
    }
    delete[] mSource;
}

bool ParticleScriptEvent::Load(XMLNode* node)
{
    PositionedScriptEvent::Load(node);
    delete[] mSource;
    mSource = StringDuplicate(node->GetAttribute("src"));
    // Loaded once to find out whether the file is usable (the manager logs a
    // failure itself); the cache keeps it for the plays. A server world
    // never plays it and keeps out of the cache, which belongs to the
    // client's thread; there the event stays and only keeps its time.
    World* world = mScript != nullptr && mScript->mOwner != nullptr ? mScript->mOwner->mWorld : nullptr;
    if (world != nullptr && world->mMode == World::kServer)
    {
        return true;
    }
    ParticleSystem* system = gParticleSystemManager.Load(world, mSource, false);
    if (system == nullptr)
    {
        return false;
    }
    system->Release();
    return true;
}

bool ShakeScriptEvent::Load(XMLNode* node)
{
    PositionedScriptEvent::Load(node);
    mDuration = node->GetAttributeFloat("duration");
    mPower = node->GetAttributeFloat("power");
    mRange = node->GetAttributeFloat("range");
    // Without the attribute, full power reaches half the range: a range of 40 gives 20. mRange
    // therefore has to be read first.
    mFullPowerRange =
        node->AttributeExists("fullPowerRange") ? node->GetAttributeFloat("fullPowerRange") : mRange * 0.5f;
    return true;
}

SoundScriptEvent::~SoundScriptEvent()
{
    for (AudioSample* sample : mSamples)
    {
        // The last reference takes the sample out of the manager too.
        sample->Release();
    }
    mSamples.Clear();
    if (mSound != nullptr)
    {
        mSound->Release();
        mSound = nullptr;
    }
}

bool SoundScriptEvent::Load(XMLNode* node)
{
    PositionedScriptEvent::Load(node);
    // A server never plays sounds: it has no samples.
    if (IsClientSideOf(mScript))
    {
        const char* src = node->GetAttribute("src");
        AudioManager3* audio = gGlobalState.audioManager;
        AudioSample* sample = audio != nullptr ? audio->LoadSample(src, kSoundSampleFlags) : nullptr;
        if (sample == nullptr)
        {
            LogError("PlaySoundEvent failed to load sound from file \"%s\"", src);
            return false;
        }
        mSamples.Add(sample);
    }
    // From here on an attribute replaces the member's default only when present, so a bare sound
    // keeps a range of 64, no loop and no replay.
    if (node->AttributeExists("range"))
    {
        mRange = node->GetAttributeFloat("range");
    }
    if (node->AttributeExists("fullVolumeRange"))
    {
        mFullVolumeRange = node->GetAttributeFloat("fullVolumeRange");
    }
    if (node->AttributeExists("loop"))
    {
        mLoop = node->GetAttributeBool("loop");
    }
    if (node->AttributeExists("replayDelay"))
    {
        // One fixed delay sets both ends, and the two reads after it may still move either end:
        // replayDelay 5 with maxReplayDelay 8 gives 5 to 8 seconds. Without replayDelay both ends
        // must be given, as one left at -1 turns replaying off.
        mMinReplayDelay = mMaxReplayDelay = node->GetAttributeFloat("replayDelay");
    }
    if (node->AttributeExists("minReplayDelay"))
    {
        mMinReplayDelay = node->GetAttributeFloat("minReplayDelay");
    }
    if (node->AttributeExists("maxReplayDelay"))
    {
        mMaxReplayDelay = node->GetAttributeFloat("maxReplayDelay");
    }
    return true;
}

// Begins unstopped, so a new script can play without a Reset.
CompoundObjectAnimationScript::CompoundObjectAnimationScript(CompoundObject* owner)
    : mId(nullptr), mHash(0), mPreviousTime(0.0f), mTime(0.0f), mLength(0.0f), mOwner(owner), mFirstUpdate(true),
      mIsLooping(false), mStopped(false)
{
}

CompoundObjectAnimationScript::~CompoundObjectAnimationScript()
{
    // Has to come before the events are deleted, because it walks them to fade and release their
    // running effects. On a script already stopped it does nothing.
    Stop();
    for (AnimationScriptEvent* event : mEvents)
    {
        delete event;
    }
    mEvents.Clear();
    delete[] mId;
}

bool CompoundObjectAnimationScript::IsClientSide() const
{
    const World* world = mOwner != nullptr ? mOwner->mWorld : nullptr;
    return world == nullptr || world->mMode != World::kServer;
}

// Asked at the moment an event fires, so the player's team at that time decides. A server passes
// everything. For an event that names a team, a missing player, team or team name means refusal;
// case does not matter in the comparison.
bool CompoundObjectAnimationScript::PassesClientTest(const AnimationScriptEvent& event) const
{
    if (!IsClientSide())
    {
        return true;
    }
    if (event.mOnlyIfClientTeam == nullptr)
    {
        return true;
    }
    const Creature* player = gGlobalState.playerCharacter;
    return player != nullptr && player->mTeam != nullptr && player->mTeam->GetName() != nullptr &&
           strcasecmp(player->mTeam->GetName(), event.mOnlyIfClientTeam) == 0;
}

// Needs an owner, unlike IsClientSide, which accepts a null one.
Vector3 CompoundObjectAnimationScript::GetEventPosition(const PositionedScriptEvent& event) const
{
    return mOwner->GetPosition() + event.mOffset;
}

bool CompoundObjectAnimationScript::Load(XMLNode* node)
{
    delete[] mId;
    mId = StringDuplicate(node->GetAttribute("id"));
    mHash = Crc32(mId);
    mIsLooping = node->GetAttributeBool("isLooping");
    mLength = 0.0f;
    XMLNodeList* events = node->GetChildren("event");
    for (int i = 0; i < events->Length(); ++i)
    {
        XMLNode* eventNode = events->Get(i);
        const char* type = eventNode->GetAttribute("type");
        AnimationScriptEvent* event = nullptr;
        if (strcasecmp(type, "playParticleSystem") == 0)
        {
            event = new ParticleScriptEvent();
        }
        else if (strcasecmp(type, "playSound") == 0)
        {
            event = new SoundScriptEvent();
        }
        else if (strcasecmp(type, "shake") == 0)
        {
            event = new ShakeScriptEvent();
        }
        else
        {
            // Object files are content: a stray event is left out, not fatal.
            LogWarning("Unknown event type \"%s\" in animation script \"%s\" of \"%s\"", type, GetId(),
                       mOwner != nullptr && mOwner->mFileName != nullptr ? mOwner->mFileName : "");
            continue;
        }
        event->mTime = eventNode->GetAttributeFloat("time");
        // Set before the event's Load, which goes through the script to the owner's world to learn
        // whether it may load effect files.
        event->mScript = this;
        event->mOnlyIfClientTeam = CopyAttribute(eventNode, "onlyIfClientTeam");
        // Taken before Load, so an event that is then refused still counts. Client and server thus
        // get the same length from one file, even where the client lacks an effect, until Stop
        // works the length out again from the kept events.
        mLength = std::max(mLength, event->mTime);
        if (event->Load(eventNode))
        {
            mEvents.Add(event);
        }
        else
        {
            // The list has not taken the event, so it is freed here together with its copied team
            // text.
            delete event;
        }
    }
    return true;
}

// mType selects the cast, so it must agree with the class created; each event class fixes it in
// its constructor. The offset tells how many seconds ago the event was due: 0 in normal play, more
// when a script is joined late.
void CompoundObjectAnimationScript::FireEvent(AnimationScriptEvent* event, float offset)
{
    switch (event->mType)
    {
    case AnimationScriptEvent::kParticleSystem:
        StartParticleEvent(static_cast<ParticleScriptEvent*>(event), offset);
        break;
    case AnimationScriptEvent::kSound:
        StartSoundEvent(static_cast<SoundScriptEvent*>(event), offset);
        break;
    case AnimationScriptEvent::kShake:
        StartShakeEvent(static_cast<ShakeScriptEvent*>(event));
        break;
    default:
        break;
    }
}

bool CompoundObjectAnimationScript::Update(float dt)
{
    if (mStopped)
    {
        return false;
    }
    mPreviousTime = mTime;
    mTime += dt;
    // True after construction or Stop, when the clock stood at 0. The first window therefore
    // begins at 0 and includes an event timed at 0.
    if (mFirstUpdate)
    {
        mPreviousTime = 0.0f;
        mFirstUpdate = false;
    }
    // A replaying sound moves its own time on while the list is walked; the
    // index loop reads each event's time afresh.
    for (unsigned i = 0; i < mEvents.Size(); ++i)
    {
        AnimationScriptEvent* event = mEvents[i];
        // The window includes its start and excludes its end, so neighbouring steps neither miss
        // an event nor fire it twice. With steps 0.9 to 1.0 and 1.0 to 1.1, an event at 1.0 fires
        // in the second one.
        if (mPreviousTime <= event->mTime && event->mTime < mTime)
        {
            FireEvent(event, 0.0f);
        }
    }
    // Strictly greater, and after the firing loop: at exactly mLength the last event has not fired
    // yet, so the script needs one more step. A looping script skips this end; its clock is not
    // wrapped back to 0.
    if (!mIsLooping && mTime > mLength)
    {
        Stop();
        return false;
    }
    return true;
}

// Joins the script at a given time by firing the events already due, each told how late it is.
// Starting at 5 fires an event of time 2 with offset 3. A stopped script has to be Reset first, or
// nothing happens.
void CompoundObjectAnimationScript::StartAt(float startTime)
{
    if (mStopped)
    {
        return;
    }
    mPreviousTime = startTime;
    mTime = startTime;
    // Otherwise the next Update would open its window at 0 and fire the events below a second
    // time.
    mFirstUpdate = false;
    for (unsigned i = 0; i < mEvents.Size(); ++i)
    {
        AnimationScriptEvent* event = mEvents[i];
        // Strictly earlier only: an event at exactly startTime falls into the next Update's
        // window, which includes its start.
        if (event->mTime < startTime)
        {
            // A shake cannot be advanced, so a late one is played from its beginning.
            FireEvent(event, event->mType == AnimationScriptEvent::kShake ? 0.0f : startTime - event->mTime);
        }
    }
}

// Rewinds the clock, fades the held looping effects and puts moved sound times back, which leaves
// the script ready for Reset. One-shot effects are not held by their events and play on.
void CompoundObjectAnimationScript::Stop()
{
    if (mStopped)
    {
        return;
    }
    mStopped = true;
    mLength = 0.0f;
    mTime = 0.0f;
    mPreviousTime = 0.0f;
    mFirstUpdate = true;
    for (AnimationScriptEvent* event : mEvents)
    {
        if (event->mType == AnimationScriptEvent::kParticleSystem)
        {
            ParticleScriptEvent* particles = static_cast<ParticleScriptEvent*>(event);
            if (particles->mCarrier != nullptr)
            {
                // Both fade out over half a second.
                if (particles->mCarrier->mParticleSystem != nullptr)
                {
                    particles->mCarrier->mParticleSystem->SetLifetime(0.5f);
                }
                particles->mCarrier->mLifetime = 0.5f;
                // The shortened lifetime is set while the event's reference still keeps the
                // carrier alive; after this the pointer must not be used.
                particles->mCarrier->Release();
                particles->mCarrier = nullptr;
            }
        }
        else if (event->mType == AnimationScriptEvent::kSound)
        {
            SoundScriptEvent* sound = static_cast<SoundScriptEvent*>(event);
            if (sound->mSound != nullptr)
            {
                sound->mSound->mLifetime = 0.5f;
                sound->mSound->Release();
                sound->mSound = nullptr;
            }
            // The replay schedule starts over.
            if (sound->mInitialTime != -1.0f)
            {
                sound->mTime = sound->mInitialTime;
                sound->mInitialTime = -1.0f;
            }
        }
        // Comes after the sound's time is restored, so the length falls back to the file's: a
        // sound of time 1 that replays had moved to 9 counts as 1 again.
        mLength = std::max(mLength, event->mTime);
    }
}

void CompoundObjectAnimationScript::Reset()
{
    mStopped = false;
}

// The owner's position and rotation are read once, when the event fires.
void CompoundObjectAnimationScript::StartParticleEvent(ParticleScriptEvent* event, float offset)
{
    World* world = mOwner->mWorld;
    // Effects need a world to live in.
    if (!IsClientSide() || world == nullptr || !PassesClientTest(*event))
    {
        return;
    }
    ParticleSystem* system = gParticleSystemManager.Load(world, event->mSource, false);
    if (system == nullptr)
    {
        LogWarning("particleSystem is missing for event on compoundObject \"%s\"",
                   mOwner->mFileName != nullptr ? mOwner->mFileName : "");
        return;
    }
    ParticleSystemObject* carrier = new ParticleSystemObject(world);
    system->SetPosition(GetEventPosition(*event));
    system->SetRotation(mOwner->mRotation);
    carrier->Attach(system, nullptr, nullptr);
    carrier->mBoundingBox = system->mBoundingBox;
    carrier->mSourceEvent = event;
    // Only a looping system has to be found again by Stop. An earlier carrier of the same event is
    // released first, as there is room for one.
    if (system->IsLooping())
    {
        if (event->mCarrier != nullptr)
        {
            event->mCarrier->Release();
        }
        event->mCarrier = carrier;
        // The event's own reference; the one from creation is given back at the end, like the one
        // Load returned for the system.
        carrier->AddRef();
    }
    world->AddObject(carrier);
    if (offset > 0.0f)
    {
        carrier->Update(offset);
    }
    carrier->Release();
    system->Release();
}

void CompoundObjectAnimationScript::StartSoundEvent(SoundScriptEvent* event, float offset)
{
    World* world = mOwner->mWorld;
    // Leaving here also skips the replay schedule below, so on a server the event times and the
    // length stay as loaded.
    if (!IsClientSide() || world == nullptr || !PassesClientTest(*event) || event->mSamples.Size() == 0)
    {
        return;
    }
    PositionedSound* sound = new PositionedSound(world);
    sound->mSample = event->mSamples[0];
    // The sound gets its own reference to the sample, next to the one the event's list holds.
    sound->mSample->AddRef();
    sound->mLooping = event->mLoop;
    sound->mFullVolumeRange = event->mFullVolumeRange;
    sound->mRange = event->mRange;
    sound->SetPosition(GetEventPosition(*event));
    if (offset > 0.0f)
    {
        sound->Update(offset);
    }
    world->AddObject(sound);
    if (event->mLoop)
    {
        if (event->mSound != nullptr)
        {
            event->mSound->Release();
        }
        // The event takes over the reference from creation, so there is no AddRef here and no
        // Release, unlike in the other branch.
        event->mSound = sound;
    }
    else
    {
        sound->Release();
    }

    if (event->mMinReplayDelay != -1.0f && event->mMaxReplayDelay != -1.0f)
    {
        // Stored at the first move only, so that Stop can restore the file's time after any number
        // of replays.
        if (event->mInitialTime == -1.0f)
        {
            event->mInitialTime = event->mTime;
        }
        // Picks a delay between the two ends, counted from the time the event was due and not from
        // the current frame. Ends 2 and 6 with a random value of 16384 add 2 + 16384 * 4 / 32768 =
        // 4 seconds.
        event->mTime +=
            event->mMinReplayDelay + float(Rand15()) * (event->mMaxReplayDelay - event->mMinReplayDelay) / 32768.0f;
        // Without this a script that does not loop would end before the replay comes due.
        mLength = std::max(mLength, event->mTime);
    }
}

void CompoundObjectAnimationScript::StartShakeEvent(ShakeScriptEvent* event)
{
    World* world = mOwner->mWorld;
    if (!IsClientSide() || world == nullptr || !PassesClientTest(*event))
    {
        return;
    }
    CameraShake* shake = new CameraShake(world);
    shake->SetPosition(GetEventPosition(*event));
    shake->mPower = event->mPower;
    shake->mRange = event->mRange;
    shake->mFullPowerRange = event->mFullPowerRange;
    shake->mDuration = event->mDuration;
    world->AddObject(shake);
    shake->Release();
}
