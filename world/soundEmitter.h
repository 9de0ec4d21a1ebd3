#pragma once

#include "util/array.h"
#include "world/compoundObjectPart.h"

class AudioSample;
class AudioVoice;
class XMLNode;

// A compound-object part that plays its sounds to the player nearby: one-shots
// with a random pause between them, or a loop from a random point. Clients
// only; a server reads the ranges and plays nothing.
class SoundEmitter : public CompoundObjectPart
{
public:
    explicit SoundEmitter(World* world);
    ~SoundEmitter() override;

    // Client: the main sound must load, alternatives may fail. The ranges and
    // timings on every side.
    bool Load(XMLNode* node) override;
    bool Update(float dt) override;
    void SetPosition(Vector3 position) override;
    // Loads a sample through the audio manager and adds it; false, with a log
    // line, when it does not load.
    bool AddSound(const char* fileName);

    // Counted references.
    Array<AudioSample*> mSamples;
    AudioVoice* mVoice;
    unsigned mLastSample;
    // 1: one-shots; anything else (0 in a file is kept as -1): a loop.
    int mLoop;
    float mTime;
    float mPreviousTime;
    float mFullVolumeRange;
    float mMuteRange;
    float mPlayRange;
    float mStopRange;
    float mMinReplayDelay;
    float mMaxReplayDelay;
    float mStartTime;
    float mNextPlayTime;
    float mMinSeek;
    float mMaxSeek;
};
