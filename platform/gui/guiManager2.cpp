/*
 * Keeps the interface's elements, routes pointer and character input to them and draws them
 * through a queue. Each registered element is held by one counted reference; the hover, capture,
 * focus, popup and last-click pointers are uncounted and are cleared on unregistering. Input finds
 * its target by searching from front to back, while rendering walks the same lists from back to
 * front, so list order is depth order. Handlers may destroy or reorder elements at any point, so
 * the code holds references, works on copied lists and checks again after calls. Render first
 * fills the queue and then draws it.
 */
#include "platform/gui/guiManager2.h"

#include <algorithm>
#include <cassert>

#include "platform/graphics/device3D.h"
#include "platform/gui/guiGraphics.h"
#include "platform/input/mouse.h"

namespace
{
// Holds one reference for as long as a delivery or a queued item needs the
// element, so that a callback destroying and releasing it leaves it in
// memory until the manager is done with it.
class Hold
{
public:
    // Null is accepted, so callers can hold an optional element without a check.
    explicit Hold(GUIElement2* element) : mElement(element)
    {
        if (mElement)
            mElement->AddRef();
    }
    ~Hold()
    {
        if (mElement)
            mElement->Release();
    }
    // A copy would release the same reference twice.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    GUIElement2* mElement;
};

// A destroyed element can still be in memory while someone holds a reference, so a non-null
// pointer alone is not enough. The pointer itself must still be valid here.
bool Alive(const GUIElement2* element)
{
    return element != nullptr && !element->IsDestroyed();
}
} // namespace

// ---------------------------------------------------------------------------
// GUIManager2Input

void GUIManager2Input::FromMouse(const Mouse* mouse)
{
    // Without a mouse all buttons read as up and the wheel as still, so stale states do not
    // linger.
    for (int b = 0; b < kButtonCount; ++b)
    {
        mDown[b] = mouse != nullptr && mouse->IsButtonDown(b);
        mPressed[b] = mouse != nullptr && mouse->WasButtonPressed(b);
        mReleased[b] = mouse != nullptr && mouse->WasButtonReleased(b);
    }
    mWheel = mouse != nullptr ? mouse->GetWheelDelta() : 0;
}

void GUIManager2Input::AddEnteredCharacter(unsigned character)
{
    // Characters past the queue's limit are dropped, and those already queued keep their order.
    if (character == 0 || character > 255 || mCharacters.size() >= kMaxQueuedCharacters)
        return;
    mCharacters.push_back(character);
}

// ---------------------------------------------------------------------------
// GUIManager2

GUIManager2::GUIManager2() = default;

GUIManager2::~GUIManager2()
{
    // Queued element items carry a reference each, which has to be given back before the queue
    // goes.
    for (GUIRenderItem& item : mItems)
    {
        if (item.mElement)
            item.mElement->Release();
    }
    mItems.clear();
    // Destroy what is left; owners that still hold elements keep valid
    // (destroyed) objects that no longer point at this manager.
    while (!mAll.empty())
    {
        GUIElement2* element = mAll.back();
        // Destroying the element may drop the list's reference, so this extra one keeps it in
        // memory for the line that clears its manager pointer. The loop ends only because a
        // destroyed element leaves mAll.
        element->AddRef();
        element->Destroy();
        element->mManager = nullptr;
        element->Release();
    }
}

// Only mAll counts a reference; mTopLevel is a second, uncounted view of the elements without a
// parent. The parent must therefore be set before registering.
void GUIManager2::Register(GUIElement2* element)
{
    element->AddRef();
    mAll.push_back(element);
    if (element->mParent == nullptr)
        mTopLevel.push_back(element);
}

void GUIManager2::Unregister(GUIElement2* element)
{
    auto top = std::find(mTopLevel.begin(), mTopLevel.end(), element);
    if (top != mTopLevel.end())
        mTopLevel.erase(top);
    if (mFocus == element)
    {
        // Cleared before the call, so the handler already sees a manager without this focus.
        mFocus = nullptr;
        element->OnFocusChanged(false);
    }
    if (mHover == element)
        mHover = nullptr;
    if (mCapture == element)
        mCapture = nullptr;
    if (mLastClicked == element)
        mLastClicked = nullptr;
    if (mPopup == element)
        mPopup = nullptr;
    // Comes last because the release may free the element. The reference is given back only if the
    // element was still listed, so a repeated call does not release twice.
    auto it = std::find(mAll.begin(), mAll.end(), element);
    if (it != mAll.end())
    {
        mAll.erase(it);
        element->Release();
    }
}

void GUIManager2::SetMousePosition(float x, float y)
{
    mMouseX = x;
    mMouseY = y;
}

// Returns the frontmost element of this subtree that takes the mouse at the point. Children are
// asked before their parent because they are drawn over it, and an invisible element hides its
// whole subtree.
GUIElement2* GUIManager2::HitTest(GUIElement2* element, float x, float y) const
{
    if (!element->IsVisible())
        return nullptr;
    const bool takesMouse = element->TakesMouse();
    // What lies inside a button is part of the button.
    if (takesMouse && element->GathersChildInput() && element->ContainsPoint(x, y))
        return element;
    // Children cut off by a clipping parent are not there to be clicked either.
    bool childrenReachable = !element->ClipsChildren() || element->GetRect().Contains(x, y);
    // The last child is drawn last and so lies on top, hence the reverse order.
    for (auto it = element->mChildren.rbegin(); childrenReachable && it != element->mChildren.rend(); ++it)
    {
        if (GUIElement2* hit = HitTest(*it, x, y))
            return hit;
    }
    if (takesMouse && element->ContainsPoint(x, y))
        return element;
    return nullptr;
}

GUIElement2* GUIManager2::ElementAt(float x, float y) const
{
    // The popup is drawn after all the trees, so it is asked first.
    if (Alive(mPopup) && mPopup->IsVisible() && mPopup->PopupContains(x, y))
        return mPopup;
    for (auto it = mTopLevel.rbegin(); it != mTopLevel.rend(); ++it)
    {
        if (GUIElement2* hit = HitTest(*it, x, y))
            return hit;
    }
    return nullptr;
}

GUIEvent GUIManager2::MakeEvent(GUIElement2* element, GUIEventType type) const
{
    GUIEvent event;
    event.mType = type;
    event.mScreenX = mMouseX;
    event.mScreenY = mMouseY;
    // Local coordinates count from the element's corner: a pointer at 130 over an element starting
    // at 100 gives 30.
    event.mX = mMouseX - element->GetRect().left;
    event.mY = mMouseY - element->GetRect().top;
    return event;
}

// Calls the handler that matches the type. Destroyed targets get nothing, and the hold keeps the
// element in memory even if its own handler destroys it. Callers that use the target afterwards
// need a hold of their own.
void GUIManager2::Deliver(GUIElement2* element, GUIEventType type, GUIEvent& event)
{
    if (!Alive(element))
        return;
    Hold hold(element);
    switch (type)
    {
    case GUIEventType::MouseMove:
        element->OnMouseMove(&event);
        break;
    case GUIEventType::MouseDown:
        element->OnMouseDown(&event);
        break;
    case GUIEventType::MouseUp:
        element->OnMouseUp(&event);
        break;
    case GUIEventType::DoubleClick:
        element->OnDoubleClick(&event);
        break;
    case GUIEventType::Click:
        element->OnClick(&event);
        break;
    case GUIEventType::MouseOver:
        element->OnMouseOver(&event);
        break;
    case GUIEventType::MouseOut:
        element->OnMouseOut(&event);
        break;
    case GUIEventType::Context:
        element->OnContext(&event);
        break;
    case GUIEventType::MouseWheel:
        element->OnMouseWheel(&event);
        break;
    case GUIEventType::Character:
        element->OnCharacter(&event);
        break;
    case GUIEventType::Count:
        break;
    }
}

// Switches the hover and tells both sides, the old element first. Both are held because either
// handler may destroy the other element.
void GUIManager2::SetHover(GUIElement2* element)
{
    if (element == mHover)
        return;
    GUIElement2* old = mHover;
    Hold holdOld(old);
    Hold holdNew(element);
    mHover = element;
    if (Alive(old))
    {
        old->mMouseOver = false;
        GUIEvent event = MakeEvent(old, GUIEventType::MouseOut);
        Deliver(old, GUIEventType::MouseOut, event);
    }
    // The handler of the old element may have moved the hover on or destroyed the new element;
    // then the new one is not told that the pointer came.
    if (Alive(element) && mHover == element)
    {
        element->mMouseOver = true;
        GUIEvent event = MakeEvent(element, GUIEventType::MouseOver);
        Deliver(element, GUIEventType::MouseOver, event);
    }
}

// Works through one round of input in a fixed order: hover, move, left press, release, context
// click, wheel, characters. A press and a release in the same round therefore still make a full
// click.
void GUIManager2::UpdateInput()
{
    GUIManager2Input& in = mInput;
    bool moved = mMouseX != mLastMouseX || mMouseY != mLastMouseY;
    mLastMouseX = mMouseX;
    mLastMouseY = mMouseY;
    bool delivered = false;

    // Done first because the press, context and wheel steps below take their target from mHover.
    SetHover(ElementAt(mMouseX, mMouseY));

    // Moves go to the element holding the pointer, else to the one under it.
    if (moved)
    {
        GUIElement2* target = mCapture ? mCapture : mHover;
        if (Alive(target))
        {
            GUIEvent event = MakeEvent(target, GUIEventType::MouseMove);
            Deliver(target, GUIEventType::MouseMove, event);
        }
    }

    // Left button: press, double click, release and click.
    if (in.mPressed[0] && Alive(mHover))
    {
        // The handlers may change mHover, so the press keeps its own target.
        GUIElement2* target = mHover;
        Hold hold(target);
        delivered = true;
        // From here on moves go to this element, even outside its rectangle, until the button is
        // let go.
        mCapture = target;
        // A top-level element that rises on click comes to the front.
        GUIElement2* top = target;
        while (top->GetParent() != nullptr)
            top = top->GetParent();
        if (top->mFlags[GUIElement2::FlagRaiseOnClick])
            BringToFront(top);
        GUIEvent down = MakeEvent(target, GUIEventType::MouseDown);
        down.mButton = 0;
        Deliver(target, GUIEventType::MouseDown, down);
        if (Alive(target))
        {
            // A second press counts as a double click only on the same element, within the time,
            // and if the element agrees that both points belong together. A list box refuses
            // presses on different rows.
            if (mLastClicked == target && mTime - mLastClickTime <= mDoubleClickTime &&
                target->PairsPresses(mLastClickX, mLastClickY, mMouseX, mMouseY))
            {
                // Forgetting the pair makes a third quick press start a new one instead of a
                // second double click.
                mLastClicked = nullptr;
                GUIEvent dbl = MakeEvent(target, GUIEventType::DoubleClick);
                Deliver(target, GUIEventType::DoubleClick, dbl);
            }
            else
            {
                mLastClicked = target;
                mLastClickTime = mTime;
                mLastClickX = mMouseX;
                mLastClickY = mMouseY;
            }
        }
    }
    // The second condition ends a capture whose release was not reported: the button is up, yet an
    // element still holds the pointer. No click follows in that case.
    if (in.mReleased[0] || (mCapture != nullptr && !in.mDown[0] && !in.mPressed[0]))
    {
        GUIElement2* pressed = mCapture;
        Hold holdPressed(pressed);
        // Cleared before any handler runs, so a handler finds the pointer free.
        mCapture = nullptr;
        // The hover may have changed during the press (a window dragged away).
        GUIElement2* under = ElementAt(mMouseX, mMouseY);
        Hold holdUnder(under);
        // A release counts only over the element the press began on: dragging
        // the view and letting go over a button does not press it.
        if (in.mReleased[0] && Alive(under) && under == pressed)
        {
            delivered = true;
            GUIEvent up = MakeEvent(under, GUIEventType::MouseUp);
            Deliver(under, GUIEventType::MouseUp, up);
            // The release handler may have destroyed the element, and then no click follows.
            if (Alive(under))
            {
                GUIEvent click = MakeEvent(under, GUIEventType::Click);
                Deliver(under, GUIEventType::Click, click);
            }
        }
        // The element that held the pointer is told even when the release fell elsewhere, so it
        // can finish a drag.
        if (Alive(pressed))
            pressed->OnCaptureEnd();
    }

    // Right button: the context click.
    if (in.mPressed[1] && Alive(mHover))
    {
        delivered = true;
        GUIElement2* target = mHover;
        GUIEvent event = MakeEvent(target, GUIEventType::Context);
        event.mButton = 1;
        Deliver(target, GUIEventType::Context, event);
    }

    // The wheel climbs from the element under the pointer until one uses it.
    if (in.mWheel != 0 && Alive(mHover))
    {
        delivered = true;
        GUIElement2* target = mHover;
        GUIEvent event = MakeEvent(target, GUIEventType::MouseWheel);
        // One event object climbs through all the parents, so a handler stops the climb by setting
        // mHandled.
        event.mWheel = in.mWheel;
        while (Alive(target) && !event.mHandled)
        {
            Hold hold(target);
            // The local position is worked out anew for each element on the way up.
            event.mX = mMouseX - target->GetRect().left;
            event.mY = mMouseY - target->GetRect().top;
            Deliver(target, GUIEventType::MouseWheel, event);
            // Read while the hold is still in force; if the handler destroyed the element, the
            // climb ends.
            target = Alive(target) ? target->GetParent() : nullptr;
        }
    }

    // Typed characters go to the focused element.
    std::vector<unsigned> characters;
    // Empties the queue up front: characters added by a handler wait for the next round, and those
    // left after a break are discarded.
    characters.swap(in.mCharacters);
    for (unsigned c : characters)
    {
        // Checked for each character, since handling one may move the focus. The rest then go to
        // the newly focused element.
        if (!Alive(mFocus) || !mFocus->IsVisible())
            break;
        GUIElement2* target = mFocus;
        GUIEvent event = MakeEvent(target, GUIEventType::Character);
        event.mCharacter = c;
        Deliver(target, GUIEventType::Character, event);
    }

    // Tells whether the interface used or covers the pointer in this round. A handled press counts
    // even if its element is gone by now.
    mInteraction = delivered || mHover != nullptr || mCapture != nullptr;
}

// Updates all elements, or only root and what lies below it. The clock behind the double-click
// time moves only forward, while elements receive dt as it is.
void GUIManager2::Update(float dt, GUIElement2* root)
{
    if (dt > 0.0f)
        mTime += dt;
    // Updates may create, destroy or reorder elements: work on a counted copy.
    std::vector<GUIElement2*> elements;
    if (root == nullptr)
        elements = mAll;
    else
    {
        std::vector<GUIElement2*> stack{root};
        while (!stack.empty())
        {
            GUIElement2* e = stack.back();
            stack.pop_back();
            elements.push_back(e);
            // Pushed in reverse so that the first child is popped first: parents come before their
            // children, and siblings keep their order.
            for (auto it = e->mChildren.rbegin(); it != e->mChildren.rend(); ++it)
                stack.push_back(*it);
        }
    }
    // All references are taken before the first update runs, since that update could free an
    // element later in the list.
    for (GUIElement2* e : elements)
        e->AddRef();
    for (GUIElement2* e : elements)
    {
        if (Alive(e))
            e->Update(dt);
    }
    for (GUIElement2* e : elements)
        e->Release();
}

// Lets an element queue its items, then its children, so that children lie on top. The clip passed
// in is the area left by the clipping parents, and null means no limit.
void GUIManager2::RenderTree(GUIElement2* element, const Rect* clip)
{
    if (!element->IsVisible())
        return;
    Hold hold(element);
    // AddRenderItem reads this pair, so it must be set before the element's Render. The children
    // overwrite it in turn.
    mHasCurrentClip = clip != nullptr;
    if (clip)
        mCurrentClip = *clip;
    element->Render();
    if (!Alive(element))
        return;
    Rect childClip;
    const Rect* passed = clip;
    if (element->ClipsChildren())
    {
        // Clips only get smaller on the way down: inside a parent cut to 0..100, a child spanning
        // 50..150 leaves 50..100 for its own children.
        childClip = clip ? IntersectRects(*clip, element->GetRect()) : element->GetRect();
        passed = &childClip;
    }
    // A copy, because rendering a child may change the list being walked.
    std::vector<GUIElement2*> children = element->mChildren;
    for (GUIElement2* child : children)
    {
        child->AddRef();
        RenderTree(child, passed);
        child->Release();
    }
    mHasCurrentClip = false;
}

// Rebuilds the queue and draws it. The last frame's items are let go here and not after drawing,
// so queued elements stay in memory between frames.
void GUIManager2::Render(Device3D* device)
{
    mDevice = device;
    for (GUIRenderItem& item : mItems)
    {
        if (item.mElement)
            item.mElement->Release();
    }
    mItems.clear();
    mRendering = true;
    std::vector<GUIElement2*> top = mTopLevel;
    // All are counted before any is rendered, so one element's Render cannot free another in this
    // copy.
    for (GUIElement2* e : top)
        e->AddRef();
    for (GUIElement2* e : top)
    {
        if (Alive(e))
            RenderTree(e, nullptr);
    }
    for (GUIElement2* e : top)
        e->Release();
    // The popup belongs to no clipping parent here, so it starts without a clip and is queued over
    // everything else.
    mHasCurrentClip = false;
    if (Alive(mPopup) && mPopup->IsVisible())
    {
        Hold hold(mPopup);
        mPopup->RenderPopup();
    }
    mRendering = false;
    mHasCurrentClip = false;
    DrawItems(device);
}

namespace
{
// Combines an item's own clip with the one of the element being drawn.
void ApplyClip(GUIRenderItem& item, const Rect* clip, bool hasCurrent, const Rect& current)
{
    // With both clips the item is limited to their common area; with neither, the item stays
    // unclipped.
    if (clip && hasCurrent)
    {
        item.mHasClip = true;
        item.mClip = IntersectRects(*clip, current);
    }
    else if (clip)
    {
        item.mHasClip = true;
        item.mClip = *clip;
    }
    else if (hasCurrent)
    {
        item.mHasClip = true;
        item.mClip = current;
    }
}
} // namespace

// The texture is stored as a plain pointer without a use of its own, so it must outlive the
// drawing of the queue.
void GUIManager2::AddRenderItem(const Rect& rect, Texture* texture, int blendMode, const Rect& textureRect,
                                uint32_t colour, const Rect* clip, int filterMode)
{
    GUIRenderItem item;
    item.mKind = GUIRenderItem::Kind::Rectangle;
    item.mRect = rect;
    item.mTexture = texture;
    item.mBlendMode = blendMode;
    item.mTextureRect = textureRect;
    item.mColour = colour;
    item.mFilterMode = filterMode;
    ApplyClip(item, clip, mHasCurrentClip, mCurrentClip);
    mItems.push_back(std::move(item));
}

void GUIManager2::AddRenderItem(FontDescription2* font, const char* text, float x, float y, uint32_t colour,
                                const Rect* clip)
{
    if (text == nullptr || *text == 0)
        return;
    GUIRenderItem item;
    item.mKind = GUIRenderItem::Kind::Text;
    item.mFont = font;
    item.mText = text;
    // Text has only a starting point, so the rectangle has no size.
    item.mRect = Rect(x, y, x, y);
    item.mColour = colour;
    ApplyClip(item, clip, mHasCurrentClip, mCurrentClip);
    mItems.push_back(std::move(item));
}

void GUIManager2::AddRenderItem(GUIElement2* element, const Rect* clip)
{
    if (!Alive(element))
        return;
    GUIRenderItem item;
    item.mKind = GUIRenderItem::Kind::Element;
    item.mElement = element;
    item.mRect = element->GetRect();
    // This reference belongs to the queued item and is given back when the queue is next emptied.
    element->AddRef();
    ApplyClip(item, clip, mHasCurrentClip, mCurrentClip);
    mItems.push_back(std::move(item));
}

// The front is the end of the sibling list, which is drawn last and hit first. The element moves
// only among its siblings, and an element already in front is left alone.
void GUIManager2::BringToFront(GUIElement2* element)
{
    if (!Alive(element))
        return;
    std::vector<GUIElement2*>& siblings = element->mParent ? element->mParent->mChildren : mTopLevel;
    auto it = std::find(siblings.begin(), siblings.end(), element);
    if (it == siblings.end() || it + 1 == siblings.end())
        return;
    siblings.erase(it);
    siblings.push_back(element);
}

// The counterpart of BringToFront: the start of the list is drawn first and hit last.
void GUIManager2::BringToBack(GUIElement2* element)
{
    if (!Alive(element))
        return;
    std::vector<GUIElement2*>& siblings = element->mParent ? element->mParent->mChildren : mTopLevel;
    auto it = std::find(siblings.begin(), siblings.end(), element);
    if (it == siblings.end() || it == siblings.begin())
        return;
    siblings.erase(it);
    siblings.insert(siblings.begin(), element);
}

// Null takes the focus away from everyone. Elements that are destroyed or belong to another
// manager are refused, and the present focus stays.
void GUIManager2::Focus(GUIElement2* element)
{
    if (element != nullptr && (element->IsDestroyed() || element->mManager != this))
        return;
    if (element == mFocus)
        return;
    GUIElement2* old = mFocus;
    Hold holdOld(old);
    Hold holdNew(element);
    mFocus = element;
    if (Alive(old))
        old->OnFocusChanged(false);
    // The old element's handler may have set another focus or destroyed this one, so the gain is
    // reported only if it still holds.
    if (Alive(element) && mFocus == element)
        element->OnFocusChanged(true);
}

void GUIManager2::DrawItems(Device3D* device)
{
    // Without a device (servers, "noDevice") the queue is built but not drawn.
    if (device == nullptr)
        return;
    // The interface leaves the device's states as it found them.
    DeviceState saved = device->GetState();
    GUIRenderContext context;
    context.mDevice = device;
    // Indices and a fresh size on each pass allow items queued during drawing to be drawn in the
    // same round; an iterator would break when the vector grows.
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        // Copied: an element's Render may queue further items.
        GUIRenderItem item = mItems[i];
        switch (item.mKind)
        {
        case GUIRenderItem::Kind::Rectangle:
            GUIDrawRectangle(device, item);
            break;
        case GUIRenderItem::Kind::Text:
            GUIDrawText(device, item);
            break;
        case GUIRenderItem::Kind::Element:
            // An element destroyed after it was queued is still in memory through the item's
            // reference, but is not drawn.
            if (Alive(item.mElement))
            {
                context.mX = item.mRect.left;
                context.mY = item.mRect.top;
                // Points into the local copy, so the clip is valid only during this one Render
                // call.
                context.mClip = item.mHasClip ? &item.mClip : nullptr;
                // Emptied for each element, so one element's glyphs do not show up in the next.
                context.mTriangles = GUIGlyphList(device);
                item.mElement->Render(&context);
            }
            break;
        }
    }
    device->GetMutableState() = saved;
}
