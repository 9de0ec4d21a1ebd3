#pragma once

#include "platform/gui/guiElement2.h"
#include "util/string.h"

class GUIText;
class GUIWindow;
class World;

// A plain window listing every player and bot of the client world with its
// team and its health, mana and stamina in percent of their maxima, rebuilt
// every frame while the overlay is shown.
class GUIPlayersOverlay : public GUIElement2
{
public:
    GUIPlayersOverlay(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIPlayersOverlay() override;

    void Destroy() override;
    void Update(float dt) override;

    GUIWindow* GetWindow() const { return mWindow; }
    const char* GetNamesText() const { return mNamesText.GetText(); }
    const char* GetPoolsText() const { return mPoolsText.GetText(); }

private:
    void Rebuild(World* world);

    String mNamesText;
    String mPoolsText;
    GUIText* mTitle = nullptr;
    GUIText* mNames = nullptr;
    GUIText* mPools = nullptr;
    GUIWindow* mWindow = nullptr;
};

// The HUD's players overlay; null until it is first shown.
extern GUIPlayersOverlay* gGUIPlayersOverlay;

// Makes the overlay when there is none, and shows it.
void ShowPlayersOverlay();
// Hides the overlay when there is one.
void HidePlayersOverlay();
// Ends the overlay with the rest of the HUD.
void DestroyPlayersOverlay();
