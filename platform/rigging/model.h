#pragma once

#include "platform/rigging/riggingMixer.h"
#include "platform/rigging/skeleton.h"

class BaseModel;

// One animated instance of a base model: its own skeleton pose and mixer.
class Model
{
public:
    // The base model must outlive the model.
    explicit Model(BaseModel* base);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    BaseModel* GetBaseModel() const { return mBase; }
    Skeleton* GetSkeleton() { return &mSkeleton; }
    RiggingMixer* GetMixer() { return &mMixer; }

    // Advances the animations; with updateSkeleton the bones take the new
    // pose (servers only keep time and leave the bones in their rest pose).
    void Update(float seconds, bool updateSkeleton);

private:
    BaseModel* mBase;
    Skeleton mSkeleton;
    RiggingMixer mMixer;
};
