#pragma once

#include "interface/guiTeamPanels.h"
#include "server/guiLobbyWindowInterface.h"
#include "util/string.h"

class GUIManager2;
struct WaitingRoomTeam;

// The Lobby's team window: each team's players and whether each has said it is ready.
// The mode holds the window through its interface; the element that draws
// lives in the GUI manager and is let go by Destroy.
class GUILobbyWindow : public GUILobbyWindowInterface
{
public:
    GUILobbyWindow(GUIManager2* manager, const char* name);

    void Show() override;
    void Hide() override;
    void Destroy() override;

    class Element;
    Element* GetElement() const { return mElement; }

    // The maker the mode calls on a client: null without a GUI manager.
    static GUILobbyWindowInterface* Create(const char* name);

private:
    ~GUILobbyWindow() override = default;

    Element* mElement = nullptr;
};

class GUILobbyWindow::Element : public GUITeamPanels
{
public:
    Element(GUIManager2* manager, const char* name, GUILobbyWindow* owner);

protected:
    World* GetModeWorld() const override;
    const char* GetTextureFile() const override { return mOwner->mTextureFile; }
    const GUIPixelRegion* GetPanelRegions() const override { return mOwner->mBackgrounds; }
    void RenderTexts() override;

private:
    void RenderTeam(const WaitingRoomTeam& team, const Rect& panel, const char* title);

    GUILobbyWindow* mOwner;
    String mLightTitle;
    String mDarkTitle;
    String mReadyTitle;
    String mYesText;
    String mNoText;
};
