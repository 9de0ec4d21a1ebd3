/*
 * Plays a list of timed events on an owner, such as animations, sounds, particle systems, fades
 * and texts. Loading fills the event list, Play puts the script into the owner's list of playing
 * scripts, each Update fires the events whose time has just passed, and Stop ends what is still
 * running and puts moved event times back. Clones share one event list through mData, so events
 * are read freely but written only through OwnEvent, which first gives the script its own copy.
 * Loading writes into the list directly and therefore belongs before the first Clone. Everything
 * visible or audible goes through the owner, which must exist once the script plays.
 */
#include "creatures/animationScript.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "creatures/animationScriptOwner.h"
#include "util/debugLog.h"
#include "util/log.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/particleSystem.h"
#include "world/particleSystemObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Events that start this late still start, advanced by their lateness.
constexpr float kLatenessSnap = 0.25f;
// Stop passes this to the owner as the blend-out time and also returns it, so its caller can tell
// that a blend is under way.
constexpr float kStopBlend = 0.25f;
constexpr float kMixerBlend = 0.1f;

// A small delay is ignored so that the effect is seen or heard from its beginning: 0.1 late gives
// 0, while 0.4 late gives 0.4 and skips that much.
float LatenessOffset(float lateness)
{
    return lateness < kLatenessSnap ? 0.0f : lateness;
}
} // namespace

// Starts with an empty list of its own, so the other methods can use mData without testing for
// null.
AnimationScript::AnimationScript(AnimationScriptOwner* owner) : mData(std::make_shared<Data>()), mOwner(owner) {}

// Scripts are stopped before they are dropped, which hands back what they
// held; the owner may be half gone by now and is not called.
AnimationScript::~AnimationScript() = default;

// Runs when the last script sharing the list lets go of it, so no event is deleted while a clone
// can still read it.
AnimationScript::Data::~Data()
{
    for (AnimationEvent* event : mEvents)
        delete event;
}

// Copy on write: if other scripts share the list, all events are cloned in the same order and this
// script moves to the new list, while the others keep the old one. The index therefore stays
// valid, but a reference taken before the call still points to the old event and must not be used
// for writing. Later calls find a single user and copy nothing, unless the script has been cloned
// again.
AnimationEvent& AnimationScript::OwnEvent(unsigned index)
{
    if (mData.use_count() > 1)
    {
        auto own = std::make_shared<Data>();
        own->mFileName.Set(mData->mFileName);
        if (mData->mEvents.Size() > 0)
            own->mEvents.SetCapacity(mData->mEvents.Size(), false);
        for (const AnimationEvent* event : mData->mEvents)
            own->mEvents.Add(event->Clone());
        mData = std::move(own);
    }
    return *mData->mEvents[index];
}

bool AnimationScript::LoadFile(const char* path)
{
    // Stored before loading so that the error below can name the file. A null path becomes an
    // empty name and then fails.
    mData->mFileName.Set(path ? path : "");
    XMLDocument document;
    if (!path || !document.Load(path))
    {
        LogError("Failed to load AnimationScript \"%s\" referenced on creature \"%s\"", GetFileName(),
                 mOwner ? mOwner->GetScriptOwnerId() : "");
        return false;
    }
    return Load(document);
}

// Appends to the events already held. An unknown type costs only that one event, and the rest of
// the script still loads.
bool AnimationScript::Load(XMLNode& root)
{
    // With 1, also the default, Update ends the script once its length has passed. With any other
    // value Update does not end it, and it runs until Stop is called.
    mLoop = root.AttributeExists("loop") ? root.GetAttributeInt("loop") : 1;
    // The owner may be null while loading, so it is tested before it is asked. Nothing is
    // preloaded in a server world, where StartParticleSystem returns at once.
    const bool preload = gSettings.mUseParticleSystemCache && mOwner && !mOwner->IsInServerWorld();
    XMLNodeList* events = root.GetChildren("event");
    for (int i = 0; i < events->Length(); ++i)
    {
        XMLNode* element = events->Get(i);
        // Only elements below the root are events.
        if (element->GetEntry() == root.GetEntry())
            continue;
        const char* typeText = element->GetAttribute("type");
        AnimationEvent* event = AnimationEvent::Create(AnimationEventTypeFromText(typeText), *element);
        if (!event)
        {
            LogWarning("Unknown event type in animationScript \"%s\"", typeText);
            continue;
        }
        // Only start times are known here: events at 0.5 and 2.0 give a length of 2.0. Fire
        // extends it for animations, fades and repeated sounds.
        mLength = std::max(mLength, event->mTime);
        if (preload && event->mType == AnimationEventTypeParticleSystem)
            mOwner->PreloadParticleSystem(event->mName.GetText());
        mData->mEvents.Add(event);
    }
    return true;
}

// Cheap, as the event list is shared and not copied. Looping particle carriers are left out,
// because they belong to the running original and its Stop ends them. The clone is not in the
// owner's playing list until Play is called on it.
AnimationScript* AnimationScript::Clone() const
{
    AnimationScript* copy = new AnimationScript(mOwner);
    copy->mLength = mLength;
    copy->mTime = mTime;
    copy->mSpeed = mSpeed;
    copy->mParticleScale = mParticleScale;
    copy->mLoop = mLoop;
    copy->mFirstUpdate = mFirstUpdate;
    copy->mStopped = mStopped;
    copy->mNameHash = mNameHash;
    copy->mName = mName;
    copy->mTarget = mTarget;
    copy->mData = mData;
    return copy;
}

// The test is written as "not greater than 0", which refuses zero and negative values. A refused
// scale leaves the old one in force.
void AnimationScript::SetParticleScale(float scale)
{
    if (!std::isfinite(scale) || !(scale > 0.0f))
    {
        LogWarning("particle scale %g refused for animation script \"%s\"", double(scale), GetName());
        return;
    }
    mParticleScale = scale;
    // Looping systems that are already running take the new scale at once. A carrier may have gone
    // or lost its system in the meantime, hence both tests.
    for (ParticleSystemObject* carrier : mLoopingCarriers)
        if (carrier != nullptr && carrier->mParticleSystem != nullptr)
            carrier->mParticleSystem->SetScale(scale);
}

float AnimationScript::AnimationLength() const
{
    float length = 0.0f;
    for (const AnimationEvent* event : mData->mEvents)
        if (event->mType == AnimationEventTypeAnimation)
            length = std::max(length, event->mTime + mOwner->GetAnimationDuration(event->mName.GetText()));
    return length;
}

// Returns the animation length, or -1 when the script is already running, in which case the new
// speed is ignored too.
float AnimationScript::Play(float speed)
{
    Array<AnimationScript*>& playing = mOwner->GetPlayingScripts();
    // Stop leaves the script in the owner's list, so being listed does not yet mean that it is
    // running.
    const bool listed = playing.Contains(this);
    if (listed && !mStopped)
    {
        // Common in play (a gesture or effect asked for again while it runs)
        // and harmless: the script goes on.
        LogDebugLine("Trying to play an animationScript which is already playing \"%s\" on creature \"%s\"", GetName(),
                     mOwner->GetScriptOwnerId());
        return -1.0f;
    }
    mTime = 0.0f;
    mSpeed = speed;
    mStopped = false;
    mFirstUpdate = true;
    // A stopped script that is still listed moves to the end, so it never stands in the list twice
    // and would not be updated twice.
    if (listed)
        playing.Remove(this);
    playing.Add(this);
    return AnimationLength();
}

// Every condition that is set must hold. Update asks only when an event's time comes, so an event
// refused then is passed over and not tried again later.
bool AnimationScript::ConditionsHold(const AnimationEvent& event) const
{
    if (event.mOnlyIfGore && !gSettings.mShowGore)
        return false;
    if (event.mOnlyIfNoGore && gSettings.mShowGore)
        return false;
    if (event.mOnlyIfSelf && !mOwner->IsLocalPlayerCreature())
        return false;
    if (event.mOnlyIfOther && mOwner->IsLocalPlayerCreature())
        return false;
    // Without a local player creature there is no team to compare: events for the same team pass
    // here, while those for the other team fail below.
    if (event.mOnlyIfSameTeam && mOwner->HasLocalPlayerCreature() && !mOwner->IsAllyOfLocalPlayer())
        return false;
    if (event.mOnlyIfOtherTeam && (!mOwner->HasLocalPlayerCreature() || mOwner->IsAllyOfLocalPlayer()))
        return false;
    if (event.mOnlyIfHasEffect && !mOwner->HasEffect(event.mOnlyIfHasEffect->GetText()))
        return false;
    if (event.mOnlyIfNotHasEffect && mOwner->HasEffect(event.mOnlyIfNotHasEffect->GetText()))
        return false;
    if (event.mOnlyIfHasPlayingAction && !mOwner->HasPlayingAction(event.mOnlyIfHasPlayingAction->GetText()))
        return false;
    if (event.mOnlyIfNotHasPlayingAction && mOwner->HasPlayingAction(event.mOnlyIfNotHasPlayingAction->GetText()))
        return false;
    return true;
}

void AnimationScript::Fire(unsigned index)
{
    const AnimationEvent& event = *mData->mEvents[index];
    const char* name = event.mName.GetText();
    switch (event.mType)
    {
    case AnimationEventTypeText:
        if (mOwner->IsRunningOnClient() && mOwner->IsLocalPlayerCreature())
        {
            const auto& text = static_cast<const AnimationTextEvent&>(event);
            mOwner->ShowBigText(Language::Translate(text.mText.GetText()), text.mDuration);
        }
        break;
    case AnimationEventTypeTutorial:
        if (mOwner->IsRunningOnClient() && mOwner->IsLocalPlayerCreature())
        {
            const auto& tutorial = static_cast<const AnimationTutorialEvent&>(event);
            mOwner->ShowTutorialPopUp(tutorial.mId.GetText(), tutorial.mDuration);
        }
        break;
    case AnimationEventTypeAnimation:
        if (mOwner->HasModel())
        {
            // Blends out whatever one-time actions are running, so the new one does not mix with
            // them.
            mOwner->StopAllActions(kMixerBlend);
            const float length = mOwner->PlayActionByName(name, kMixerBlend, kMixerBlend, mSpeed);
            // -1 marks an animation the model does not have. Otherwise the script is kept alive
            // until the animation ends: started at 0.5 with length 1.2, it needs a length of at
            // least 1.7.
            if (length == -1.0f)
                LogWarning("animation of type action is missing for \"%s\" on creature \"%s\"", name,
                           mOwner->GetScriptOwnerId());
            else
                mLength = std::max(mLength, event.mTime + length);
        }
        break;
    case AnimationEventTypeParticleSystem:
        StartParticleSystem(static_cast<const AnimationParticleEvent&>(event), LatenessOffset(mTime - event.mTime));
        break;
    case AnimationEventTypeCycle:
        // Without a model the cycle is skipped silently. The length is not extended, as a cycle
        // goes on until Stop clears it.
        if (mOwner->HasModel() && mOwner->BlendCycleByName(name, kMixerBlend, kMixerBlend, mSpeed) == -1.0f)
            LogWarning("animation of type action is missing for \"%s\" on creature \"%s\"", name,
                       mOwner->GetScriptOwnerId());
        break;
    case AnimationEventTypeShake:
        if (mOwner->IsRunningOnClient())
            mOwner->StartShake(this, static_cast<const AnimationShakeEvent&>(event));
        break;
    case AnimationEventTypeFade:
    {
        auto& fade = static_cast<AnimationFadeEvent&>(OwnEvent(index));
        // -1 means the fade has not begun. The scripted time is saved once, before mTime starts to
        // move, and the length grows so that the fade can finish.
        if (fade.mInitialTime == -1.0f)
        {
            fade.mInitialTime = fade.mTime;
            mLength = std::max(mLength, fade.mInitialTime + fade.mDuration);
        }
        // Firing again in every later update until the script ends.
        fade.mTime = mTime;
        // A fade without duration jumps to its end and avoids the division by zero. With a start
        // at 1, duration 2 and time 1.5, f is 0.25, so a fade from 1 to 0 sets alpha 0.75.
        float f = fade.mDuration == 0.0f ? 1.0f : (mTime - fade.mInitialTime) / fade.mDuration;
        if (std::isnan(f))
            f = 1.0f;
        // The last step usually overshoots the end, and the clamp then lands exactly on mToAlpha.
        // It would let a NaN through, which is why that is handled first.
        f = std::clamp(f, 0.0f, 1.0f);
        mOwner->SetAlpha((1.0f - f) * fade.mFromAlpha + f * fade.mToAlpha);
        break;
    }
    case AnimationEventTypeSound:
        StartSound(index, LatenessOffset(mTime - event.mTime));
        break;
    default:
        break;
    }
}

void AnimationScript::StartParticleSystem(const AnimationParticleEvent& event, float offset)
{
    if (mOwner->IsInServerWorld())
        return;
    ParticleSystemObject* carrier = nullptr;
    if (!mOwner->StartParticleSystem(this, event, offset, &carrier))
    {
        LogWarning("particleSystem is missing for \"%s\" on creature \"%s\"", event.mName.GetText(),
                   mOwner->GetScriptOwnerId());
        return;
    }
    // The owner hands back a carrier only for a system that Stop has to end. The two arrays run in
    // parallel, so they must be added to and cleared together.
    if (carrier)
    {
        mLoopingCarriers.Add(carrier);
        mLoopingCarrierInstaKill.Add(event.mInstaKill);
    }
}

void AnimationScript::StartSound(unsigned index, float offset)
{
    if (mOwner->IsInServerWorld())
        return;
    const auto& read = static_cast<const AnimationSoundEvent&>(*mData->mEvents[index]);
    PositionedSound* looping = nullptr;
    if (!mOwner->StartSound(this, read, offset, &looping))
        return;
    const bool repeats = read.mMinReplayDelay != -1.0f && read.mMaxReplayDelay != -1.0f;
    if (looping == nullptr && !repeats)
        return;
    // Reached only if there is something to remember. A plain one-time sound has returned above,
    // so it does not force a copy of the shared list.
    auto& event = static_cast<AnimationSoundEvent&>(OwnEvent(index));
    if (looping)
    {
        // The event keeps the newer sound; the older one must not loop on
        // with nobody left to stop it.
        if (event.mPlayingSound)
            mOwner->EndLoopingSound(event.mPlayingSound);
        event.mPlayingSound = looping;
    }
    if (repeats)
    {
        // Saved at the first repeat only, since later repeats would record a time that has already
        // moved.
        if (event.mInitialTime == -1.0f)
            event.mInitialTime = event.mTime;
        // Counts from the event's own time and not from the script's, so late updates do not add
        // up. With delays of 4 and 6, a random value of 16384 is half of 32768 and adds 5. The
        // length follows, or the script could end before the repeat.
        event.mTime += event.mMinReplayDelay + Rand15() * (event.mMaxReplayDelay - event.mMinReplayDelay) / 32768.0f;
        mLength = std::max(mLength, event.mTime);
    }
}

bool AnimationScript::Update(float seconds)
{
    if (mStopped)
        return false;
    float previous = mTime;
    mTime += seconds * mSpeed;
    // The first window opens at 0 whatever the time was before. SeekTo clears the flag so that the
    // window opens at the sought time instead.
    if (mFirstUpdate)
    {
        previous = 0.0f;
        mFirstUpdate = false;
    }
    if (!mOwner->IsInServerWorld())
        mOwner->UpdateLoopingParticleVisibility(mLoopingCarriers);

    // Firing may add events' later times but never adds events.
    for (unsigned i = 0; i < mData->mEvents.Size(); ++i)
    {
        // Fetched anew on each pass, because Fire may have moved the script to its own copy of the
        // list.
        const AnimationEvent& event = *mData->mEvents[i];
        // The window includes its start but not its end: a step from 1.0 to 1.5 fires an event at
        // 1.0 and leaves one at 1.5 to the next step. A running fade sets its time to the end of
        // the window, which is the start of the next one, and so fires again.
        if (previous <= event.mTime && event.mTime < mTime && ConditionsHold(event))
            Fire(i);
    }
    // Tests the start of the step and not its end, so an event exactly at the end of the script
    // still gets its turn. If a step ends at 2.0, an event at 2.0 fires in the following one,
    // which then stops the script.
    if (mLoop == 1 && previous >= mLength)
    {
        Stop();
        return false;
    }
    return true;
}

// Returns the blend time if an animation or cycle was told to blend out, else 0. A second call
// does nothing, so a sound or particle system is not ended twice.
float AnimationScript::Stop()
{
    if (mStopped)
        return 0.0f;
    for (unsigned i = 0; i < mLoopingCarriers.Size(); ++i)
        mOwner->EndLoopingParticle(mLoopingCarriers[i], mLoopingCarrierInstaKill[i]);
    mLoopingCarriers.Clear();
    mLoopingCarrierInstaKill.Clear();

    // Only events that hold a change are taken for their reset: a script
    // that changed none goes on sharing them.
    float result = 0.0f;
    for (unsigned i = 0; i < mData->mEvents.Size(); ++i)
    {
        const AnimationEvent* event = mData->mEvents[i];
        switch (event->mType)
        {
        case AnimationEventTypeAnimation:
            // An animation without allowStop plays to its end even though the script is over.
            // Cycles are cleared regardless.
            if (static_cast<const AnimationMixerEvent*>(event)->mAllowStop && mOwner->HasModel())
            {
                mOwner->StopActionByName(event->mName.GetText(), kStopBlend);
                result = kStopBlend;
            }
            break;
        case AnimationEventTypeCycle:
            if (mOwner->HasModel())
            {
                mOwner->ClearCycleByName(event->mName.GetText(), kStopBlend);
                result = kStopBlend;
            }
            break;
        case AnimationEventTypeFade:
        {
            // Puts the fade back to its scripted time, so the next Play starts it there and not
            // where it left off.
            if (static_cast<const AnimationFadeEvent*>(event)->mInitialTime != -1.0f)
            {
                auto& fade = static_cast<AnimationFadeEvent&>(OwnEvent(i));
                fade.mTime = fade.mInitialTime;
                fade.mInitialTime = -1.0f;
            }
            // Applies to any script with a fade, even one whose fade never began.
            mOwner->SetAlpha(1.0f);
            break;
        }
        case AnimationEventTypeSound:
        {
            const auto* read = static_cast<const AnimationSoundEvent*>(event);
            if (read->mPlayingSound == nullptr && read->mInitialTime == -1.0f)
                break;
            auto& sound = static_cast<AnimationSoundEvent&>(OwnEvent(i));
            if (sound.mPlayingSound)
                mOwner->EndLoopingSound(sound.mPlayingSound);
            sound.mPlayingSound = nullptr;
            // A looping sound that does not repeat never had its time moved, so it has nothing to
            // restore.
            if (sound.mInitialTime != -1.0f)
                sound.mTime = sound.mInitialTime;
            sound.mInitialTime = -1.0f;
            break;
        }
        default:
            break;
        }
    }
    mStopped = true;
    // The references go; the values stay, as effects that are still fading
    // out may have taken the target's position.
    mTarget.Clear();
    return result;
}

// Jumps a running script to a time and starts the sounds and particle systems it has jumped over,
// advanced by the time since their start: seeking to 3 starts an event of time 1 with offset 2.
// Other types that lie before that time are skipped. Play has to come first, as it clears the
// stopped state and would reset the time.
void AnimationScript::SeekTo(float time)
{
    if (mStopped)
        return;
    mTime = time;
    mFirstUpdate = false;
    for (unsigned i = 0; i < mData->mEvents.Size(); ++i)
    {
        const AnimationEvent& event = *mData->mEvents[i];
        // An event exactly at the sought time is left to the next Update, whose window includes
        // it, so it does not start twice.
        if (event.mTime >= time)
            continue;
        if (event.mType == AnimationEventTypeParticleSystem)
            StartParticleSystem(static_cast<const AnimationParticleEvent&>(event), time - event.mTime);
        else if (event.mType == AnimationEventTypeSound)
            StartSound(i, time - event.mTime);
    }
}
