/*
 * The element base keeps the parent and child links, the screen rectangles and the callback table.
 * Construction links an element to its parent and registers it with the manager; Destroy undoes
 * both for the whole subtree, while the memory lasts until the references are released. Default
 * event handlers all end in CallCallback, so a derived class that overrides one has to call the
 * base version to keep the callback working. Parent and child pointers hold no references, which
 * is why both Destroy and the destructor cut them.
 */
#include "platform/gui/guiElement2.h"

#include <algorithm>
#include <cassert>

#include "platform/gui/guiManager2.h"

Rect IntersectRects(const Rect& a, const Rect& b)
{
    Rect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

GUIElement2::GUIElement2(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : mManager(manager), mName(name ? name : ""), mRect(rect), mParent(nullptr)
{
    assert(manager != nullptr && "a GUI element needs its manager");
    // A parent that is already gone cannot take children: the element becomes top-level.
    if (parent != nullptr && !parent->IsDestroyed() && parent->mManager == manager)
    {
        mParent = parent;
        parent->mChildren.push_back(this);
    }
    // The derived constructor has not run yet, so a virtual call made on the element during
    // registration would reach this class's version.
    mManager->Register(this);
}

GUIElement2::~GUIElement2()
{
    // The last reference went without Destroy (possible only once the
    // manager has let go of it): make sure nothing points here any more.
    for (GUIElement2* child : mChildren)
        child->mParent = nullptr;
    mChildren.clear();
    if (mParent != nullptr)
        mParent->DetachChild(this);
}

void GUIElement2::Destroy()
{
    if (mDestroyed)
        return;
    // Set before anything else, so that a Destroy reached again from the steps below returns at
    // once.
    mDestroyed = true;
    // The children go with their parent; their owners still release them.
    std::vector<GUIElement2*> children = mChildren;
    // Each child's Destroy detaches it from mChildren, which would upset a loop over that list;
    // hence the loop over a copy.
    for (GUIElement2* child : children)
        child->Destroy();
    mChildren.clear();
    if (mParent != nullptr)
    {
        mParent->DetachChild(this);
        // With the link cleared, the destructor will not try to detach from a parent that may be
        // gone by then.
        mParent = nullptr;
    }
    // Last: this may drop the manager's reference.
    if (mManager != nullptr)
        mManager->Unregister(this);
}

void GUIElement2::DetachChild(GUIElement2* child)
{
    // A child that is not in the list is ignored. The child's own mParent is left to the caller.
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end())
        mChildren.erase(it);
}

void GUIElement2::Update(float) {}
void GUIElement2::Render(GUIRenderContext*) {}
void GUIElement2::Render() {}

bool GUIElement2::ContainsPoint(float x, float y)
{
    return mRect.Contains(x, y);
}

bool GUIElement2::TakesMouse() const
{
    return mFlags[FlagReceivesMouse];
}

void GUIElement2::OnMouseMove(GUIEvent* event)
{
    CallCallback(GUIEventType::MouseMove, event);
}

void GUIElement2::OnMouseDown(GUIEvent* event)
{
    CallCallback(GUIEventType::MouseDown, event);
}

void GUIElement2::OnMouseUp(GUIEvent* event)
{
    CallCallback(GUIEventType::MouseUp, event);
}

void GUIElement2::OnDoubleClick(GUIEvent* event)
{
    CallCallback(GUIEventType::DoubleClick, event);
}

void GUIElement2::OnClick(GUIEvent* event)
{
    CallCallback(GUIEventType::Click, event);
}

void GUIElement2::OnMouseOver(GUIEvent* event)
{
    CallCallback(GUIEventType::MouseOver, event);
}

void GUIElement2::OnMouseOut(GUIEvent* event)
{
    CallCallback(GUIEventType::MouseOut, event);
}

void GUIElement2::OnContext(GUIEvent* event)
{
    CallCallback(GUIEventType::Context, event);
}

void GUIElement2::OnMouseWheel(GUIEvent* event)
{
    // Having a callback is enough to use up the wheel event, whatever the callback did. The event
    // may be null when game code calls the handler itself.
    if (CallCallback(GUIEventType::MouseWheel, event) && event != nullptr)
        event->mHandled = true;
}

void GUIElement2::OnCharacter(GUIEvent* event)
{
    CallCallback(GUIEventType::Character, event);
}

// These two have no entry in the callback table; a derived class overrides them to react, as
// GUICheckBox does to end its pressed look.
void GUIElement2::OnFocusChanged(bool) {}
void GUIElement2::OnCaptureEnd() {}

bool GUIElement2::IsVisible() const
{
    // A hidden or destroyed ancestor hides everything below it without touching the children's own
    // flags, so showing it again restores them as they were.
    for (const GUIElement2* e = this; e != nullptr; e = e->mParent)
    {
        if (e->mHidden || e->mDestroyed)
            return false;
    }
    return true;
}

void GUIElement2::MoveBy(float dx, float dy)
{
    // Children hold screen positions rather than offsets from the parent, so the same shift has to
    // be applied at every level.
    mRect.Move(dx, dy);
    for (GUIElement2* child : mChildren)
        child->MoveBy(dx, dy);
}

void GUIElement2::MoveTo(float x, float y)
{
    MoveBy(x - mRect.left, y - mRect.top);
}

void GUIElement2::SetRect(const Rect& rect)
{
    // The shift is taken before mRect is overwritten. Going from corner (10, 10) to (30, 15) moves
    // the children by 20 and 5; a change of size alone leaves them where they are.
    float dx = rect.left - mRect.left;
    float dy = rect.top - mRect.top;
    mRect = rect;
    for (GUIElement2* child : mChildren)
        child->MoveBy(dx, dy);
}

bool GUIElement2::IsAncestorOf(const GUIElement2* element) const
{
    // The walk starts at the parent, so an element is not its own ancestor, and null gives false.
    for (const GUIElement2* e = element ? element->mParent : nullptr; e != nullptr; e = e->mParent)
    {
        if (e == this)
            return true;
    }
    return false;
}

void GUIElement2::SetFlags(bool raiseOnClick, bool receivesMouse, bool draggable)
{
    mFlags[FlagRaiseOnClick] = raiseOnClick;
    mFlags[FlagReceivesMouse] = receivesMouse;
    mFlags[FlagDraggable] = draggable;
}

void GUIElement2::SetCallback(GUIEventType type, GUICallback callback)
{
    int i = static_cast<int>(type);
    assert(i >= 0 && i < static_cast<int>(GUIEventType::Count) && "no such GUI event");
    // An empty callback clears the slot, and CallCallback then returns false for that event.
    mCallbacks[i] = std::move(callback);
}

const GUICallback& GUIElement2::GetCallback(GUIEventType type) const
{
    int i = static_cast<int>(type);
    assert(i >= 0 && i < static_cast<int>(GUIEventType::Count) && "no such GUI event");
    return mCallbacks[i];
}

bool GUIElement2::CallCallback(GUIEventType type, GUIEvent* event)
{
    int i = static_cast<int>(type);
    if (i < 0 || i >= static_cast<int>(GUIEventType::Count) || !mCallbacks[i])
        return false;
    // A copy: the callback may replace or clear itself, or destroy the element.
    GUICallback callback = mCallbacks[i];
    // Nothing of the element is used after this call, since the callback may have ended it.
    callback(this, event);
    return true;
}

void GUIElement2::SetUserData(const char* name, void* data)
{
    for (auto& entry : mUserData)
    {
        // Names compare by content, not by pointer, so a second set under the same name replaces
        // the data. The data itself is never freed here.
        if (entry.first == name)
        {
            entry.second = data;
            return;
        }
    }
    mUserData.emplace_back(name, data);
}

void* GUIElement2::GetUserData(const char* name) const
{
    for (const auto& entry : mUserData)
    {
        if (entry.first == name)
            return entry.second;
    }
    // An unknown name and a name stored with a null pointer look the same to the caller.
    return nullptr;
}

void GUIElement2::Focus()
{
    if (mManager != nullptr)
        mManager->Focus(this);
}

bool GUIElement2::HasFocus() const
{
    // The manager alone records the focus, so at most one of its elements has it at a time.
    return mManager != nullptr && mManager->GetFocus() == this;
}
