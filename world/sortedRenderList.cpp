/*
 * Keeps a draw list sorted by view depth through insertion, then walks it forward and backward for
 * a pass. Add culls and measures depth with the frustum and view held at that moment, so a later
 * change does not re-sort what is already filed. Render stamps an entry with the pass number, and
 * that stamp keeps an entry drawn early with its group from being drawn again.
 */
#include "world/sortedRenderList.h"

#include "world/world.h"
#include "world/worldObject.h"

void SortedRenderList::Add(WorldObject* object)
{
    BoundingBox box = object->mCastsShadow ? object->mShadowBox : object->mBoundingBox;
    // The water plane is y = 0: a box from y 2 to 6 becomes -6 to 6.
    const World* world = object->mWorld;
    // A reflected object can be seen in the water while itself out of view.
    if (mReflectsObjects && world != nullptr && !world->mSkyDome.mNoWater && box.max.y > 0.0f)
        box.min.y = -box.max.y;
    if (mHasFrustum && !mNoCulling && mFrustum.ClassifyBox(box) == Frustum::kOutside)
        return;
    Vector3 centre, viewCentre;
    object->mBoundingBox.GetCenter(&centre);
    Vec3TransformCoord(&viewCentre, &centre, &mView);
    Entry entry;
    entry.mDepth = viewCentre.z;
    entry.mObject = object;
    unsigned at = 0;
    // Adding depth 5 to 2, 5, 9 passes the equal 5 and inserts at index 2.
    while (at < mEntries.Size() && mEntries[at].mDepth <= entry.mDepth)
        ++at;
    mEntries.Insert(at, entry);
}

void SortedRenderList::RenderEntry(const RenderContext& context, Entry& entry, int pass)
{
    entry.mObject->Render(context, pass);
    entry.mLastPass = pass;
}

void SortedRenderList::Render(const RenderContext& context, int pass)
{
    const unsigned count = mEntries.Size();
    for (unsigned i = 0; i < count; ++i)
    {
        Entry& entry = mEntries[i];
        // A pass number must differ from 0 and from the one before, or entries count as drawn.
        if (entry.mLastPass == pass || entry.mObject->mIsTranslucent)
            continue;
        RenderEntry(context, entry, pass);
        const uint32_t group = entry.mObject->mMaterialKey;
        if (group == 0)
            continue;
        for (unsigned j = i + 1; j < count; ++j)
        {
            Entry& other = mEntries[j];
            if (other.mLastPass != pass && !other.mObject->mIsTranslucent && other.mObject->mMaterialKey == group)
                RenderEntry(context, other, pass);
        }
    }
    // Testing before the decrement keeps the unsigned index from wrapping, also for an empty list.
    for (unsigned i = count; i-- > 0;)
    {
        Entry& entry = mEntries[i];
        if (entry.mLastPass != pass && entry.mObject->mIsTranslucent)
            RenderEntry(context, entry, pass);
    }
}
