#include "frontend/frontEndScreens.h"

#include "client/frontEndHooks.h"
#include "client/screen.h"
#include "frontend/createAccountScreen.h"
#include "frontend/loginScreen.h"
#include "frontend/messageScreen.h"
#include "frontend/startScreen.h"

void InstallFrontEndScreens()
{
    gMessageScreen = &kMessageScreen;
    gLoginScreen = &kLoginScreen;
    gStartScreen = &kStartScreen;
    gFrontEndHooks.mShowMessage = ShowMessage;
}
