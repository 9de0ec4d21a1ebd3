/*
 * Stores a callback's name and event code, and keeps gLiveCreatureCallbacks in step.
 */
#include "creatures/creatureCallback.h"

#include "world/liveCounts.h"

CreatureCallback::CreatureCallback(const char* name, int event) : mName(name), mEvent(event)
{
    ++gLiveCreatureCallbacks;
}

CreatureCallback::~CreatureCallback()
{
    --gLiveCreatureCallbacks;
}
