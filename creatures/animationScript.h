#pragma once

#include "creatures/actionTarget.h"
#include "creatures/animationEvent.h"
#include "util/array.h"
#include "util/string.h"

#include <memory>

class AnimationScriptOwner;
class ParticleSystemObject;
class XMLNode;

// A named, timed list of events that plays on one creature: animations,
// sounds, particle systems, shakes, a fade, texts. On a server it only keeps
// time, so that the server knows its length and its end.
class AnimationScript
{
public:
    explicit AnimationScript(AnimationScriptOwner* owner);
    ~AnimationScript();
    AnimationScript(const AnimationScript&) = delete;
    AnimationScript& operator=(const AnimationScript&) = delete;

    // Reads the script file; logs and returns false when it does not load.
    bool LoadFile(const char* path);
    // Reads "loop" and the events below the element; always true.
    bool Load(XMLNode& root);
    // The same script with the same events (no looping carriers). The copy
    // reads the events it was made from until it changes one (a fade's or a
    // repeating sound's times, a looping sound it holds): then it takes
    // copies of its own first, so that creatures of one script file share
    // its events while no one plays state into them.
    AnimationScript* Clone() const;

    // Starts from time 0 at the end of the owner's playing list; -1 when it is
    // playing already. The value is the length of its animations.
    float Play(float speed);
    // Advances and fires the events; false once the script has ended.
    bool Update(float seconds);
    // Ends what the script started; the blend-out time (0.25 or 0).
    float Stop();
    // Moves a script just started to a later time, starting its particle
    // systems and sounds that would have begun by then.
    void SeekTo(float time);

    AnimationScriptOwner* GetOwner() const { return mOwner; }
    void SetOwner(AnimationScriptOwner* owner) { mOwner = owner; }
    float GetLength() const { return mLength; }
    float GetTime() const { return mTime; }
    float GetSpeed() const { return mSpeed; }
    int GetLoop() const { return mLoop; }
    bool IsStopped() const { return mStopped; }
    // Played and not yet updated: its first events are still to fire.
    bool IsStarting() const { return !mStopped && mFirstUpdate; }
    unsigned GetNameHash() const { return mNameHash; }
    const char* GetName() const { return mName ? mName : ""; }
    // The name is borrowed from the set entry the script belongs to.
    void SetName(const char* name, unsigned hash)
    {
        mName = name;
        mNameHash = hash;
    }
    const char* GetFileName() const { return mData->mFileName.GetText(); }
    // What the script is aimed at: its particle systems, sounds and shakes
    // may follow or stand at it, and the server sends it with the play. Set
    // by whoever plays the script; Stop clears it.
    const ActionTarget& GetTarget() const { return mTarget; }
    ActionTarget& GetTarget() { return mTarget; }
    void SetTarget(const ActionTarget& target) { mTarget = target; }
    // The size the particle systems the script starts from now on are drawn
    // at (1 as in their files); the running ones spawn at it from now on.
    // A ground marker of a reach is drawn for one unit and scaled to it.
    // Values that are not finite and above 0 are refused.
    void SetParticleScale(float scale);
    float GetParticleScale() const { return mParticleScale; }
    const Array<AnimationEvent*>& GetEvents() const { return mData->mEvents; }
    Array<ParticleSystemObject*>& GetLoopingCarriers() { return mLoopingCarriers; }

private:
    // The events and the file name, held by every copy that has not changed
    // an event.
    struct Data
    {
        Data() = default;
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;
        ~Data();
        Array<AnimationEvent*> mEvents;
        String mFileName;
    };

    bool ConditionsHold(const AnimationEvent& event) const;
    // The event at index for a change: the copies of the events become this
    // script's own first when others read them too.
    AnimationEvent& OwnEvent(unsigned index);
    void Fire(unsigned index);
    void StartParticleSystem(const AnimationParticleEvent& event, float offset);
    void StartSound(unsigned index, float offset);
    float AnimationLength() const;

    std::shared_ptr<Data> mData;
    float mLength = 0.0f;
    float mTime = 0.0f;
    float mSpeed = 1.0f;
    float mParticleScale = 1.0f;
    int mLoop = 1;
    bool mFirstUpdate = false;
    bool mStopped = false;
    AnimationScriptOwner* mOwner;
    unsigned mNameHash = 0;
    const char* mName = nullptr;
    ActionTarget mTarget;
    Array<ParticleSystemObject*> mLoopingCarriers;
    // Whether the event each looping carrier was started by kills it at
    // once when the script stops, in the same order.
    Array<bool> mLoopingCarrierInstaKill;
};
