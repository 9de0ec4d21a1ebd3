#pragma once

#include "util/array.h"

class WorldObject;

// The client's list of objects to draw this frame. World objects file
// themselves into it (WorldObject::QueueForRender); the renderer orders and
// draws what was filed.
class SortedRenderList
{
public:
    // Files the object for this frame, in the order of the calls.
    void Add(WorldObject* object);
    void Clear() { mObjects.Clear(); }

    unsigned GetCount() const { return mObjects.Size(); }
    WorldObject* Get(unsigned index) const { return mObjects[index]; }

private:
    Array<WorldObject*> mObjects;
};
