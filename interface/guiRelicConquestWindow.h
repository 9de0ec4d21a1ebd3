#pragma once

#include "interface/guiRespawnPointButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/rect.h"
#include "server/guiRelicConquestWindowInterface.h"
#include "util/string.h"

class GUIManager2;
struct RelicConquestTeam;

// The RelicConquest mode's interface on a client: a track of relic icons
// per team at the top of the screen (captured, carried, still open), the
// respawn-point row while the player's creature is dead, and the score
// table with captures and the round's time while the overlay key holds it
// open. The mode owns the window and deletes it.
class GUIRelicConquestWindow : public GUIRelicConquestWindowInterface
{
public:
    static constexpr uint8_t kRespawnChoiceMessage = 5;

    GUIRelicConquestWindow(GUIManager2* manager, const char* name);
    ~GUIRelicConquestWindow() override;

    void Show() override;
    void Hide() override;

    static GUIRelicConquestWindowInterface* Create(const char* name);

    class Element;
    class Panel;
    Element* GetElement() const { return mElement; }
    Panel* GetPanel() const { return mPanel; }
    RespawnPointRow& GetRespawnRow() { return mRespawnRow; }

private:
    Element* mElement = nullptr;
    Panel* mPanel = nullptr;
    RespawnPointRow mRespawnRow{kRespawnChoiceMessage};
};

class GUIRelicConquestWindow::Element : public GUIElement2
{
public:
    // The mode's cells, in the order it sets them.
    enum Image
    {
        kLowerPanel = 0,
        kUpperPanel,
        kDarkOpen,
        kDarkCarried,
        kDarkCaptured,
        kLightOpen,
        kLightCarried,
        kLightCaptured,
    };

    Element(GUIManager2* manager, const char* name, GUIRelicConquestWindow* owner);

    void Render() override;

    String mSelectText;
    String mHintText;

private:
    void AddCell(int image, const Rect& rect);

    GUIRelicConquestWindow* mOwner;
};

class GUIRelicConquestWindow::Panel : public GUIElement2
{
public:
    Panel(GUIManager2* manager, const char* name, GUIRelicConquestWindow* owner);
    ~Panel() override;

    void Render() override;

    const Rect& GetPanelRect(int index) const { return mPanelRects[index]; }
    const char* GetScoreLine() const { return mScoreLine.GetText(); }

    String mCapturesTitle;
    String mKillsTitle;
    String mDeathsTitle;
    String mLightTitle;
    String mDarkTitle;

private:
    void RenderTeam(const RelicConquestTeam& team, const Rect& panel, const char* title);

    GUIRelicConquestWindow* mOwner;
    // The rank icons' sheet; one use of the device's cache.
    Texture* mTexture = nullptr;
    Rect mPanelRects[2];
    String mScoreLine;
    String mNumber;
};
