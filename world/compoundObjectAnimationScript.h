#pragma once

#include "util/array.h"
#include "util/math/vector3.h"

#include <cstdint>

class AudioSample;
class CompoundObject;
class CompoundObjectAnimationScript;
class ParticleSystemObject;
class PositionedSound;
class XMLNode;

// One timed event of an object script.
class AnimationScriptEvent
{
public:
    static constexpr int kSound = 0;
    static constexpr int kParticleSystem = 1;
    static constexpr int kShake = 2;

    explicit AnimationScriptEvent(int type) : mType(type) {}
    virtual ~AnimationScriptEvent();
    AnimationScriptEvent(const AnimationScriptEvent&) = delete;
    AnimationScriptEvent& operator=(const AnimationScriptEvent&) = delete;
    // False leaves the event out of its script.
    virtual bool Load(XMLNode* node);

    int mType;
    // Seconds from the script's start.
    float mTime = 0.0f;
    CompoundObjectAnimationScript* mScript = nullptr;
    // Owned; only clients whose player is on this team see or hear it.
    char* mOnlyIfClientTeam = nullptr;
};

// An event that happens at an offset from the object (in world axes: the
// object's rotation is not applied).
class PositionedScriptEvent : public AnimationScriptEvent
{
public:
    explicit PositionedScriptEvent(int type) : AnimationScriptEvent(type) {}
    ~PositionedScriptEvent() override;
    bool Load(XMLNode* node) override;

    Vector3 mOffset = Vector3(0, 0, 0);
    // Owned; read and kept, without effect.
    char* mRelativeTo = nullptr;
};

class ParticleScriptEvent : public PositionedScriptEvent
{
public:
    ParticleScriptEvent() : PositionedScriptEvent(kParticleSystem) {}
    ~ParticleScriptEvent() override;
    bool Load(XMLNode* node) override;

    // The carrier of a looping system, one reference held while it runs.
    ParticleSystemObject* mCarrier = nullptr;
    // Owned.
    char* mSource = nullptr;
};

class ShakeScriptEvent : public PositionedScriptEvent
{
public:
    ShakeScriptEvent() : PositionedScriptEvent(kShake) {}
    bool Load(XMLNode* node) override;

    float mDuration = 0.0f;
    float mPower = 1.0f;
    float mRange = 1.0f;
    float mFullPowerRange = 2.0f;
};

class SoundScriptEvent : public PositionedScriptEvent
{
public:
    SoundScriptEvent() : PositionedScriptEvent(kSound) {}
    ~SoundScriptEvent() override;
    bool Load(XMLNode* node) override;

    // Counted.
    Array<AudioSample*> mSamples;
    // A looping sound, one reference held while it plays.
    PositionedSound* mSound = nullptr;
    bool mLoop = false;
    float mMinReplayDelay = -1.0f;
    float mMaxReplayDelay = -1.0f;
    float mFullVolumeRange = 0.0f;
    float mRange = 64.0f;
    // The time in the file while a replay schedule has moved the event on;
    // -1 otherwise.
    float mInitialTime = -1.0f;
};

// A named, timed script of a compound object: its events start particle
// systems, positioned sounds and camera shakes around the object. The object
// starts and stops scripts by the CRC-32 of their id. A server world only
// keeps their time, so that a client told "started at t" and the server
// agree on where a script stands; the effects are made on the client side,
// and only for the players of the team an event names.
class CompoundObjectAnimationScript
{
public:
    explicit CompoundObjectAnimationScript(CompoundObject* owner);
    ~CompoundObjectAnimationScript();
    CompoundObjectAnimationScript(const CompoundObjectAnimationScript&) = delete;
    CompoundObjectAnimationScript& operator=(const CompoundObjectAnimationScript&) = delete;

    // Reads an "animationScript" element; always true (events that do not
    // load are left out).
    bool Load(XMLNode* node);
    // False once the script has ended or was stopped.
    bool Update(float dt);
    void StartAt(float startTime);
    // Stops, letting running effects fade over half a second.
    void Stop();
    // Allows a stopped script to start again.
    void Reset();

    const char* GetId() const { return mId != nullptr ? mId : ""; }
    uint32_t GetHash() const { return mHash; }

    // Whether effects are made here: no world, or a world that is not a
    // server's.
    bool IsClientSide() const;
    // Whether this client's player may see or hear the event.
    bool PassesClientTest(const AnimationScriptEvent& event) const;
    // The owner's position plus the event's offset.
    Vector3 GetEventPosition(const PositionedScriptEvent& event) const;

    char* mId;
    uint32_t mHash;
    // Owned, in file order.
    Array<AnimationScriptEvent*> mEvents;
    float mPreviousTime;
    float mTime;
    // The latest event time (a replaying sound pushes it further).
    float mLength;
    CompoundObject* mOwner;
    bool mFirstUpdate;
    bool mIsLooping;
    bool mStopped;

private:
    void FireEvent(AnimationScriptEvent* event, float offset);
    void StartParticleEvent(ParticleScriptEvent* event, float offset);
    void StartSoundEvent(SoundScriptEvent* event, float offset);
    void StartShakeEvent(ShakeScriptEvent* event);
};
