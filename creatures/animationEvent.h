#pragma once

#include "util/string.h"

#include <memory>

class PositionedSound;
class XMLNode;

enum AnimationEventType
{
    AnimationEventTypeNone = 0,
    AnimationEventTypeSound = 1,
    AnimationEventTypeAnimation = 2,
    AnimationEventTypeCycle = 3,
    AnimationEventTypeParticleSystem = 4,
    AnimationEventTypeFade = 5,
    AnimationEventTypeShake = 6,
    AnimationEventTypeText = 7,
    AnimationEventTypeTutorial = 8,
};

// The type of a "type" text (any letter case); none for other words.
AnimationEventType AnimationEventTypeFromText(const char* text);

// One timed event of an animation script. The keys it reads are the
// attributes of the same names.
class AnimationEvent
{
public:
    virtual ~AnimationEvent();
    virtual AnimationEvent* Clone() const = 0;

    // The event of a type with its keys read; null for an unknown type.
    static AnimationEvent* Create(AnimationEventType type, XMLNode& element);

    float mTime = 0.0f;
    int mType = AnimationEventTypeNone;
    String mName;
    bool mOnlyIfSelf = false;
    bool mOnlyIfOther = false;
    bool mOnlyIfSameTeam = false;
    bool mOnlyIfOtherTeam = false;
    bool mOnlyIfGore = false;
    bool mOnlyIfNoGore = false;
    // Null when the key is missing.
    std::unique_ptr<String> mOnlyIfHasEffect;
    std::unique_ptr<String> mOnlyIfHasPlayingAction;
    std::unique_ptr<String> mOnlyIfNotHasEffect;
    std::unique_ptr<String> mOnlyIfNotHasPlayingAction;

protected:
    AnimationEvent() = default;
    void CopyBase(AnimationEvent* copy) const;
    void LoadBase(XMLNode& element);
};

// Animation (2) and Cycle (3).
class AnimationMixerEvent : public AnimationEvent
{
public:
    AnimationEvent* Clone() const override;
    bool mAllowStop = false;
};

class AnimationSoundEvent : public AnimationEvent
{
public:
    ~AnimationSoundEvent() override;
    AnimationEvent* Clone() const override;

    bool mLoop = false;
    float mMinReplayDelay = -1.0f;
    float mMaxReplayDelay = -1.0f;
    float mFullVolumeRange = 0.0f;
    float mRange = 64.0f;
    float mInitialTime = -1.0f;
    int mAttachTo = 0; // 0 none, 1 the target's creature, 2 the owner
    int mPlayAt = 1;   // 1 the owner's position, 0 the target's
    // A looping sound started by this event, with one reference held for it.
    PositionedSound* mPlayingSound = nullptr;
};

class AnimationParticleEvent : public AnimationEvent
{
public:
    AnimationEvent* Clone() const override;
    bool mInstaKill = false;
    int mPlayAt = 1; // 1 the owner's position, 0 the target's, as sounds and shakes read it
};

class AnimationFadeEvent : public AnimationEvent
{
public:
    AnimationEvent* Clone() const override;
    float mDuration = 0.0f;
    float mFromAlpha = 0.0f;
    float mToAlpha = 0.0f;
    float mInitialTime = -1.0f;
};

class AnimationShakeEvent : public AnimationEvent
{
public:
    AnimationEvent* Clone() const override;
    int mPlayAt = 1; // 1 the owner's position, 0 the target's
    float mDuration = 0.0f;
    float mPower = 0.0f;
    float mRange = 0.0f;
    float mFullPowerRange = 0.0f;
};

class AnimationTextEvent : public AnimationEvent
{
public:
    AnimationEvent* Clone() const override;
    String mText;
    float mDuration = 5.0f;
};

class AnimationTutorialEvent : public AnimationEvent
{
public:
    AnimationEvent* Clone() const override;
    String mId;
    float mDuration = 30.0f;
};
