#include "world/sortedRenderList.h"

void SortedRenderList::Add(WorldObject* object)
{
    mObjects.Add(object);
}
