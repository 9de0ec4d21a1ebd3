/*
 * Drives a GUIManager2 with simulated pointer input and checks which element hears which event,
 * and what is left when elements or the manager go away. Most tests build a few overlapping
 * elements, let a GUIDriver send clicks, moves and wheel turns to the manager, and read the result
 * from an EventLog, whose callbacks write down what each watched element received. The tests own
 * the elements they create, so each one must be destroyed and released by its test, usually
 * through Drop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guiTestSupport.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"

namespace
{
// Records every event an element gets, as "name:event".
struct EventLog
{
    // Kept in order of arrival, so a test can compare whole sequences as well as look for one
    // event.
    std::vector<std::string> mEvents;

    // Sets a callback for every event type. The callbacks hold the address of this log, so it must
    // outlive the delivery of events to the element.
    void Watch(GUIElement2* element)
    {
        // Indexed by the value of GUIEventType: the names must follow the order of that enum, and
        // a new event type needs a name here, or the loop below reads past the end.
        static const char* const kNames[] = {"move", "down", "up",      "double", "click",
                                             "over", "out",  "context", "wheel",  "char"};
        for (int i = 0; i < int(GUIEventType::Count); ++i)
        {
            std::string label = std::string(element->GetName()) + ":" + kNames[i];
            element->SetCallback(GUIEventType(i), [this, label](GUIElement2*, GUIEvent*) { mEvents.push_back(label); });
        }
    }
    bool Has(const std::string& event) const
    {
        for (const std::string& e : mEvents)
        {
            if (e == event)
                return true;
        }
        return false;
    }
    // Leaves out each entry that contains the text anywhere, in the element's name too:
    // Without("move") would also drop "remove:down".
    std::vector<std::string> Without(const char* kind) const
    {
        std::vector<std::string> out;
        for (const std::string& e : mEvents)
        {
            if (e.find(kind) == std::string::npos)
                out.push_back(e);
        }
        return out;
    }
};

// Ends an element the way its owner does. The pointer is taken by reference and cleared, so a
// second Drop of the same variable does nothing. Where a loop passes its own copy, only that copy
// is cleared.
void Drop(GUIElement2*& element)
{
    if (element)
    {
        element->Destroy();
        // Comes after Destroy because it may give back the last reference, after which the element
        // must not be touched.
        element->Release();
        element = nullptr;
    }
}
} // namespace

TEST(GUIRouting, ClickReachesTopmostVisibleElementOnly)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    EventLog log;
    GUIElement2* back = new GUIButton(&manager, "back", Rect(0, 0, 100, 100), nullptr);
    GUIElement2* front = new GUIButton(&manager, "front", Rect(50, 50, 150, 150), nullptr);
    GUIElement2* hidden = new GUIButton(&manager, "hidden", Rect(0, 0, 200, 200), nullptr);
    // A text over the buttons lets the pointer through.
    GUIElement2* label = new GUIText(&manager, "label", Rect(0, 0, 200, 200), nullptr);
    hidden->Hide();
    for (GUIElement2* e : {back, front, hidden, label})
        log.Watch(e);

    // All four rectangles cover this point. The hidden button and the text are passed over, and of
    // the two buttons left the one created later lies on top.
    drive.Click(60, 60);
    // The exact list also proves that the back button heard nothing except perhaps moves, which
    // are filtered out.
    EXPECT_EQ(log.Without("move"), (std::vector<std::string>{"front:over", "front:down", "front:up", "front:click"}));
    log.mEvents.clear();

    // Left of and above the front button, which starts at 50, so the pointer leaves it and the
    // back button is hit.
    drive.Click(20, 20);
    EXPECT_TRUE(log.Has("back:click"));
    EXPECT_TRUE(log.Has("front:out"));
    EXPECT_FALSE(log.Has("hidden:down"));
    EXPECT_FALSE(log.Has("label:down"));
    log.mEvents.clear();

    // Raised to the front, the back button takes the overlap.
    manager.BringToFront(back);
    drive.Click(60, 60);
    EXPECT_TRUE(log.Has("back:click"));
    EXPECT_FALSE(log.Has("front:click"));
    manager.BringToBack(back);
    EXPECT_EQ(manager.ElementAt(60, 60), front);

    // Shown again, the hidden one is on top of everything.
    hidden->Show();
    // The text still covers this point, but ElementAt looks through it just as the click did.
    EXPECT_EQ(manager.ElementAt(60, 60), hidden);

    for (GUIElement2* e : {back, front, hidden, label})
        Drop(e);
}

TEST(GUIRouting, ChildrenHideAndMoveWithTheirParent)
{
    GUIManager2 manager;
    GUIWindow* window = new GUIWindow(&manager, "window", Rect(0, 0, 200, 100), nullptr);
    GUIButton* button = new GUIButton(&manager, "button", Rect(0, 0, 50, 20), window);
    // A child's rectangle uses the same coordinates as its parent's, and the parent passes its own
    // movement on as an offset. This gives (10, 30, 60, 50), and the window's move by 100 then
    // makes it (110, 130, 160, 150).
    button->MoveBy(10, 30);
    window->MoveBy(100, 100);
    EXPECT_EQ(button->GetRect(), Rect(110, 130, 160, 150));
    window->MoveTo(0, 0);
    EXPECT_EQ(button->GetRect(), Rect(10, 30, 60, 50));
    // The corner goes from 0, 0 to 5, 5 at the same size, so the child shifts by 5 both ways.
    window->SetRect(Rect(5, 5, 205, 105));
    EXPECT_EQ(button->GetRect(), Rect(15, 35, 65, 55));

    EXPECT_EQ(manager.ElementAt(20, 40), button);
    window->Hide();
    EXPECT_FALSE(button->IsVisible());
    // IsHidden tells only the element's own state, while IsVisible also depends on the parent.
    // That is why showing the window brings the button back without a call on the button.
    EXPECT_FALSE(button->IsHidden());
    EXPECT_EQ(manager.ElementAt(20, 40), nullptr);
    window->Show();
    EXPECT_EQ(manager.ElementAt(20, 40), button);
    // Outside the button but inside the window: the window.
    EXPECT_EQ(manager.ElementAt(150, 90), window);
    // A child sticking out of its window is cut off there, unless the window does not clip.
    button->MoveBy(0, 80);
    // The button now covers (15, 115, 65, 135) and the window ends at 105, so the point is inside
    // the button but below the window.
    EXPECT_EQ(manager.ElementAt(20, 120), nullptr);
    window->SetClipsChildren(false);
    EXPECT_EQ(manager.ElementAt(20, 120), button);

    // Drop needs a reference to a GUIElement2 pointer, which the derived pointers cannot bind to,
    // hence these copies. The originals are not cleared and must not be used afterwards.
    GUIElement2* w = window;
    GUIElement2* b = button;
    Drop(b);
    Drop(w);
}

TEST(GUIRouting, InteractionIsReportedForTheFrameTheInterfaceTookThePointer)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    GUIElement2* button = new GUIButton(&manager, "button", Rect(10, 10, 60, 40), nullptr);

    drive.Click(200, 200);
    EXPECT_FALSE(manager.InteractionOccured());
    drive.Press(20, 20);
    EXPECT_TRUE(manager.InteractionOccured());
    EXPECT_TRUE(manager.IsPointerCaptured());
    // Held and dragged off the button: the interface still has the pointer.
    drive.Move(300, 300, true);
    EXPECT_TRUE(manager.InteractionOccured());
    drive.Release(300, 300);
    EXPECT_FALSE(manager.IsPointerCaptured());
    // The release itself is not checked; this move over empty space is the first step that must
    // count as no interaction.
    drive.Move(300, 300);
    EXPECT_FALSE(manager.InteractionOccured());
    Drop(button);
}

TEST(GUIRouting, ElementsWithoutAreaTakeNoInput)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    EventLog log;
    GUIElement2* below = new GUIButton(&manager, "below", Rect(0, 0, 100, 100), nullptr);
    // A single point, a flat row, a thin column and a rectangle with its corners swapped. They are
    // created after the button below, so they would take its clicks if they counted.
    const Rect empties[] = {Rect(-1, -1, -1, -1), Rect(0, 50, 100, 50), Rect(50, 0, 50, 100), Rect(100, 100, 0, 0)};
    std::vector<GUIElement2*> parked;
    for (const Rect& r : empties)
        parked.push_back(new GUIButton(&manager, "parked", r, nullptr));
    log.Watch(below);
    for (GUIElement2* e : parked)
        log.Watch(e);

    // The points lie on the edges of the empty rectangles: 50, 50 is on both the row and the
    // column, 0, 50 begins the row, and -1, -1 is the single point.
    drive.Click(50, 50);
    drive.Click(0, 50);
    drive.Click(-1, -1);
    EXPECT_FALSE(log.Has("parked:down"));
    EXPECT_TRUE(log.Has("below:click"));
    Drop(below);
    for (GUIElement2*& e : parked)
        Drop(e);
}

TEST(GUIRouting, ReleaseOutsideThePressedElementIsNoClick)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    EventLog log;
    GUIElement2* a = new GUIButton(&manager, "a", Rect(0, 0, 50, 50), nullptr);
    GUIElement2* b = new GUIButton(&manager, "b", Rect(100, 0, 150, 50), nullptr);
    log.Watch(a);
    log.Watch(b);
    drive.Press(10, 10);
    drive.Move(110, 10, true);
    drive.Release(110, 10);
    EXPECT_TRUE(log.Has("a:down"));
    // The pressed element held the pointer, yet it hears no mouse-up when the release falls
    // outside its area.
    EXPECT_FALSE(log.Has("a:up"));
    EXPECT_FALSE(log.Has("b:up"));
    EXPECT_FALSE(log.Has("a:click"));
    EXPECT_FALSE(log.Has("b:click"));
    // Moves while held go to the element holding the pointer.
    EXPECT_TRUE(log.Has("a:move"));
    EXPECT_FALSE(log.Has("b:move"));
    Drop(a);
    Drop(b);
}

TEST(GUIRouting, DoubleClickContextAndWheel)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    manager.SetDoubleClickTime(0.3f);
    EventLog log;
    GUIElement2* window = new GUIWindow(&manager, "window", Rect(0, 0, 200, 200), nullptr);
    GUIElement2* button = new GUIButton(&manager, "button", Rect(10, 10, 50, 50), window);
    log.Watch(button);
    // The window hears the wheel its child did not use.
    int wheel = 0;
    window->SetCallback(GUIEventType::MouseWheel, [&](GUIElement2*, GUIEvent* e) { wheel += e->mWheel; });

    drive.Click(20, 20);
    drive.Click(20, 20);
    EXPECT_TRUE(log.Has("button:double"));
    log.mEvents.clear();
    // Too slow for a double click.
    drive.mFrameTime = 0.4f;
    // With frames of 0.4 against the limit of 0.3 set above, one frame between the clicks is
    // already too long.
    drive.Click(20, 20);
    drive.Click(20, 20);
    EXPECT_FALSE(log.Has("button:double"));

    log.mEvents.clear();
    drive.RightClick(20, 20);
    EXPECT_TRUE(log.Has("button:context"));
    EXPECT_FALSE(log.Has("button:down"));

    // The button's own wheel callback runs and marks the event used.
    log.mEvents.clear();
    drive.Wheel(20, 20, 120);
    EXPECT_TRUE(log.Has("button:wheel"));
    EXPECT_EQ(wheel, 0);
    // Without the log's callback the button leaves the wheel unused, so the event climbs to the
    // window with its signed amount intact.
    button->SetCallback(GUIEventType::MouseWheel, nullptr);
    drive.Wheel(20, 20, -240);
    EXPECT_EQ(wheel, -240);
    Drop(button);
    Drop(window);
}

TEST(GUIRouting, ButtonDestroyingItsWindowFromItsClickLeavesNothingBehind)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    GUIElement2* window = new GUIWindow(&manager, "window", Rect(0, 0, 200, 100), nullptr);
    GUIElement2* button = new GUIButton(&manager, "close", Rect(10, 10, 60, 40), window);
    bool clicked = false;
    // The owner ends both the way the screens do: Destroy, Release, forget.
    button->SetCallback(GUIEventType::Click,
                        [&](GUIElement2*, GUIEvent*)
                        {
                            clicked = true;
                            // Gives up the owner's reference to the very button whose click is
                            // being delivered, then does the same to its parent. Both variables
                            // are captured by reference, so the test sees them become null.
                            Drop(button);
                            Drop(window);
                        });
    // The button's later handlers (mouse-up of a widget override) must not run on freed memory.
    drive.Click(20, 20);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(manager.GetTopLevel().empty());
    EXPECT_EQ(manager.GetHovered(), nullptr);
    EXPECT_EQ(manager.ElementAt(20, 20), nullptr);
    // Another click and a render pass would run into any pointer the manager had kept. A null
    // device is enough, as no element is left to draw.
    drive.Click(20, 20);
    manager.Render(nullptr);
    EXPECT_TRUE(manager.GetRenderItems().empty());
}

TEST(GUIRouting, DestroyFromMouseDownStopsTheRestOfTheDelivery)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    GUIElement2* button = new GUIButton(&manager, "b", Rect(0, 0, 50, 50), nullptr);
    int ups = 0;
    button->SetCallback(GUIEventType::MouseUp, [&](GUIElement2*, GUIEvent*) { ++ups; });
    // The element is destroyed inside its own callback but still referenced by its owner.
    button->SetCallback(GUIEventType::MouseDown, [](GUIElement2* self, GUIEvent*) { self->Destroy(); });
    drive.Click(10, 10);
    EXPECT_TRUE(button->IsDestroyed());
    EXPECT_EQ(ups, 0);
    // The one reference left is the owner's from creation. Destroy does not give it back, so the
    // test still has to call Release.
    EXPECT_EQ(button->GetNumReferences(), 1u);
    button->Release();
}

TEST(GUIRouting, ManagerOutlivedByItsElementsOwners)
{
    GUIElement2* kept;
    GUIElement2* child;
    {
        // Leaving this scope destroys the manager first. It marks its elements destroyed and cuts
        // their links to it and to each other, but their memory stays until the owners release
        // them.
        GUIManager2 manager;
        kept = new GUIButton(&manager, "kept", Rect(0, 0, 10, 10), nullptr);
        child = new GUIButton(&manager, "child", Rect(0, 0, 5, 5), kept);
    }
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_EQ(child->GetParent(), nullptr);
    // Release returns the references that remain. Zero means this was the last one, so the child
    // is not used again.
    EXPECT_EQ(child->Release(), 0u);
    EXPECT_TRUE(kept->IsDestroyed());
    EXPECT_EQ(kept->GetManager(), nullptr);
    // The owner's calls after the manager is gone are harmless.
    kept->Destroy();
    kept->Focus();
    EXPECT_EQ(kept->Release(), 0u);
}

TEST(GUIRouting, WindowDragsByItsTitleBarAndRisesWhenClicked)
{
    GUIManager2 manager;
    GUIDriver drive{manager};
    GUIWindow* a = new GUIWindow(&manager, "a", Rect(0, 0, 200, 100), nullptr);
    GUIWindow* b = new GUIWindow(&manager, "b", Rect(100, 50, 300, 150), nullptr);
    GUIText* title = new GUIText(&manager, "title", Rect(0, 0, 200, 100), a);
    a->mTitleBar = Rect(0, 0, 200, 25);

    // A press in the body raises the window but does not drag it.
    drive.Press(50, 60);
    // The press at 50, 60 lies below the title bar, which ends at 25, and left of the other
    // window, so only the raising can happen.
    drive.Move(70, 80, true);
    drive.Release(70, 80);
    EXPECT_EQ(a->GetRect(), Rect(0, 0, 200, 100));
    EXPECT_EQ(manager.GetTopLevel().back(), a);

    // Inside the title bar. The text covering the window lets the press through, and the pointer
    // then travels from 50, 10 to 90, 40, so the window must end up moved by 40, 30. The move
    // after the release must add nothing.
    drive.Press(50, 10);
    drive.Move(80, 30, true);
    drive.Move(90, 40, true);
    drive.Release(90, 40);
    drive.Move(200, 200);
    EXPECT_EQ(a->GetRect(), Rect(40, 30, 240, 130));
    EXPECT_EQ(title->GetRect(), Rect(40, 30, 240, 130));
    EXPECT_FALSE(a->IsDragging());

    GUIElement2* e[] = {title, a, b};
    for (GUIElement2*& x : e)
        Drop(x);
}

TEST(GUIRouting, RenderVisitsVisibleElementsParentFirstAndDrawsElementItems)
{
    Window* window = CreateProgramWindow("gui", 0, 0, 64, 48, true);
    Device3D* device = new Device3D(window, true);
    GUIManager2 manager;
    std::vector<std::string> order;
    // Notes both stages of rendering: Render() runs while the manager walks the elements, and
    // Render(context) when an item that names the element is drawn. Only elements whose name
    // starts with "c" queue such an item, here just the child.
    struct Probe : GUIElement2
    {
        std::vector<std::string>* mOrder;
        Probe(GUIManager2* m, const char* n, Rect r, GUIElement2* p, std::vector<std::string>* o)
            : GUIElement2(m, n, r, p), mOrder(o)
        {
        }
        void Render() override
        {
            mOrder->push_back(GetName());
            if (GetName()[0] == 'c')
                mManager->AddRenderItem(this, nullptr);
        }
        void Render(GUIRenderContext* context) override
        {
            mOrder->push_back(std::string("item:") + GetName() + "@" + std::to_string(int(context->mX)));
        }
    };
    GUIElement2* p = new Probe(&manager, "parent", Rect(0, 0, 100, 100), nullptr, &order);
    p->SetClipsChildren(true);
    GUIElement2* c = new Probe(&manager, "child", Rect(30, 0, 150, 10), p, &order);
    GUIElement2* h = new Probe(&manager, "hidden", Rect(0, 0, 1, 1), p, &order);
    GUIElement2* top = new Probe(&manager, "top", Rect(0, 0, 1, 1), nullptr, &order);
    h->Hide();
    manager.Render(device);
    // The item comes last, after every visible element has been visited, and the hidden one is
    // missing. The 30 is the child's left edge, handed over in the context.
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "child", "top", "item:child@30"}));
    // The child's item is clipped to its parent.
    ASSERT_EQ(manager.GetRenderItems().size(), 1u);
    EXPECT_TRUE(manager.GetRenderItems()[0].mHasClip);
    // The child reaches to 150, but the clip stops at the parent's right edge, 100.
    EXPECT_EQ(manager.GetRenderItems()[0].mClip, Rect(0, 0, 100, 100));
    for (GUIElement2* e : {c, h, p, top})
        Drop(e);
    // The device was made on the window, so it goes first.
    delete device;
    DestroyProgramWindow(window);
}

TEST(GUIRouting, UserDataAndNames)
{
    GUIManager2 manager;
    GUIElement2* e = new GUIElement2(&manager, "option7", Rect(), nullptr);
    int value = 3;
    EXPECT_EQ(e->GetUserData("skillId"), nullptr);
    e->SetUserData("skillId", &value);
    e->SetUserData("text", e);
    // Setting a name again replaces its value. The address past value serves only as a second
    // distinct pointer and is never read through.
    e->SetUserData("skillId", &value + 1);
    EXPECT_EQ(e->GetUserData("skillId"), &value + 1);
    EXPECT_EQ(e->GetUserData("text"), e);
    e->SetName("option8");
    EXPECT_STREQ(e->GetName(), "option8");
    Drop(e);
}
