#pragma once

#include "platform/gui/guiElement2.h"

class GUIButton;
class GUITabWindow;
struct GUIEvent;

// The window over a running game: back to the game, change team,
// disconnect (stop, in a playback), the settings window, the big map and quit. Every opening
// builds a new menu, so its buttons follow the client's mode of that moment.
class GUIIngameMenu : public GUIElement2
{
public:
    GUIIngameMenu(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIIngameMenu() override;
    void Destroy() override;

    // Keeps the window centred and its visibility the menu's.
    void Update(float dt) override;
    void Render() override {}

    GUITabWindow* GetWindow() const { return mWindow; }

    GUIButton* mQuitButton = nullptr;
    GUIButton* mDisconnectButton = nullptr;
    GUIButton* mChangeTeamButton = nullptr;
    GUIButton* mBackButton = nullptr;
    GUIButton* mSettingsButton = nullptr;
    GUIButton* mMapButton = nullptr;

private:
    void EndChildren();
    void Centre();

    GUITabWindow* mWindow = nullptr;
};

// The one menu; null while closed.
extern GUIIngameMenu* gGUIIngameMenu;

// Opens a new menu, or closes the open one (F10, the HUD's menu button).
void ToggleIngameMenu();
void CloseIngameMenu();
// The mouse-up callback of the menu's buttons.
void OnIngameMenuButton(GUIButton* button, GUIEvent* event);
