#include "frontend/frontEndScreens.h"

#include "client/frontEndHooks.h"
#include "client/screen.h"
#include "frontend/messageScreen.h"

void InstallFrontEndScreens()
{
    gMessageScreen = &kMessageScreen;
    gFrontEndHooks.mShowMessage = ShowMessage;
}
