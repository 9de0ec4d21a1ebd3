/*
 * Connects the client to the front end: it points the client's screen pointers at the front end's
 * screens and fills a table of hooks for the background, settings window, widgets and version
 * text. No screen is entered and no window is built here; the hooks do their work when they are
 * called.
 */
#include "frontend/frontEndScreens.h"

#include "client/frontEndHooks.h"
#include "client/screen.h"
#include "frontend/createAccountScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/loginScreen.h"
#include "frontend/messageScreen.h"
#include "frontend/settingsScreen.h"
#include "frontend/startScreen.h"
#include "interface/guiTabWindow.h"
#include "world/globalState.h"

void InstallFrontEndScreens()
{
    gMessageScreen = &kMessageScreen;
    gLoginScreen = &kLoginScreen;
    gStartScreen = &kStartScreen;
    // Each run of the program reads its own command line.
    StartScreen::ReadCommandLineAgain();
    gFrontEndHooks.mShowMessage = ShowMessage;
    gFrontEndHooks.mUnloadBackground = [] { gFrontEndBackground.Unload(); };
    gFrontEndHooks.mDrawBackground = [] { gFrontEndBackground.Draw(); };
    gFrontEndHooks.mSettingsWindowOpen = SettingsScreen::IsOpen;
    gFrontEndHooks.mOpenSettingsWindow = []
    {
        // Build comes before GetWindow, which may still answer null; then nothing takes the focus.
        SettingsScreen::Build();
        if (GUITabWindow* window = SettingsScreen::GetWindow())
            window->Focus();
    };
    gFrontEndHooks.mCloseSettingsWindow = SettingsScreen::DestroyWindow;
    gFrontEndHooks.mApplySettingsVolumes = SettingsScreen::ApplyVolumes;
    gFrontEndHooks.mSettingsBindingKey = SettingsScreen::IsBindingKey;
    gFrontEndHooks.mCreateTabWindow = [](const Rect& rect, const char* tabName, const char* tabCaption)
    {
        auto* window = new GUITabWindow(gGlobalState.guiManager, "", rect, nullptr);
        window->AddTab(tabName, tabCaption);
        return static_cast<GUIElement2*>(window);
    };
    gFrontEndHooks.mCreateButton = [](const char* caption, const Rect& rect, GUIElement2* parent)
    {
        // The hook receives a const rect, so CreateButton works on a local copy and the hook's
        // caller never sees a change to it.
        Rect placed = rect;
        return CreateButton(caption, placed, parent);
    };
    gFrontEndHooks.mDrawVersionText = DrawFrontEndVersionText;
}
