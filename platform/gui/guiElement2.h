#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/rect.h"
#include "util/sharedObject.h"
#include "util/string.h"

class GUIManager2;
class GUIElement2;
struct GUIRenderContext;

// The events an element receives, in the order of its callback table.
enum class GUIEventType
{
    MouseMove = 0,
    MouseDown,
    MouseUp,
    DoubleClick,
    Click,
    MouseOver,
    MouseOut,
    Context,
    MouseWheel,
    Character,
    Count,
};

// One delivered event. Positions are given twice: inside the element (from
// its top-left corner) and on the screen. Game code also calls handlers and
// callbacks itself with a null event (a key that presses a quick slot).
struct GUIEvent
{
    GUIEventType mType = GUIEventType::MouseMove;
    float mX = 0.0f;
    float mY = 0.0f;
    float mScreenX = 0.0f;
    float mScreenY = 0.0f;
    // 0 left, 1 right, 2 middle.
    int mButton = 0;
    // Wheel movement in the mouse's units (120 a notch, positive away from the user).
    int mWheel = 0;
    unsigned mCharacter = 0;
    // Set by a handler that used the event; a wheel nobody used goes on to the parent.
    bool mHandled = false;
};

using GUICallback = std::function<void(GUIElement2* element, GUIEvent* event)>;

// The base of every interface element: a named rectangle in screen pixels
// with a parent, children, visibility, a colour, user data and one callback
// per event. Elements are counted objects: the creator holds the first
// reference, the manager one more while the element is alive in it. The
// owner ends an element with Destroy and then Release; an element destroyed
// while the manager is delivering an event to it stays in memory until the
// delivery is over, so its callbacks may destroy it.
class GUIElement2 : public SharedObject
{
public:
    // What the three construction flags mean here (platform/gui/README.md
    // has the table of the values the screens pass).
    enum Flag
    {
        // Pressing the element, or anything inside it, brings its top-level
        // element to the front when that one has the flag.
        FlagRaiseOnClick = 0,
        // A plain element takes mouse events; without it the pointer passes
        // through to what lies below (children are still tested). Controls
        // that exist to be pressed take the mouse either way.
        FlagReceivesMouse = 1,
        // The element's tree may be moved by the pointer: the title bar of a
        // window with the flag, or of a window inside an element with it,
        // drags the whole top-level element that holds the window.
        FlagDraggable = 2,
    };

    GUIElement2(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIElement2() override;

    // Takes the element and its children out of the manager for good; it
    // draws and receives nothing after that. Safe to call twice.
    virtual void Destroy();

    // Called once a frame by GUIManager2::Update.
    virtual void Update(float dt);
    // Draws at the place of an element render item (see GUIManager2::AddRenderItem).
    virtual void Render(GUIRenderContext* context);
    // Called for every visible element, parents before children, by
    // GUIManager2::Render; elements queue their drawing here.
    virtual void Render();
    // Whether a screen point hits the element (custom hit areas override it).
    virtual bool ContainsPoint(float x, float y);
    // What the element shows while it is its manager's popup (see
    // GUIManager2::SetPopup): drawn after everything else and unclipped, and
    // the screen points of it, which reach the element before anything else.
    virtual void RenderPopup() {}
    virtual bool PopupContains(float, float) const { return false; }
    // Whether the element takes mouse events at all (the second flag for a
    // plain element; controls that exist to be pressed answer true).
    virtual bool TakesMouse() const;
    // Whether a press on a child inside this element's rectangle is this
    // element's (a button's pictures and captions are part of the button).
    virtual bool GathersChildInput() const { return false; }
    // Whether two quick presses at these screen points make a double click
    // (a list box: only on one row). A press that does not pair starts anew.
    virtual bool PairsPresses(float, float, float, float) const { return true; }

    // Event handlers; the base ones call the element's callback for the event.
    virtual void OnMouseMove(GUIEvent* event);
    virtual void OnMouseDown(GUIEvent* event);
    virtual void OnMouseUp(GUIEvent* event);
    virtual void OnDoubleClick(GUIEvent* event);
    virtual void OnClick(GUIEvent* event);
    virtual void OnMouseOver(GUIEvent* event);
    virtual void OnMouseOut(GUIEvent* event);
    virtual void OnContext(GUIEvent* event);
    virtual void OnMouseWheel(GUIEvent* event);
    virtual void OnCharacter(GUIEvent* event);
    // The keyboard focus arrived or left.
    virtual void OnFocusChanged(bool focused);
    // The left button went up while this element held the pointer: drags end here
    // even when the button is released outside the element.
    virtual void OnCaptureEnd();

    GUIManager2* GetManager() const { return mManager; }
    bool IsDestroyed() const { return mDestroyed; }

    const char* GetName() const { return mName.GetText(); }
    void SetName(const char* name) { mName.Set(name); }

    void Show() { mHidden = false; }
    void Hide() { mHidden = true; }
    bool IsHidden() const { return mHidden; }
    // Shown, not destroyed, and every ancestor shown as well.
    bool IsVisible() const;

    // Moves the element and its children.
    void MoveBy(float dx, float dy);
    // Moves the top-left corner to a screen point; the children follow.
    void MoveTo(float x, float y);
    // Sets the rectangle; the children move with its top-left corner.
    void SetRect(const Rect& rect);
    const Rect& GetRect() const { return mRect; }

    GUIElement2* GetParent() const { return mParent; }
    const std::vector<GUIElement2*>& GetChildren() const { return mChildren; }
    bool IsAncestorOf(const GUIElement2* element) const;

    void SetFlag(Flag flag, bool value) { mFlags[flag] = value; }
    bool GetFlag(Flag flag) const { return mFlags[flag]; }
    void SetFlags(bool raiseOnClick, bool receivesMouse, bool draggable);

    // Children are drawn, and reached by the pointer, only inside this
    // element's rectangle (windows: on; everything else: off).
    void SetClipsChildren(bool clips) { mClipsChildren = clips; }
    bool ClipsChildren() const { return mClipsChildren; }

    // The colour 0xAARRGGBB the element is drawn with; fades and hover write
    // its alpha byte.
    uint32_t mColour = 0xFFFFFFFF;
    // Set by callers that mean the colour to apply; the colour applies
    // either way, so a fade or tint reaches every element.
    bool mColourFlag = false;
    uint32_t GetDrawColour() const { return mColour; }

    bool IsMouseOver() const { return mMouseOver; }

    void SetCallback(GUIEventType type, GUICallback callback);
    const GUICallback& GetCallback(GUIEventType type) const;
    // Calls the callback of an event when one is set; false when none is.
    bool CallCallback(GUIEventType type, GUIEvent* event);

    // Named pointers the game hangs on an element ("skillId", "text", ...).
    void SetUserData(const char* name, void* data);
    void* GetUserData(const char* name) const;

    // Gives this element the keyboard focus.
    void Focus();
    bool HasFocus() const;

protected:
    GUIManager2* mManager;
    String mName;
    Rect mRect;
    GUIElement2* mParent;
    std::vector<GUIElement2*> mChildren;
    bool mFlags[3] = {false, false, false};
    bool mClipsChildren = false;
    bool mHidden = false;
    bool mDestroyed = false;
    bool mMouseOver = false;

private:
    friend class GUIManager2;
    void DetachChild(GUIElement2* child);

    GUICallback mCallbacks[static_cast<int>(GUIEventType::Count)];
    std::vector<std::pair<std::string, void*>> mUserData;
};

// Ends an element a caller made: takes it out of its manager, lets go of the
// caller's reference and clears the pointer, so that ending it a second time
// (a window closed twice, or destroyed after closing) does nothing.
template <class T> void DestroyElement(T*& element)
{
    if (element == nullptr)
        return;
    element->Destroy();
    element->Release();
    element = nullptr;
}
