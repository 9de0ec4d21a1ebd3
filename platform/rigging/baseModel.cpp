/*
 * Keeps one shared skeleton and a growing list of animations bound to it. The skeleton has to load
 * first, because each animation matches its tracks to that skeleton's bones when it is
 * constructed.
 */
#include "platform/rigging/baseModel.h"

#include "platform/rigging/riggingBaseAnimation.h"
#include "platform/rigging/riggingFile.h"
#include "util/log.h"

BaseModel::BaseModel() = default;

// Defined here because destroying the animations needs the complete RiggingBaseAnimation type,
// which the header only declares.
BaseModel::~BaseModel() = default;

bool BaseModel::LoadBaseSkeleton(const char* fileName, bool reload)
{
    if (mSkeleton)
    {
        LogError("Skeleton \"%s\" refused: the model has a skeleton already", fileName ? fileName : "");
        return false;
    }
    mSkeleton = LoadRiggingSkeleton(fileName, reload);
    return mSkeleton != nullptr;
}

int BaseModel::LoadBaseAnimation(const char* fileName, int flags)
{
    if (!mSkeleton)
    {
        LogError("Animation \"%s\" refused: the model has no skeleton", fileName ? fileName : "");
        return -1;
    }
    // The loader takes a reload switch, so the flag is inverted: flags 0 passes true.
    std::shared_ptr<const RiggingAnimationData> data =
        LoadRiggingAnimation(fileName, (flags & RIGGING_ANIMATION_SHARED) == 0);
    if (!data)
        return -1;
    const int id = static_cast<int>(mAnimations.size());
    mAnimations.push_back(std::make_unique<RiggingBaseAnimation>(id, fileName, std::move(data), mSkeleton.get()));
    return id;
}

RiggingBaseAnimation* BaseModel::GetBaseAnimation(int id) const
{
    return id >= 0 && id < static_cast<int>(mAnimations.size()) ? mAnimations[static_cast<size_t>(id)].get() : nullptr;
}
