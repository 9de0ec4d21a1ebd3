#pragma once

#include "util/math/quaternion.h"

#include <memory>
#include <vector>

class BaseModel;
class RiggingBaseAnimation;
class Skeleton;

// One animation the mixer is playing: a looping cycle or a one-shot action.
class RiggingAnimation
{
public:
    RiggingBaseAnimation* GetBaseAnimation() const { return mBase; }
    int GetId() const;
    bool IsAction() const { return mAction; }
    bool IsCycle() const { return !mAction; }
    // The blend weight now (cycles: relative to the other cycles; actions:
    // 0..1, over what lies below them).
    float GetWeight() const;
    // The animation's own time in seconds (a cycle's wraps at its duration).
    float GetTime() const { return mTime; }
    float GetSpeed() const { return mSpeed; }
    // Fading out after ClearCycle or StopAction.
    bool IsStopping() const { return mStopping; }

private:
    friend class RiggingMixer;
    float ActionWeight() const;

    RiggingBaseAnimation* mBase = nullptr;
    // The base animation's duration, kept here so that advancing a playing
    // animation reads no other block.
    float mDuration = 0.0f;
    bool mAction = false;
    float mSpeed = 1.0f;
    float mTime = 0.0f;
    bool mStopping = false;
    // Cycles: the weight moves linearly from mFrom to mTo over mRamp seconds.
    float mFrom = 0.0f;
    float mTo = 0.0f;
    float mRamp = 0.0f;
    float mRampElapsed = 0.0f;
    // Actions: seconds since the start, fade-in and fade-out, and the length
    // at their speed; a stop fades from the weight it had over mRamp.
    float mElapsed = 0.0f;
    float mFadeIn = 0.0f;
    float mFadeOut = 0.0f;
    float mLength = 0.0f;
    float mStopWeight = 0.0f;
};

// Blends the animations of one model. Cycles loop and blend with each other
// in proportion to their weights; actions play once on top of them, each
// covering what is below by its weight, in the order they were started.
class RiggingMixer
{
public:
    explicit RiggingMixer(BaseModel* base);
    ~RiggingMixer();
    RiggingMixer(const RiggingMixer&) = delete;
    RiggingMixer& operator=(const RiggingMixer&) = delete;

    // Starts the cycle, or changes the one that plays (also one fading out):
    // its weight moves to weight over delay seconds; speed scales its time.
    bool BlendCycle(int id, float weight, float delay, float speed);
    // Fades the cycle out over delay seconds, after which it is gone.
    bool ClearCycle(int id, float delay);
    // Plays the action once at speed (above zero), fading in over delayIn
    // and out over the last delayOut seconds of its length.
    bool PlayAction(int id, float delayIn, float delayOut, float speed);
    // Fades every playing instance of the action out over delay seconds.
    bool StopAction(int id, float delay);
    // Everything stops at once.
    void Clear();

    // Advances every animation and drops those that have ended.
    void Update(float seconds);
    // Poses the skeleton from the rest pose and what plays.
    void Apply(Skeleton* skeleton) const;

    // What plays now: cycles in the order they were blended in, then actions
    // in the order they started.
    std::vector<RiggingAnimation*> GetPlayingAnimations() const;
    // Whether the predicate holds for any animation playing now, asked in
    // the same order, without gathering them first (a question asked for
    // every creature on every tick).
    template <class Predicate> bool AnyPlaying(Predicate&& predicate) const
    {
        for (const auto& cycle : mCycles)
            if (predicate(static_cast<const RiggingAnimation&>(*cycle)))
                return true;
        for (const auto& action : mActions)
            if (predicate(static_cast<const RiggingAnimation&>(*action)))
                return true;
        return false;
    }
    // Null when the cycle is not playing.
    RiggingAnimation* GetCycle(int id) const;

private:
    BaseModel* mBase;
    std::vector<std::unique_ptr<RiggingAnimation>> mCycles;
    std::vector<std::unique_ptr<RiggingAnimation>> mActions;
    mutable std::vector<Vector3> mTranslations;
    mutable std::vector<Quaternion> mRotations;
    mutable std::vector<Vector3> mOwnTranslations;
    mutable std::vector<Quaternion> mOwnRotations;
};
