/*
 * Holds the hooks; releasing the background without one does nothing.
 */
#include "client/frontEndHooks.h"

FrontEndHooks gFrontEndHooks;

void UnloadFrontEndBackground()
{
    if (gFrontEndHooks.mUnloadBackground != nullptr)
        gFrontEndHooks.mUnloadBackground();
}
