#pragma once

#include "util/array.h"
#include "util/math/matrix.h"
#include "world/frustum.h"

class WorldObject;
struct RenderContext;

// The client's list of objects to draw this frame, ordered by view depth and
// drawn in every pass of the frame: opaque objects front to back (so that
// the depth test rejects what they hide), translucent ones back to front (so
// that they blend over what lies behind them). World objects file themselves
// into it (WorldObject::QueueForRender); the renderer sets the frustum and
// the view before they do.
class SortedRenderList
{
public:
    SortedRenderList() { MatrixIdentity(&mView); }

    struct Entry
    {
        float mDepth = 0.0f;
        WorldObject* mObject = nullptr;
        // The pass in which the entry was drawn last (0 when added).
        int mLastPass = 0;
    };

    // Files the object, unless culling is on and its box (the shadow box of
    // a shadow caster, grown to hold its mirror image while objects are
    // reflected) lies outside the frustum. Equal depths keep their order
    // of arrival. It does not stamp the object: the queue operations do.
    void Add(WorldObject* object);
    // Draws every entry once in the pass: opaque objects front to back, the
    // later members of an entry's render group right after it (their shared
    // state is set once), then translucent ones back to front.
    void Render(const RenderContext& context, int pass);
    void Clear() { mEntries.Clear(); }

    unsigned GetCount() const { return mEntries.Size(); }
    WorldObject* Get(unsigned index) const { return mEntries[index].mObject; }
    const Array<Entry>& GetEntries() const { return mEntries; }

    // The view the depths are measured in.
    void SetView(const Matrix& view) { mView = view; }
    const Matrix& GetView() const { return mView; }

    Frustum mFrustum;
    // False until the renderer sets the frustum: nothing is culled then.
    bool mHasFrustum = false;
    // Set around previews and warm-ups that must draw whatever they are given.
    bool mNoCulling = false;
    // Set by the renderer while objects are drawn into the water's
    // reflection too: a box is grown to hold its mirror image.
    bool mReflectsObjects = false;
    // Set by the renderer while the debug lines show the boxes of objects
    // of several parts: each such object outlines its box as it files its
    // parts.
    bool mOutlinesObjects = false;
    // Far plane of the cull frustum, of the depth-of-field pass and of the
    // shadow range; far plane of the device projection.
    float mCullDistance = 128.0f;
    float mProjectionDistance = 1000.0f;

private:
    void RenderEntry(const RenderContext& context, Entry& entry, int pass);

    Array<Entry> mEntries;
    Matrix mView;
};
