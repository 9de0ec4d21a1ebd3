#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guiTestSupport.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"

// The shapes the game's screens build, with the flag values they pass:
// what must be clickable is, what sticks out of its parent shows, and what
// raises or drags does.
namespace
{
template <class T> void Drop(T*& element)
{
    if (element)
    {
        element->Destroy();
        element->Release();
        element = nullptr;
    }
}

// A plain element that queues one rectangle over its area when drawn.
struct Patch : GUIElement2
{
    Patch(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
        : GUIElement2(manager, name, rect, parent)
    {
    }
    void Render() override { mManager->AddRenderItem(mRect, nullptr, 0, Rect(0, 0, 1, 1), mColour, nullptr, 0); }
};

// The framed dialog of the game: a plain holder (flags 0, 0, 1) with its
// window (third flag cleared) and, beside it, a tab of the same size (third
// flag cleared) and the tab's label frame (second flag set) sticking out
// above the window's top edge.
struct TabWindow
{
    GUIElement2* mHolder;
    GUIWindow* mFrame;
    GUIElement2* mTab;
    GUIElement2* mLabel;

    TabWindow(GUIManager2& manager, const Rect& rect)
    {
        mHolder = new GUIElement2(&manager, "holder", rect, nullptr);
        mHolder->SetFlags(false, false, true);
        mFrame = new GUIWindow(&manager, "holder", rect, mHolder);
        mFrame->mTitleBar = Rect(0, 0, rect.GetWidth(), 25);
        mFrame->SetFlag(GUIElement2::FlagDraggable, false);
        mTab = new GUIElement2(&manager, "tab", rect, mHolder);
        mTab->SetFlag(GUIElement2::FlagDraggable, false);
        mLabel = new Patch(&manager, "label", Rect(0, 0, 80, 24), mHolder);
        mLabel->SetFlag(GUIElement2::FlagReceivesMouse, true);
        mLabel->MoveBy(rect.left + 10, rect.top - 7);
    }
    ~TabWindow()
    {
        Drop(mLabel);
        Drop(mTab);
        Drop(mFrame);
        Drop(mHolder);
    }
};

// The queued rectangle of an element's area, with its clip cut in.
Rect DrawnArea(const GUIManager2& manager, const Rect& area)
{
    for (const GUIRenderItem& item : manager.GetRenderItems())
        if (item.mKind == GUIRenderItem::Kind::Rectangle && item.mRect == area)
            return item.mHasClip ? IntersectRects(item.mRect, item.mClip) : item.mRect;
    return Rect(-1, -1, -1, -1);
}
} // namespace

// Buttons beside a dialog and its tab labels above it show whole and take
// their clicks.
TEST(GUIScreenShapes, WhatSticksOutOfADialogShowsAndIsClickable)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    TabWindow dialog(manager, Rect(100, 100, 500, 245));
    // A button of the dialog's tab, placed right of the window.
    GUIButton* start = new GUIButton(&manager, "start", Rect(0, 0, 150, 42), dialog.mTab);
    start->MoveBy(510, 100);
    int starts = 0, labelClicks = 0;
    start->SetCallback(GUIEventType::MouseUp, [&](GUIElement2*, GUIEvent*) { ++starts; });
    dialog.mLabel->SetCallback(GUIEventType::Click, [&](GUIElement2*, GUIEvent*) { ++labelClicks; });

    drive.Click(520, 110);
    EXPECT_EQ(starts, 1);
    drive.Click(115, 94);
    EXPECT_EQ(labelClicks, 1) << "the label's rows above the window take clicks";

    manager.Render(nullptr);
    EXPECT_EQ(DrawnArea(manager, dialog.mLabel->GetRect()), Rect(110, 93, 190, 117)) << "no rows cut off";
    // Inside the window the window itself takes the pointer (its title bar).
    EXPECT_EQ(manager.ElementAt(300, 110), dialog.mFrame);
    Drop(start);
}

// Buttons without a caption whose second flag the screens clear (skill rows,
// class choices) take their clicks, also over the pictures and texts inside.
TEST(GUIScreenShapes, CaptionlessButtonsTakeClicksOverTheirPictures)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    GUIElement2* container = new GUIElement2(&manager, "Container", Rect(0, 0, 800, 600), nullptr);
    container->SetFlag(GUIElement2::FlagDraggable, false);
    GUIButton* row = new GUIButton(&manager, "", Rect(0, 0, 240, 60), container);
    row->SetFlag(GUIElement2::FlagReceivesMouse, false);
    row->MoveBy(35, 44);
    // Pictures set the second flag.
    GUIElement2* frame = new Patch(&manager, "frame", Rect(35, 44, 99, 108), row);
    frame->SetFlag(GUIElement2::FlagReceivesMouse, true);
    GUIElement2* icon = new Patch(&manager, "icon", Rect(42, 51, 90, 99), frame);
    icon->SetFlag(GUIElement2::FlagReceivesMouse, true);
    GUIButton* choice = new GUIButton(&manager, "", Rect(400, 100, 510, 300), nullptr);
    choice->SetFlag(GUIElement2::FlagReceivesMouse, false);
    GUIText* title = new GUIText(&manager, "title", Rect(400, 250, 510, 270), choice);

    std::vector<std::string> clicks;
    for (GUIButton* button : {row, choice})
        button->SetCallback(GUIEventType::MouseUp,
                            [&](GUIElement2* e, GUIEvent*) { clicks.push_back(e == row ? "row" : "choice"); });
    const struct
    {
        float x, y;
        const char* clicked;
    } cases[] = {{60, 70, "row"}, {45, 47, "row"}, {200, 90, "row"}, {450, 260, "choice"}, {450, 120, "choice"}};
    for (const auto& c : cases)
    {
        clicks.clear();
        drive.mFrameTime = 1.0f;
        drive.Click(c.x, c.y);
        EXPECT_EQ(clicks, std::vector<std::string>{c.clicked}) << c.x << "," << c.y;
    }
    // The viewport-sized container itself takes nothing.
    EXPECT_EQ(manager.ElementAt(700, 500), nullptr);
    Drop(title);
    Drop(choice);
    Drop(icon);
    Drop(frame);
    Drop(row);
    Drop(container);
}

// An overlay window that clears the second flag lets clicks through; menus
// that set the first flag come to the front when one of their buttons is
// pressed, HUD panels that clear it stay where they are.
TEST(GUIScreenShapes, OverlaysPassThePointerAndMenusRise)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    GUIElement2* scores = new GUIElement2(&manager, "scores", Rect(0, 0, 300, 300), nullptr);
    scores->SetFlags(false, true, false);
    GUIElement2* menu = new GUIElement2(&manager, "menu", Rect(50, 50, 250, 250), nullptr);
    menu->SetFlags(true, false, false);
    GUIButton* resume = new GUIButton(&manager, "resume", Rect(60, 60, 200, 80), menu);
    GUIWindow* overlay = new GUIWindow(&manager, "players", Rect(0, 0, 400, 400), nullptr);
    overlay->SetFlags(true, false, false);

    int resumed = 0;
    resume->SetCallback(GUIEventType::Click, [&](GUIElement2*, GUIEvent*) { ++resumed; });
    drive.Click(100, 70);
    EXPECT_EQ(resumed, 1) << "the overlay takes no clicks";
    EXPECT_EQ(manager.GetTopLevel().back(), menu);
    EXPECT_EQ(manager.ElementAt(20, 20), scores) << "the menu itself takes no clicks either";
    drive.Click(20, 20);
    EXPECT_EQ(manager.GetTopLevel().back(), menu) << "the scores panel does not rise";
    for (GUIElement2* e : {static_cast<GUIElement2*>(resume), menu, scores, static_cast<GUIElement2*>(overlay)})
        Drop(e);
}

// A window's title bar moves the whole tree it belongs to, never the window
// alone: the dialog's tabs and labels stay on it, and a window inside a
// panel takes the panel and its other children along.
TEST(GUIScreenShapes, TitleBarsDragTheirWholeTree)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    TabWindow dialog(manager, Rect(100, 100, 500, 245));
    drive.Press(300, 110);
    drive.Move(320, 130, true);
    drive.Release(320, 130);
    EXPECT_EQ(dialog.mHolder->GetRect(), Rect(120, 120, 520, 265));
    EXPECT_EQ(dialog.mFrame->GetRect(), Rect(120, 120, 520, 265));
    EXPECT_EQ(dialog.mTab->GetRect(), Rect(120, 120, 520, 265));
    EXPECT_EQ(dialog.mLabel->GetRect(), Rect(130, 113, 210, 137));
    // Laid out again by its screen, it comes back whole.
    dialog.mHolder->MoveTo(100, 100);
    EXPECT_EQ(dialog.mFrame->GetRect(), Rect(100, 100, 500, 245));

    GUIElement2* panel = new GUIElement2(&manager, "panel", Rect(600, 0, 800, 200), nullptr);
    GUIWindow* inner = new GUIWindow(&manager, "inner", Rect(600, 0, 800, 100), panel);
    inner->mTitleBar = Rect(0, 0, 200, 20);
    GUIElement2* sibling = new GUIElement2(&manager, "sibling", Rect(600, 100, 800, 200), panel);
    drive.Press(700, 10);
    drive.Move(710, 15, true);
    drive.Release(710, 15);
    EXPECT_EQ(panel->GetRect(), Rect(610, 5, 810, 205));
    EXPECT_EQ(inner->GetRect(), Rect(610, 5, 810, 105));
    EXPECT_EQ(sibling->GetRect(), Rect(610, 105, 810, 205));

    // With the flag off everywhere on its way up, nothing drags.
    inner->SetFlag(GUIElement2::FlagDraggable, false);
    drive.Press(700, 10);
    drive.Move(750, 50, true);
    drive.Release(750, 50);
    EXPECT_EQ(inner->GetRect(), Rect(610, 5, 810, 105));
    EXPECT_FALSE(inner->IsDragging());
    Drop(sibling);
    Drop(inner);
    Drop(panel);
}
