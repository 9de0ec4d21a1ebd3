#pragma once

#include <functional>

#include "platform/gui/guiElement2.h"

class Device3D;
class GUIRenderFrame;

// A vertical scroll bar over a content of some size seen through a view:
// arrows at both ends step by the step size, the track pages by the view
// size, the handle drags, the wheel steps one step a notch. The position is
// in the content's units (pixels), 0 .. content - view. Until its style file
// has loaded it is unusable: it draws nothing and takes no input.
class GUIScrollbar : public GUIElement2
{
public:
    using ScrollCallback = std::function<void(GUIElement2* scrollbar, float position)>;

    GUIScrollbar(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIScrollbar() override;

    // Reads the style file (system/scrollBar.xml); false with a log line.
    bool Load(const char* file, Device3D* device);
    bool IsLoaded() const { return mLoaded; }

    // Sets the sizes and keeps the position within them (no callback).
    void SetParameters(float viewSize, float contentSize, float stepSize);
    // Moves to a position (kept within range); the scroll callback runs when it changed.
    void ScrollTo(float position);
    void ScrollBy(float amount) { ScrollTo(mPosition + amount); }
    // Lays the handle out for the current sizes and reports the position to
    // the scroll callback.
    void OnUpdate();
    float GetPosition() const { return mPosition; }
    float GetMaximum() const;
    float GetViewSize() const { return mViewSize; }
    float GetContentSize() const { return mContentSize; }
    float GetStepSize() const { return mStepSize; }

    // Wheel units as the mouse gives them (120 a notch, positive away from the user).
    void OnMouseWheel(int amount);
    void OnMouseWheel(GUIEvent* event) override;
    void OnMouseDown(GUIEvent* event) override;
    void OnMouseMove(GUIEvent* event) override;
    void OnCaptureEnd() override;
    void Render() override;

    // The parts on the screen, for the current layout.
    Rect GetUpArrowRect() const;
    Rect GetDownArrowRect() const;
    Rect GetTrackRect() const;
    Rect GetHandleRect() const;

    ScrollCallback mOnScroll;

private:
    void Notify();

    GUIRenderFrame* mTrack = nullptr;
    GUIRenderFrame* mHandle = nullptr;
    GUIRenderFrame* mUp = nullptr;
    GUIRenderFrame* mDown = nullptr;
    float mMinimumHandle = 12.0f;
    bool mLoaded = false;
    float mViewSize = 0.0f;
    float mContentSize = 0.0f;
    float mStepSize = 1.0f;
    float mPosition = 0.0f;
    bool mDragging = false;
    float mDragOffset = 0.0f;
};
