/*
 * Supplies the shared start state, final release and once-per-frame queueing for objects held by a
 * world, with do-nothing defaults for the hooks that subclasses override. Release and
 * QueueForRender both consult the owning world but also work without one.
 */
#include "world/worldObject.h"

#include "util/log.h"
#include "world/liveCounts.h"
#include "world/sortedRenderList.h"
#include "world/world.h"

// The render stamp starts at all ones, so a first QueueForRender in frame 0 is not mistaken for a
// repeat.
WorldObject::WorldObject(World* world)
    : mInWorld(false), mIsTranslucent(false), mCastsShadow(false), mMaterialKey(0),
      mBoundingBox(Vector3(0, 0, 0), Vector3(0, 0, 0)), mHasMapIcon(false), mAddedAtRunTime(false),
      mIsInteractive(false), mInteractionEnabled(true), mLastUpdateTime(0.0), mRenderStamp(~uint64_t(0)), mWorld(world),
      mWorldId(0xFFFFFFFF), mLocalIndex(-1)
{
    ++gLiveWorldObjects;
}

WorldObject::~WorldObject()
{
    mPatches.FreeBuffer();
    mShadowPatches.FreeBuffer();
    --gLiveWorldObjects;
}

unsigned WorldObject::Release()
{
    if (GetNumReferences() == 1 && mInWorld)
    {
        // Destroying it here would leave the world's lists pointing at freed
        // memory: the world removes it, and its release destroys the object.
        LogError("WorldObject doing final release when still in world");
        if (mWorld != nullptr)
        {
            // The world's own release uses up the one remaining reference, so return without
            // counting down again and touch no member after this call.
            mWorld->RemoveObject(this);
            return 0;
        }
        // With no world to leave, clear the flag and let the ordinary release finish.
        mInWorld = false;
    }
    return SharedObject::Release();
}

void WorldObject::RenderMapIcon(MapWindowInterface*) {}

void WorldObject::Render(const RenderContext&, int) {}

void WorldObject::QueueForRender(SortedRenderList* list)
{
    uint64_t frame = mWorld != nullptr ? mWorld->mFrameCounter : 0;
    if (mRenderStamp == frame)
    {
        return;
    }
    list->Add(this);
    mRenderStamp = frame;
}

bool WorldObject::Update(float)
{
    return false;
}

void WorldObject::OnAddedToWorld() {}

void WorldObject::OnRemovedFromWorld() {}

Vector3 WorldObject::GetPosition()
{
    return Vector3((mBoundingBox.min.x + mBoundingBox.max.x) * 0.5f, (mBoundingBox.min.y + mBoundingBox.max.y) * 0.5f,
                   (mBoundingBox.min.z + mBoundingBox.max.z) * 0.5f);
}

bool WorldObject::IsRunningOnClient() const
{
    return mWorld == nullptr || mWorld->mMode != World::kServer;
}
