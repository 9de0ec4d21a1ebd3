/*
 * Installs the HUD hooks, then the mode window makers, then the front-end screens.
 */
#include "frontend/programHooks.h"

#include "frontend/frontEndScreens.h"
#include "interface/hudHooks.h"
#include "interface/modeWindows.h"

void InstallProgramHooks()
{
    InstallHudHooks();
    InstallModeWindowMakers();
    InstallFrontEndScreens();
}
