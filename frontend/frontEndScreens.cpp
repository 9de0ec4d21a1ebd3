#include "frontend/frontEndScreens.h"

#include "client/frontEndHooks.h"
#include "client/screen.h"
#include "frontend/createAccountScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/loginScreen.h"
#include "frontend/messageScreen.h"
#include "frontend/settingsScreen.h"
#include "frontend/startScreen.h"
#include "interface/guiTabWindow.h"

void InstallFrontEndScreens()
{
    gMessageScreen = &kMessageScreen;
    gLoginScreen = &kLoginScreen;
    gStartScreen = &kStartScreen;
    gFrontEndHooks.mShowMessage = ShowMessage;
    gFrontEndHooks.mUnloadBackground = [] { gFrontEndBackground.Unload(); };
    gFrontEndHooks.mSettingsWindowOpen = SettingsScreen::IsOpen;
    gFrontEndHooks.mOpenSettingsWindow = []
    {
        SettingsScreen::Build();
        if (GUITabWindow* window = SettingsScreen::GetWindow())
            window->Focus();
    };
    gFrontEndHooks.mCloseSettingsWindow = SettingsScreen::DestroyWindow;
    gFrontEndHooks.mApplySettingsVolumes = SettingsScreen::ApplyVolumes;
    gFrontEndHooks.mSettingsBindingKey = SettingsScreen::IsBindingKey;
}
