#pragma once

#include "util/math/vector3.h"
#include "util/sharedObject.h"
#include "world/worldObject.h"

class AudioSample;
class AudioVoice;
class Creature;

// A sample played at a point or on a creature: its volume falls off with the
// listener's distance and its pan follows the listener's side. The voice is
// stopped while the listener is out of range and started again, at the
// current play position, when it comes back.
class PositionedSound : public WorldObject
{
public:
    explicit PositionedSound(World* world);
    ~PositionedSound() override;

    bool Update(float dt) override;
    // Moves the sound (a small box around the point) and re-files it.
    void SetPosition(Vector3 position);

    bool mLooping;
    bool mFinished;
    float mTime;
    float mRange;
    float mFullVolumeRange;
    // Seconds left; -1 endless. The volume fades over the last half second.
    float mLifetime;
    float mVolume;
    AudioVoice* mVoice;
    // Counted; set by the creator.
    AudioSample* mSample;
    Vector3 mPosition;
    SmartPointer<Creature> mAttachedCreature;
};
