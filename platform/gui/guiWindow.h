#pragma once

#include "platform/gui/guiElement2.h"

class Device3D;
class GUIRenderFrame;

// A framed window. Pressing inside its title bar and moving the mouse drags
// it (with its children); a top-level window comes to the front when clicked.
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
    GUIRenderFrame* GetFrame() const { return mFrame; }

    // The title bar, from the window's top-left corner; empty: not draggable.
    Rect mTitleBar;

private:
    GUIRenderFrame* mFrame = nullptr;
    bool mDragging = false;
    float mDragX = 0.0f;
    float mDragY = 0.0f;
};
