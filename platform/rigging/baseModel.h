#pragma once

#include <memory>
#include <vector>

class RiggingBaseAnimation;
struct RiggingSkeletonData;

// Load flags of base animations.
enum RiggingAnimationFlags
{
    // Share the file's data with every other model that loads it (read once
    // per run); without it the file is read anew.
    RIGGING_ANIMATION_SHARED = 1,
};

// What models are made from: a skeleton and the animations that play on it.
// Needs no graphics device, so servers load it too.
class BaseModel
{
public:
    BaseModel();
    virtual ~BaseModel();
    BaseModel(const BaseModel&) = delete;
    BaseModel& operator=(const BaseModel&) = delete;

    // Reads the skeleton (kept for later loads of the same file unless reload
    // is set). A model has one skeleton: a second load is refused.
    bool LoadBaseSkeleton(const char* fileName, bool reload);
    // Adds an animation for the skeleton; its id, or -1 when the file does not
    // load or there is no skeleton yet.
    int LoadBaseAnimation(const char* fileName, int flags);
    // Null for an unknown id.
    RiggingBaseAnimation* GetBaseAnimation(int id) const;
    int GetNumBaseAnimations() const { return static_cast<int>(mAnimations.size()); }
    const RiggingSkeletonData* GetBaseSkeleton() const { return mSkeleton.get(); }

private:
    std::shared_ptr<const RiggingSkeletonData> mSkeleton;
    std::vector<std::unique_ptr<RiggingBaseAnimation>> mAnimations;
};
