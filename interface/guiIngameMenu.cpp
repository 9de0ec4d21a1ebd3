/*
 * Builds and runs the menu shown over a running game, a window with a column of buttons.
 * ToggleIngameMenu and CloseIngameMenu keep a single menu in gGUIIngameMenu, and the buttons'
 * callback finds its menu through that pointer rather than through captured state. The menu
 * element draws nothing itself: the window and buttons are separate elements that it creates,
 * centres in Update and destroys in EndChildren. A disconnect does not switch screens on the spot
 * but names the next one in gPendingScreen.
 */
#include "interface/guiIngameMenu.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/frontEndHooks.h"
#include "client/screen.h"
#include "interface/guiMapWindow.h"
#include "interface/guiTabWindow.h"
#include "interface/interfaceButtons.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/net/netClientInterface.h"
#include "util/log.h"
#include "util/string.h"
#include "world/globalState.h"

GUIIngameMenu* gGUIIngameMenu = nullptr;

GUIIngameMenu::GUIIngameMenu(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, false, false);
    const bool playback = gGlobalState.clientMode == GlobalState::kPlayback;
    String caption(Language::Translate("game.ui.menu"));
    caption.Append(" (F10)");
    // The column starts at 40 and takes 35 per button: three in a playback end at 145, six
    // otherwise at 250. Another button needs 35 more height here.
    mWindow = new GUITabWindow(manager, "IngameMenuWindow", Rect(0, 0, 200, playback ? 185.0f : 295.0f), nullptr);
    mWindow->AddTab("Menu", caption.GetText());
    // Centred before the buttons are made, because each takes its position from the window's
    // rectangle at that moment.
    Centre();

    float y = 40.0f;
    auto make = [&](const char* key)
    {
        GUIButton* button = CreateInterfaceButton(Language::Translate(key), Rect(0, 0, 150, 35), mWindow);
        const Rect& at = mWindow->GetRect();
        button->MoveTo(at.left + 25.0f, at.top + y);
        button->SetCallback(GUIEventType::MouseUp, [](GUIElement2* element, GUIEvent* event)
                            { OnIngameMenuButton(static_cast<GUIButton*>(element), event); });
        y += 35.0f;
        return button;
    };
    mBackButton = make("game.ui.backToGame");
    if (!playback)
        mChangeTeamButton = make("game.ui.changeTeam");
    mDisconnectButton = make(playback ? "game.ui.stop" : "game.ui.disconnect");
    if (!playback)
        mSettingsButton = make("game.ui.settings");
    if (!playback)
        mMapButton = make("game.ui.map");
    mQuitButton = make("game.ui.quit");
}

GUIIngameMenu::~GUIIngameMenu()
{
    EndChildren();
}

void GUIIngameMenu::Destroy()
{
    EndChildren();
    GUIElement2::Destroy();
}

// Runs from both Destroy and the destructor, so a second pass must find the pointers already
// cleared. The buttons sit in the window and go before it.
void GUIIngameMenu::EndChildren()
{
    DestroyElement(mQuitButton);
    DestroyElement(mDisconnectButton);
    DestroyElement(mChangeTeamButton);
    DestroyElement(mBackButton);
    DestroyElement(mSettingsButton);
    DestroyElement(mMapButton);
    DestroyElement(mWindow);
}

void GUIIngameMenu::Centre()
{
    if (mWindow == nullptr)
        return;
    mWindow->MoveTo(float(gApplication.mClientWidth / 2) - 100.0f, float(gApplication.mClientHeight / 2) - 200.0f);
}

void GUIIngameMenu::Update(float)
{
    if (mWindow == nullptr)
        return;
    // The window was created without a parent, so the menu's hidden state is copied to it here.
    if (IsHidden() != mWindow->IsHidden())
    {
        if (IsHidden())
            mWindow->Hide();
        else
            mWindow->Show();
    }
    Centre();
}

void CloseIngameMenu()
{
    DestroyElement(gGUIIngameMenu);
}

void ToggleIngameMenu()
{
    if (gGUIIngameMenu != nullptr)
    {
        CloseIngameMenu();
        return;
    }
    if (gGlobalState.guiManager == nullptr)
        return;
    gGUIIngameMenu = new GUIIngameMenu(gGlobalState.guiManager, "IngameMenu", Rect(0, 0, 0, 0), nullptr);
}

void OnIngameMenuButton(GUIButton* button, GUIEvent* event)
{
    GUIIngameMenu* menu = gGUIIngameMenu;
    // Without the null test a null button would match mChangeTeamButton or another button that a
    // playback leaves null.
    if (menu == nullptr || button == nullptr)
    {
        if (event != nullptr)
            event->mHandled = true;
        return;
    }
    if (button == menu->mBackButton)
    {
        // The menu is gone after this call, so nothing that follows may read it.
        CloseIngameMenu();
    }
    else if (button == menu->mChangeTeamButton)
    {
        gClient.SendChangeTeam();
        CloseIngameMenu();
    }
    else if (button == menu->mQuitButton)
    {
        gGlobalState.playerCharacter = nullptr;
        RequestQuit();
    }
    else if (button == menu->mDisconnectButton)
    {
        // The menu stays until the game screen is left.
        gGlobalState.playerCharacter = nullptr;
        if (gClient.mNet != nullptr)
            gClient.mNet->Disconnect();
        gPendingScreen = gStartScreen;
    }
    else if (button == menu->mMapButton)
    {
        if (gGUIMap != nullptr)
            gGUIMap->mBigMapOpen = true;
        CloseIngameMenu();
        if (event != nullptr)
            event->mHandled = true;
    }
    else if (button == menu->mSettingsButton)
    {
        // The settings window opens beside the menu, which stays; a second
        // click closes it again.
        FrontEndHooks& hooks = gFrontEndHooks;
        // All three hooks are needed to toggle, so a partly filled set counts as no settings
        // window.
        if (hooks.mSettingsWindowOpen == nullptr || hooks.mOpenSettingsWindow == nullptr ||
            hooks.mCloseSettingsWindow == nullptr)
            LogWarning("There is no settings window to open over the game");
        else if (hooks.mSettingsWindowOpen())
            hooks.mCloseSettingsWindow();
        else
            hooks.mOpenSettingsWindow();
    }
}
