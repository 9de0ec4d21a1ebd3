#pragma once

#include <functional>

#include "platform/gui/guiElement2.h"

class GUIRenderFrame;

// A handle that slides along a straight track between two points (given from
// the slider's top-left corner). The position runs from 0 at the track's
// start to 1 at its end; pressing on the slider puts the handle under the
// pointer and dragging moves it.
class GUISlider : public GUIElement2
{
public:
    GUISlider(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUISlider() override;

    // The frames belong to the slider from here on.
    void SetFrames(GUIRenderFrame* background, GUIRenderFrame* handle);
    // Takes the track values into use; the handle goes to position 0.
    void Init();

    // Without a callback; kept within 0..1.
    void SetSliderPosition(float position);
    float GetSliderPosition() const { return mPosition; }
    // The handle's rectangle on the screen.
    Rect GetHandleRect() const;

    void OnMouseDown(GUIEvent* event) override;
    void OnMouseMove(GUIEvent* event) override;
    void OnCaptureEnd() override;
    void Render() override;
    // A control: it takes the mouse whatever the second flag says.
    bool TakesMouse() const override { return true; }

    // The track, from the slider's top-left corner.
    float mTrackStartX = 0.0f;
    float mTrackStartY = 0.0f;
    float mTrackEndX = 100.0f;
    float mTrackEndY = 0.0f;
    float mHandleWidth = 10.0f;
    float mHandleHeight = 20.0f;
    // Called with the new position when the user moves the handle.
    std::function<void(GUISlider* slider, float position)> mOnChange;

private:
    void MoveHandleTo(float screenX, float screenY);

    GUIRenderFrame* mBackground = nullptr;
    GUIRenderFrame* mHandle = nullptr;
    float mPosition = 0.0f;
    bool mDragging = false;
};
