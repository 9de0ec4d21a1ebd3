#pragma once

#include "interface/guiTeamPanels.h"
#include "server/guiLoungeWindowInterface.h"
#include "util/string.h"

class GUIManager2;
struct WaitingRoomTeam;

// The Lounge's team window: each team's players.
// The mode holds the window through its interface; the element that draws
// lives in the GUI manager and is let go by Destroy.
class GUILoungeWindow : public GUILoungeWindowInterface
{
public:
    GUILoungeWindow(GUIManager2* manager, const char* name);

    void Show() override;
    void Hide() override;
    void Destroy() override;

    class Element;
    Element* GetElement() const { return mElement; }

    // The maker the mode calls on a client: null without a GUI manager.
    static GUILoungeWindowInterface* Create(const char* name);

private:
    ~GUILoungeWindow() override = default;

    Element* mElement = nullptr;
};

class GUILoungeWindow::Element : public GUITeamPanels
{
public:
    Element(GUIManager2* manager, const char* name, GUILoungeWindow* owner);

protected:
    World* GetModeWorld() const override;
    const char* GetTextureFile() const override { return mOwner->mTextureFile; }
    const GUIPixelRegion* GetPanelRegions() const override { return mOwner->mBackgrounds; }
    void RenderTexts() override;

private:
    void RenderTeam(const WaitingRoomTeam& team, const Rect& panel, const char* title);

    GUILoungeWindow* mOwner;
    String mLightTitle;
    String mDarkTitle;
};
