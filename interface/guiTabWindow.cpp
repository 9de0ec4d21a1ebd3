/*
 * Builds a framed window whose pages are switched by labels along its top edge. AddTab creates a
 * page over the window's whole area plus two frames and two texts for its label, and places them
 * after the previous tab's label. A click on an inactive label finds its tab through the parent
 * window and goes to SelectTab, which turns the old page off and the new one on through SetActive.
 * Pages and labels are all children of the window and are ended together by EndChildren.
 */
#include "interface/guiTabWindow.h"

#include "app/application.h"
#include "client/clientFonts.h"
#include "interface/guiFrameBox.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"

namespace
{
// The box starts at the window's top left corner and is then moved by dx and dy, so the offsets
// given by AddTab are relative to the window.
GUIFrameBox* MakeLabelFrame(GUIManager2* manager, GUIElement2* window, const char* frameFile, float width, float height,
                            float dx, float dy)
{
    const Rect& at = window->GetRect();
    GUIFrameBox* box = new GUIFrameBox(manager, "", Rect(at.left, at.top, at.left + width, at.top + height), window);
    box->mFrame = new GUIRenderFrame(gApplication.mDevice);
    box->mFrame->FromFile(frameFile);
    box->MoveBy(dx, dy);
    return box;
}

GUIText* MakeLabelText(GUIManager2* manager, GUIElement2* window, const char* caption, float width, float height,
                       float dx, float dy)
{
    const Rect& at = window->GetRect();
    GUIText* text = new GUIText(manager, "", Rect(at.left, at.top, at.left + width, at.top + height), window);
    text->SetFont(gClientFonts.mFont);
    text->SetText(caption);
    text->MoveBy(dx, dy);
    return text;
}

// Accepts null because a tab's label pointers stay null until AddTab fills them in.
void SetShown(GUIElement2* element, bool shown)
{
    if (element == nullptr)
        return;
    if (shown)
        element->Show();
    else
        element->Hide();
}
} // namespace

GUITab::GUITab(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlag(FlagDraggable, false);
}

GUITab::~GUITab() = default;

// The active and inactive labels get opposite states, so one of the two looks stays visible
// whether or not the page is shown.
void GUITab::SetActive(bool active)
{
    mActive = active;
    SetShown(this, active);
    SetShown(mActiveFrame, active);
    SetShown(mActiveText, active);
    SetShown(mInactiveFrame, !active);
    SetShown(mInactiveText, !active);
}

GUITabWindow::GUITabWindow(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, false, true);
    mFrameWindow = new GUIWindow(manager, name, rect, this);
    mFrameWindow->LoadWindowStyle("system/window2.xml", gApplication.mDevice);
    mFrameWindow->SetFlag(FlagDraggable, false);
}

GUITabWindow::~GUITabWindow()
{
    // Destroy ends the children too. The tab list is emptied there, so a later pass through
    // EndChildren finds no tabs to end twice.
    EndChildren();
}

void GUITabWindow::Destroy()
{
    EndChildren();
    GUIElement2::Destroy();
}

void GUITabWindow::EndChildren()
{
    for (GUITab* tab : mTabs)
    {
        // The labels go before their tab, since the tab holds the only pointers used here to reach
        // them.
        DestroyElement(tab->mActiveFrame);
        DestroyElement(tab->mInactiveFrame);
        DestroyElement(tab->mActiveText);
        DestroyElement(tab->mInactiveText);
        DestroyElement(tab);
    }
    mTabs.Clear();
    DestroyElement(mFrameWindow);
}

GUITab* GUITabWindow::AddTab(const char* name, const char* caption)
{
    if (caption == nullptr)
        caption = "";
    GUIManager2* manager = GetManager();
    const Rect& at = GetRect();
    // The caption's width sizes the label; without a font it counts as zero. A caption 60 wide
    // gives a frame 96 wide, from 10 to 106 within the window.
    const float t = gClientFonts.mFont != nullptr ? gClientFonts.mFont->GetStringSize(caption).x : 0.0f;
    GUITab* tab = new GUITab(manager, caption, at, this);
    tab->mTabName = name != nullptr ? name : "";
    tab->mActive = false;
    // The active label is taller and sits higher than the inactive one, 41 pixels raised by 7
    // against 24 raised by 1. Both texts begin 18 pixels inside their frame.
    tab->mActiveFrame = MakeLabelFrame(manager, this, "system/tabActive.xml", t + 36.0f, 41.0f, 10.0f, -7.0f);
    tab->mActiveFrame->Hide();
    tab->mActiveText = MakeLabelText(manager, this, caption, t + 36.0f, 41.0f, 28.0f, 2.0f);
    tab->mActiveText->Hide();
    tab->mInactiveFrame = MakeLabelFrame(manager, this, "system/tabInactive.xml", t + 36.0f, 24.0f, 10.0f, -1.0f);
    tab->mInactiveFrame->SetCallback(GUIEventType::Click,
                                     [](GUIElement2* label, GUIEvent*)
                                     {
                                         // The cast relies on the label being a direct child of
                                         // the window, as MakeLabelFrame makes it. Nothing is
                                         // captured; the tab is found by comparing its inactive
                                         // frame with the clicked label.
                                         GUITabWindow* window = static_cast<GUITabWindow*>(label->GetParent());
                                         if (window == nullptr)
                                             return;
                                         for (GUITab* candidate : window->mTabs)
                                         {
                                             if (candidate->mInactiveFrame == label)
                                                 window->SelectTab(candidate);
                                         }
                                     });
    tab->mInactiveText = MakeLabelText(manager, this, caption, t + 36.0f, 24.0f, 28.0f, 4.0f);
    // Must be read before the new tab is added, or it would be the new tab itself.
    GUITab* previous = mTabs.Size() > 0 ? mTabs[mTabs.Size() - 1] : nullptr;
    mTabs.Add(tab);
    if (previous == nullptr)
    {
        // The first tab needs no shift and goes through SelectTab, so a window with tabs starts
        // with one page open.
        SelectTab(tab);
        return tab;
    }
    // Later pages start hidden with their inactive label up, matching the mActive value set above.
    tab->Hide();
    // Each label overlaps the one before it by 8 pixels.
    const float shift = previous->mActiveFrame->GetRect().right - 8.0f - at.left;
    // All four parts move by the same amount to keep text and frame aligned. The shift is measured
    // from the window's left edge: with that at 100 and the previous active frame ending at 206,
    // it is 98.
    for (GUIElement2* label :
         {static_cast<GUIElement2*>(tab->mActiveFrame), static_cast<GUIElement2*>(tab->mActiveText),
          static_cast<GUIElement2*>(tab->mInactiveFrame), static_cast<GUIElement2*>(tab->mInactiveText)})
        label->MoveBy(shift, 0.0f);
    return tab;
}

// The old page is turned off first, so selecting the tab that is already active hides it briefly
// and shows it again. The tab should be one of this window's own, as membership is not checked.
void GUITabWindow::SelectTab(GUITab* tab)
{
    if (tab == nullptr)
        return;
    for (GUITab* other : mTabs)
    {
        if (other->mActive)
            other->SetActive(false);
    }
    tab->SetActive(true);
}

// A null result can go straight to SelectTab, which ignores it, so selecting by an unknown name
// leaves the current page open.
GUITab* GUITabWindow::GetTab(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (GUITab* tab : mTabs)
    {
        if (tab->mTabName.EqualsNoCase(name))
            return tab;
    }
    return nullptr;
}
