#pragma once

#include "platform/gui/guiElement2.h"

class Device3D;
class GUIRenderFrame;

// A framed window. Pressing inside its title bar and moving the mouse drags
// the top-level element that holds it (the window itself when it is
// top-level), with everything inside, when the window or one of its parents
// is draggable: a window inside another element moves with its siblings. A
// top-level window comes to the front when clicked; a window clips its
// children.
class GUIWindow : public GUIElement2
{
public:
    GUIWindow(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIWindow() override;

    // Reads the window's look from a style file (for example
    // "system/window.xml"; '\\' and '/' alike). False with a log line when it
    // does not load; the window then draws no frame.
    bool LoadWindowStyle(const char* file, Device3D* device);

    void Render() override;
    void OnMouseDown(GUIEvent* event) override;
    void OnMouseMove(GUIEvent* event) override;
    void OnCaptureEnd() override;

    bool IsDragging() const { return mDragging; }
    // What the title bar drags: the top-level element holding the window,
    // or null when neither the window nor any parent is draggable.
    GUIElement2* GetDragTarget() const;
    GUIRenderFrame* GetFrame() const { return mFrame; }

    // The title bar, from the window's top-left corner; empty: not draggable.
    Rect mTitleBar;

private:
    GUIRenderFrame* mFrame = nullptr;
    bool mDragging = false;
    float mDragX = 0.0f;
    float mDragY = 0.0f;
};
