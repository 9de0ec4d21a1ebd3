#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/guiElement2.h"
#include "platform/gui/rect.h"

class Device3D;
class Texture;
class TriangleList;
class FontDescription2;
class Mouse;

// What an element's Render(GUIRenderContext*) draws with: the device, the
// top-left corner of the render item and a glyph list that the element may
// fill and draw (it is empty on entry).
struct GUIRenderContext
{
    Device3D* mDevice = nullptr;
    float mX = 0.0f;
    float mY = 0.0f;
    TriangleList* mTriangles = nullptr;
    // The clip rectangle of the item, or null.
    const Rect* mClip = nullptr;
};

// Blend modes of the render items (the device's numbers).
namespace GUIBlend
{
constexpr int Additive = 1;
constexpr int None = 2;
constexpr int AddAlpha = 3;
constexpr int Alpha = 4;
} // namespace GUIBlend

// Texture filters of the render items: 1 nearest texel, 2 linear.
namespace GUIFilter
{
constexpr int Point = 1;
constexpr int Linear = 2;
} // namespace GUIFilter

// One queued piece of drawing, drawn in queue order at the end of Render.
struct GUIRenderItem
{
    enum class Kind
    {
        Rectangle,
        Text,
        Element,
    };
    Kind mKind = Kind::Rectangle;
    Rect mRect;
    Texture* mTexture = nullptr;
    int mBlendMode = GUIBlend::Alpha;
    Rect mTextureRect;
    uint32_t mColour = 0xFFFFFFFF;
    bool mHasClip = false;
    Rect mClip;
    int mFilterMode = GUIFilter::Linear;
    FontDescription2* mFont = nullptr;
    std::string mText;
    // Counted while queued.
    GUIElement2* mElement = nullptr;
};

// The mouse and typed characters as the manager takes them each frame.
class GUIManager2Input
{
public:
    static constexpr int kButtonCount = 3;
    // Characters typed between two UpdateInput calls beyond this are dropped.
    static constexpr size_t kMaxQueuedCharacters = 256;

    // Takes this frame's buttons and wheel from the mouse.
    void FromMouse(const Mouse* mouse);
    // A typed character (the window's character messages, codes below 256).
    void AddEnteredCharacter(unsigned character);

    // The state of a frame, also written directly by tests and tools.
    bool mDown[kButtonCount] = {false, false, false};
    bool mPressed[kButtonCount] = {false, false, false};
    bool mReleased[kButtonCount] = {false, false, false};
    int mWheel = 0;
    std::vector<unsigned> mCharacters;
};

// The element tree of one screen: z-order, keyboard focus, pointer routing
// and the frame's queued drawing.
class GUIManager2
{
public:
    GUIManager2();
    ~GUIManager2();
    GUIManager2(const GUIManager2&) = delete;
    GUIManager2& operator=(const GUIManager2&) = delete;

    GUIManager2Input& GetInput() { return mInput; }

    void SetMousePosition(float x, float y);
    float GetMouseX() const { return mMouseX; }
    float GetMouseY() const { return mMouseY; }

    // Two left presses on one element within this time make a double click.
    void SetDoubleClickTime(float seconds) { mDoubleClickTime = seconds; }
    float GetDoubleClickTime() const { return mDoubleClickTime; }

    // Routes this frame's input: hover changes, moves, presses, releases,
    // clicks, double clicks, context clicks, the wheel and typed characters.
    void UpdateInput();
    // True in a frame in which the pointer was over the interface or an
    // element held it: the world then ignores clicks, the wheel and picking.
    bool InteractionOccured() const { return mInteraction; }
    // True while an element holds the pointer (a button pressed on it is
    // still down).
    bool IsPointerCaptured() const { return mCapture != nullptr; }
    GUIElement2* GetCapture() const { return mCapture; }
    GUIElement2* GetHovered() const { return mHover; }

    // Calls Update of every element (of one element's subtree when one is given).
    void Update(float dt, GUIElement2* root = nullptr);
    // Queues the drawing of every visible element, parents first, then draws
    // the queue in order.
    void Render(Device3D* device);

    // Render items; the clip rectangle may be null.
    void AddRenderItem(const Rect& rect, Texture* texture, int blendMode, const Rect& textureRect, uint32_t colour,
                       const Rect* clip, int filterMode);
    void AddRenderItem(FontDescription2* font, const char* text, float x, float y, uint32_t colour, const Rect* clip);
    void AddRenderItem(GUIElement2* element, const Rect* clip);
    // The queue built by the last Render (kept until the next one), for tools and tests.
    const std::vector<GUIRenderItem>& GetRenderItems() const { return mItems; }

    // The element whose popup (an opened list) lies over every other element:
    // drawn last, outside any clipping parent, and first to be hit where it
    // lies. One at a time; null for none.
    void SetPopup(GUIElement2* element) { mPopup = element; }
    GUIElement2* GetPopup() const { return mPopup; }

    // Z-order among siblings (top-level elements among themselves).
    void BringToFront(GUIElement2* element);
    void BringToBack(GUIElement2* element);
    const std::vector<GUIElement2*>& GetTopLevel() const { return mTopLevel; }

    void Focus(GUIElement2* element);
    GUIElement2* GetFocus() const { return mFocus; }

    // The topmost visible element taking mouse events whose ContainsPoint
    // accepts the screen point, or null.
    GUIElement2* ElementAt(float x, float y) const;

    // The device of the last Render (null before).
    Device3D* GetDevice() const { return mDevice; }
    // Seconds counted by Update (the double-click clock).
    double GetTime() const { return mTime; }

private:
    friend class GUIElement2;
    void Register(GUIElement2* element);
    void Unregister(GUIElement2* element);
    GUIElement2* HitTest(GUIElement2* element, float x, float y) const;
    void RenderTree(GUIElement2* element, const Rect* clip);
    void Deliver(GUIElement2* element, GUIEventType type, GUIEvent& event);
    void SetHover(GUIElement2* element);
    void DrawItems(Device3D* device);
    GUIEvent MakeEvent(GUIElement2* element, GUIEventType type) const;

    GUIManager2Input mInput;
    std::vector<GUIElement2*> mTopLevel;
    std::vector<GUIElement2*> mAll;
    GUIElement2* mFocus = nullptr;
    GUIElement2* mHover = nullptr;
    GUIElement2* mCapture = nullptr;
    GUIElement2* mLastClicked = nullptr;
    GUIElement2* mPopup = nullptr;
    double mLastClickTime = -1000.0;
    float mLastClickX = 0.0f;
    float mLastClickY = 0.0f;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
    float mLastMouseX = 0.0f;
    float mLastMouseY = 0.0f;
    float mDoubleClickTime = 0.5f;
    double mTime = 0.0;
    bool mInteraction = false;
    bool mRendering = false;
    Device3D* mDevice = nullptr;
    // The clip in force while elements queue their drawing.
    bool mHasCurrentClip = false;
    Rect mCurrentClip;
    std::vector<GUIRenderItem> mItems;
};
