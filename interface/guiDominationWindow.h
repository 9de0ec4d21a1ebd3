#pragma once

#include "interface/guiRespawnPointButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/rect.h"
#include "server/guiDominationWindowInterface.h"
#include "util/string.h"

class GUIManager2;
struct DominationTeam;

// The Domination mode's interface on a client: the two scores with each
// team's blessings and the time until the leading team wins at the top of
// the screen, the respawn-point row while the player's creature is dead,
// and the two-panel score table while the overlay key holds it open. The
// mode holds it through its interface; the elements live in the GUI
// manager and go with Destroy.
class GUIDominationWindow : public GUIDominationWindowInterface
{
public:
    static constexpr uint8_t kRespawnChoiceMessage = 54;

    GUIDominationWindow(GUIManager2* manager, const char* name);

    void Show() override;
    void Hide() override;
    void Destroy() override;

    // The maker the mode calls on a client: null without a GUI manager.
    static GUIDominationWindowInterface* Create(const char* name);

    class Element;
    class Panel;
    Element* GetElement() const { return mElement; }
    Panel* GetPanel() const { return mPanel; }
    RespawnPointRow& GetRespawnRow() { return mRespawnRow; }

private:
    ~GUIDominationWindow() override = default;

    Element* mElement = nullptr;
    Panel* mPanel = nullptr;
    RespawnPointRow mRespawnRow{kRespawnChoiceMessage};
};

// The top bar and the respawn row, drawn every frame the player controls a
// creature.
class GUIDominationWindow::Element : public GUIElement2
{
public:
    Element(GUIManager2* manager, const char* name, GUIDominationWindow* owner);

    void Render() override;

    // The texts of the last frame, for what reads them back.
    const char* GetScoreText(int team) const { return mScoreTexts[team].GetText(); }
    const char* GetWinsInText() const { return mWinsInText.GetText(); }
    // Where the blessing slots were drawn last: Light's four, then Dark's.
    const Rect& GetBlessingSlotRect(int slot) const { return mBlessingSlotRects[slot]; }

    String mSelectText;
    String mHintText;
    String mWinsInPrefix;
    String mLightScoreTitle;
    String mDarkScoreTitle;

private:
    void RenderBlessings(const DominationTeam& team, float x, bool own, int firstSlot);
    void AddCell(int image, const Rect& rect, uint32_t colour);

    GUIDominationWindow* mOwner;
    String mScoreTexts[2];
    String mWinsInText;
    Rect mBlessingSlotRects[8];
};

// The score table of the overlay: rank icons, names, kills and deaths per
// team and the score line.
class GUIDominationWindow::Panel : public GUIElement2
{
public:
    Panel(GUIManager2* manager, const char* name, GUIDominationWindow* owner);

    void Render() override;

    const Rect& GetPanelRect(int index) const { return mPanelRects[index]; }
    const char* GetScoreLine() const { return mScoreLine.GetText(); }

    String mKillsTitle;
    String mDeathsTitle;
    String mLightTitle;
    String mDarkTitle;

private:
    void RenderTeam(const DominationTeam& team, const Rect& panel, const char* title);

    GUIDominationWindow* mOwner;
    Rect mPanelRects[2];
    String mScoreLine;
    String mNumber;
};
