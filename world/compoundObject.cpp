#include "world/compoundObject.h"

#include "creatures/icon.h"
#include "world/liveCounts.h"

CompoundObject::CompoundObject(World* world)
    : WorldObject(world), mMapIcon(nullptr), mName(nullptr), mFileName(nullptr), mColorIndex(255), mPosition(0, 0, 0),
      mRotation(0, 0, 0), mPositionLocked(false)
{
    mWorldId.SetType(WorldId::COMPOUND_OBJECT);
    ++gLiveCompoundObjects;
}

CompoundObject::~CompoundObject()
{
    if (mMapIcon != nullptr)
    {
        mMapIcon->ReleaseTexture();
        delete mMapIcon;
    }
    delete[] mName;
    delete[] mFileName;
    --gLiveCompoundObjects;
}

bool CompoundObject::Update(float)
{
    return true;
}
