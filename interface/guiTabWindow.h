#pragma once

#include "platform/gui/guiElement2.h"
#include "util/array.h"
#include "util/string.h"

class GUIFrameBox;
class GUIText;
class GUIWindow;

// One page of a tab window: an element over the window's area that carries
// the page's controls, and its label in two looks along the window's top.
class GUITab : public GUIElement2
{
public:
    GUITab(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUITab() override;

    // Shows the page with its active label, or hides it and shows the
    // inactive label; other tabs are not touched.
    void SetActive(bool active);

    bool mActive = false;
    String mTabName;
    // The labels belong to the tab window, so that they stay up while the
    // page is hidden; the window ends them.
    GUIFrameBox* mActiveFrame = nullptr;
    GUIFrameBox* mInactiveFrame = nullptr;
    GUIText* mActiveText = nullptr;
    GUIText* mInactiveText = nullptr;
};

// The framed window of the game's dialogs, with a row of tabs along its top
// edge; a click on an inactive tab's label shows that page alone.
class GUITabWindow : public GUIElement2
{
public:
    GUITabWindow(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUITabWindow() override;

    void Destroy() override;

    // A new page; the caller makes its controls children of it. The first
    // page added is the active one.
    GUITab* AddTab(const char* name, const char* caption);
    // Makes the tab the only active one; nothing for null.
    void SelectTab(GUITab* tab);
    // The first tab of that name, without regard to case; null when none.
    GUITab* GetTab(const char* name) const;
    void SelectTabByName(const char* name) { SelectTab(GetTab(name)); }

    const Array<GUITab*>& GetTabs() const { return mTabs; }
    GUIWindow* GetFrameWindow() const { return mFrameWindow; }

private:
    void EndChildren();

    Array<GUITab*> mTabs;
    GUIWindow* mFrameWindow = nullptr;
};
