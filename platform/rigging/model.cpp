/*
 * Advances the mixer's clock on each update, and poses the skeleton from it only when asked to.
 */
#include "platform/rigging/model.h"

#include "platform/rigging/baseModel.h"

Model::Model(BaseModel* base) : mBase(base), mSkeleton(base ? base->GetBaseSkeleton() : nullptr), mMixer(base) {}

Model::~Model() = default;

void Model::Update(float seconds, bool updateSkeleton)
{
    mMixer.Update(seconds);
    if (updateSkeleton)
        mMixer.Apply(&mSkeleton);
}
