/*
 * Keeps the looping cycles and one-shot actions that play on one model and turns them into a
 * skeleton pose. The calls that start and stop animations set ramps and target weights or remove
 * entries; Update then moves the clocks and drops what has ended, and Apply reads the resulting
 * times and weights without advancing them. Apply mixes the cycles first and lays the actions over
 * that result. The two lists own their entries, so a pointer handed out dangles once its entry is
 * erased.
 */
#include "platform/rigging/riggingMixer.h"

#include "platform/rigging/baseModel.h"
#include "platform/rigging/riggingBaseAnimation.h"
#include "platform/rigging/skeleton.h"

#include <algorithm>
#include <cmath>

namespace
{
// Negative, infinite and not-a-number delays are no delay.
float Delay(float delay)
{
    // An infinite ramp would never finish: the weight would stay where it began and a stopping
    // animation would never be dropped.
    return std::isfinite(delay) && delay > 0.0f ? delay : 0.0f;
}
} // namespace

int RiggingAnimation::GetId() const
{
    return mBase->GetId();
}

// Takes the lowest of the fade-in, fade-out and stop ramps, so overlapping fades do not multiply.
// With a length of 2, a fade-in of 0.5 and a fade-out of 1, the weight is 0.5 at 0.25 seconds, 1
// at 0.75 and 0.5 again at 1.5.
float RiggingAnimation::ActionWeight() const
{
    float weight = 1.0f;
    if (mFadeIn > 0.0f)
        weight = std::min(weight, mElapsed / mFadeIn);
    if (mFadeOut > 0.0f)
        weight = std::min(weight, (mLength - mElapsed) / mFadeOut);
    if (mStopping)
        weight = std::min(weight, mRamp > 0.0f ? mStopWeight * (1.0f - mRampElapsed / mRamp) : 0.0f);
    return std::clamp(weight, 0.0f, 1.0f);
}

float RiggingAnimation::GetWeight() const
{
    if (mAction)
        return ActionWeight();
    // Testing for a zero ramp first also keeps the division below from dividing by zero.
    if (mRamp <= 0.0f || mRampElapsed >= mRamp)
        return mTo;
    return mFrom + (mTo - mFrom) * (mRampElapsed / mRamp);
}

// The model is borrowed, not owned; with a null one, BlendCycle and PlayAction return false.
RiggingMixer::RiggingMixer(BaseModel* base) : mBase(base) {}

RiggingMixer::~RiggingMixer() = default;

RiggingAnimation* RiggingMixer::GetCycle(int id) const
{
    for (const auto& cycle : mCycles)
        if (cycle->GetId() == id)
            return cycle.get();
    return nullptr;
}

bool RiggingMixer::BlendCycle(int id, float weight, float delay, float speed)
{
    RiggingBaseAnimation* base = mBase ? mBase->GetBaseAnimation(id) : nullptr;
    // Zero is allowed for both: a cycle of weight 0 keeps its clock running unseen, and one of
    // speed 0 holds its frame.
    if (!base || !std::isfinite(weight) || weight < 0.0f || !std::isfinite(speed) || speed < 0.0f)
        return false;
    RiggingAnimation* cycle = GetCycle(id);
    if (!cycle)
    {
        auto added = std::make_unique<RiggingAnimation>();
        added->mBase = base;
        added->mDuration = base->GetDuration();
        cycle = added.get();
        mCycles.push_back(std::move(added));
    }
    // Must come before the fields below change, since GetWeight reads them. Re-blending halfway
    // through a ramp from 0 to 1 starts at 0.5, so the weight does not jump; a new cycle starts at
    // 0.
    cycle->mFrom = cycle->GetWeight();
    cycle->mTo = weight;
    cycle->mRamp = Delay(delay);
    cycle->mRampElapsed = 0.0f;
    cycle->mSpeed = speed;
    // Revives a cycle that was fading out; left set, the flag would make Update erase it at the
    // end of the new ramp.
    cycle->mStopping = false;
    return true;
}

bool RiggingMixer::ClearCycle(int id, float delay)
{
    RiggingAnimation* cycle = GetCycle(id);
    if (!cycle)
        return false;
    cycle->mFrom = cycle->GetWeight();
    cycle->mTo = 0.0f;
    cycle->mRamp = Delay(delay);
    cycle->mRampElapsed = 0.0f;
    cycle->mStopping = true;
    // Without a fade the entry goes now instead of at the next Update; cycle dangles from here on.
    if (cycle->mRamp == 0.0f)
        mCycles.erase(std::find_if(mCycles.begin(), mCycles.end(), [&](const auto& c) { return c.get() == cycle; }));
    return true;
}

bool RiggingMixer::PlayAction(int id, float delayIn, float delayOut, float speed)
{
    RiggingBaseAnimation* base = mBase ? mBase->GetBaseAnimation(id) : nullptr;
    // Unlike a cycle, an action needs a speed above zero, because its length is divided by it.
    if (!base || !std::isfinite(speed) || !(speed > 0.0f))
        return false;
    auto action = std::make_unique<RiggingAnimation>();
    action->mBase = base;
    action->mDuration = base->GetDuration();
    action->mAction = true;
    action->mSpeed = speed;
    action->mFadeIn = Delay(delayIn);
    action->mFadeOut = Delay(delayOut);
    // Playing time in real seconds, the unit of the fades too: a 2 second animation at speed 2 has
    // length 1.
    action->mLength = action->mDuration / speed;
    mActions.push_back(std::move(action));
    return true;
}

bool RiggingMixer::StopAction(int id, float delay)
{
    bool found = false;
    for (auto it = mActions.begin(); it != mActions.end();)
    {
        RiggingAnimation* action = it->get();
        if (action->GetId() != id)
        {
            ++it;
            continue;
        }
        found = true;
        // Only the first stop sets the fade; a repeated call neither restarts nor shortens it, but
        // still returns true.
        if (!action->mStopping)
        {
            // Taken before mStopping is set, because ActionWeight would otherwise apply the stop
            // ramp to its own starting weight.
            action->mStopWeight = action->ActionWeight();
            action->mStopping = true;
            action->mRamp = Delay(delay);
            action->mRampElapsed = 0.0f;
        }
        if (action->mRamp == 0.0f)
            it = mActions.erase(it);
        else
            ++it;
    }
    return found;
}

void RiggingMixer::Clear()
{
    mCycles.clear();
    mActions.clear();
}

void RiggingMixer::Update(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
        seconds = 0.0f;
    for (auto it = mCycles.begin(); it != mCycles.end();)
    {
        RiggingAnimation* cycle = it->get();
        const float duration = cycle->mDuration;
        // The remainder keeps the phase across the loop point, even when one step spans several
        // loops: 0.9 plus 0.1 seconds at speed 2 with duration 1 gives 0.1.
        cycle->mTime = std::fmod(cycle->mTime + seconds * cycle->mSpeed, duration);
        cycle->mRampElapsed = std::min(cycle->mRampElapsed + seconds, cycle->mRamp);
        if (cycle->mStopping && cycle->mRampElapsed >= cycle->mRamp)
            it = mCycles.erase(it);
        else
            ++it;
    }
    for (auto it = mActions.begin(); it != mActions.end();)
    {
        RiggingAnimation* action = it->get();
        action->mElapsed += seconds;
        action->mTime = std::min(action->mElapsed * action->mSpeed, action->mDuration);
        if (action->mStopping)
            action->mRampElapsed = std::min(action->mRampElapsed + seconds, action->mRamp);
        // An action ends at its natural length even if a longer stop fade is still running.
        const bool stopped = action->mStopping && action->mRampElapsed >= action->mRamp;
        if (action->mElapsed >= action->mLength || stopped)
            it = mActions.erase(it);
        else
            ++it;
    }
}

void RiggingMixer::Apply(Skeleton* skeleton) const
{
    if (!skeleton)
        return;
    // Drops the previous frame's pose, so blends do not pile up and bones without a track return
    // to rest.
    skeleton->ResetToRestPose();
    const std::vector<Bone*>& bones = skeleton->GetVectorBone();
    const size_t count = bones.size();

    float total = 0.0f;
    for (const auto& cycle : mCycles)
        total += cycle->GetWeight();
    if (total > 0.0f)
    {
        // Weighted blend of the cycles, one cycle at a time: each moves the
        // pose towards its own by its share of the weight seen so far. Bones a
        // cycle has no track for stay in their rest pose for it.
        // Scratch space kept between frames: posing runs for every visible
        // creature every frame.
        std::vector<Vector3>& translations = mTranslations;
        std::vector<Quaternion>& rotations = mRotations;
        std::vector<Vector3>& ownTranslations = mOwnTranslations;
        std::vector<Quaternion>& ownRotations = mOwnRotations;
        translations.resize(count);
        rotations.resize(count);
        ownTranslations.resize(count);
        ownRotations.resize(count);
        float seen = 0.0f;
        for (const auto& cycle : mCycles)
        {
            const float weight = cycle->GetWeight();
            if (weight <= 0.0f)
                continue;
            for (size_t b = 0; b < count; ++b)
            {
                // The skeleton still holds the rest pose here, because the blended result is not
                // written back until the loop over the cycles is done.
                ownTranslations[b] = bones[b]->GetTranslation();
                ownRotations[b] = bones[b]->GetRotation();
            }
            const RiggingBaseAnimation* base = cycle->mBase;
            for (unsigned t = 0; t < base->GetNumTracks(); ++t)
            {
                const int bone = base->GetTrackBone(t);
                if (bone >= 0 && static_cast<size_t>(bone) < count)
                    base->Sample(t, cycle->mTime, &ownTranslations[static_cast<size_t>(bone)],
                                 &ownRotations[static_cast<size_t>(bone)]);
            }
            seen += weight;
            // Weights 1, 1 and 2 give shares 1, 1/2 and 1/2, which leaves the translations mixed
            // as 1/4, 1/4 and 1/2 without normalising the weights beforehand.
            const float share = weight / seen;
            for (size_t b = 0; b < count; ++b)
            {
                // The first cycle that counts has share 1 and must be copied: the scratch vectors
                // may still hold an earlier frame's values.
                if (share >= 1.0f)
                {
                    translations[b] = ownTranslations[b];
                    rotations[b] = ownRotations[b];
                    continue;
                }
                Vec3Lerp(&translations[b], &translations[b], &ownTranslations[b], share);
                QuaternionSlerp(&rotations[b], &rotations[b], &ownRotations[b], share);
            }
        }
        for (size_t b = 0; b < count; ++b)
            skeleton->SetLocalPose(static_cast<int>(b), translations[b], rotations[b]);
    }

    for (const auto& action : mActions)
    {
        const float weight = action->GetWeight();
        if (weight <= 0.0f)
            continue;
        const RiggingBaseAnimation* base = action->mBase;
        for (unsigned t = 0; t < base->GetNumTracks(); ++t)
        {
            const int bone = base->GetTrackBone(t);
            if (bone < 0 || static_cast<size_t>(bone) >= count)
                continue;
            Vector3 translation;
            Quaternion rotation;
            base->Sample(t, action->mTime, &translation, &rotation);
            // Read back from the skeleton, so it includes the cycles and every earlier action on
            // this bone. Two actions at weight 0.5 leave 1/4 of the translation below, 1/4 of the
            // first and 1/2 of the second.
            Vector3 below = bones[static_cast<size_t>(bone)]->GetTranslation();
            Quaternion belowRotation = bones[static_cast<size_t>(bone)]->GetRotation();
            Vec3Lerp(&translation, &below, &translation, weight);
            QuaternionSlerp(&rotation, &belowRotation, &rotation, weight);
            skeleton->SetLocalPose(bone, translation, rotation);
        }
    }
    // SetLocalPose changes parent-relative values only; this carries them into the model-space and
    // bone-space ones.
    skeleton->CalculateState();
}

std::vector<RiggingAnimation*> RiggingMixer::GetPlayingAnimations() const
{
    std::vector<RiggingAnimation*> playing;
    playing.reserve(mCycles.size() + mActions.size());
    for (const auto& cycle : mCycles)
        playing.push_back(cycle.get());
    for (const auto& action : mActions)
        playing.push_back(action.get());
    return playing;
}
