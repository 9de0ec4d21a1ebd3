#pragma once

#include <cstdint>

class CompoundObject;
class XMLNode;

// A named, timed script of a compound object. The object starts and stops
// scripts by the CRC-32 of their id; a server world only keeps their time,
// so that a client told "started at t" and the server agree on where a
// script stands.
//
// This build keeps the script's clock and length; the events that the
// script's time passes (particles, sounds, shakes) are not made by it.
class CompoundObjectAnimationScript
{
public:
    explicit CompoundObjectAnimationScript(CompoundObject* owner);
    ~CompoundObjectAnimationScript();
    CompoundObjectAnimationScript(const CompoundObjectAnimationScript&) = delete;
    CompoundObjectAnimationScript& operator=(const CompoundObjectAnimationScript&) = delete;

    // Reads an "animationScript" element; always true.
    bool Load(XMLNode* node);
    // False once the script has ended or was stopped.
    bool Update(float dt);
    void StartAt(float startTime);
    void Stop();
    // Allows a stopped script to start again.
    void Reset();

    const char* GetId() const { return mId != nullptr ? mId : ""; }
    uint32_t GetHash() const { return mHash; }

    char* mId;
    uint32_t mHash;
    float mPreviousTime;
    float mTime;
    // The latest event time.
    float mLength;
    CompoundObject* mOwner;
    bool mFirstUpdate;
    bool mIsLooping;
    bool mStopped;

private:
    // The latest time among the script's events; a stop puts the length
    // back to it.
    float mLatestEventTime;
};
