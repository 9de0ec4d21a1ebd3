/*
 * Puts the parts of a placed object on the render list at most once per world frame, first
 * bringing the object's own update up to the world's time.
 */
#include "world/compoundObject.h"

#include "graphics/debugDraw.h"
#include "world/compoundObjectPart.h"
#include "world/sortedRenderList.h"
#include "world/world.h"

#include <cassert>

void CompoundObject::QueueForRender(SortedRenderList* list)
{
    World* world = mWorld;
    if (world == nullptr || mRenderStamp == world->mFrameCounter)
        return;
    // Worked out before the stamp is overwritten. An object also queued last frame steps by the
    // world's time step; after a gap it catches up in one step, so last updated at time 10 and
    // queued at 14 gives 4.
    const bool consecutive = world->mFrameCounter == mRenderStamp + 1;
    mRenderStamp = world->mFrameCounter;
    if (mLastUpdateTime != world->mTime)
    {
        const float dt = consecutive ? world->mTimeStep : float(world->mTime - mLastUpdateTime);
        if (Update(dt))
            mLastUpdateTime = world->mTime;
        else
        {
            // Finished: it leaves its world at the next tick and is not drawn.
            assert(!world->mPendingRemovals.Contains(this) && "a finished object is queued for removal once");
            if (!world->mPendingRemovals.Contains(this))
                world->mPendingRemovals.Add(this);
            return;
        }
    }
    if (list->mOutlinesObjects && mParts.Size() != 1)
        DebugDraw::AddBox(mBoundingBox, 0xFFFF0000u);
    for (CompoundObjectPart* part : mParts)
    {
        if (part->mCastsShadow)
            part->mShadowBox = mShadowBox;
        list->Add(part);
    }
}
