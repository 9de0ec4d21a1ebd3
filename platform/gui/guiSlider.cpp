/*
 * Maps a pointer to a fraction of a straight track, which may run in any direction, and draws a
 * handle there. Pressing and dragging both go through MoveHandleTo, which stores the clamped
 * position and calls mOnChange if it differs. SetSliderPosition stores without a callback, so code
 * can set the value without hearing it back.
 */
#include "platform/gui/guiSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"

GUISlider::GUISlider(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, false);
}

GUISlider::~GUISlider()
{
    delete mBackground;
    delete mHandle;
}

void GUISlider::SetFrames(GUIRenderFrame* background, GUIRenderFrame* handle)
{
    // A frame passed in again is kept; only a replaced one is deleted.
    if (background != mBackground)
        delete mBackground;
    if (handle != mHandle)
        delete mHandle;
    mBackground = background;
    mHandle = handle;
}

void GUISlider::Init()
{
    mPosition = 0.0f;
    mDragging = false;
}

void GUISlider::SetSliderPosition(float position)
{
    // NaN and infinity become 0, the track's start.
    mPosition = std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f;
}

Rect GUISlider::GetHandleRect() const
{
    // The handle is centred on its track point: on a track from 0 to 100, position 0.3 with a
    // width of 10 covers x 25 to 35.
    float x = mRect.left + mTrackStartX + (mTrackEndX - mTrackStartX) * mPosition;
    float y = mRect.top + mTrackStartY + (mTrackEndY - mTrackStartY) * mPosition;
    return Rect(x - mHandleWidth * 0.5f, y - mHandleHeight * 0.5f, x + mHandleWidth * 0.5f, y + mHandleHeight * 0.5f);
}

void GUISlider::MoveHandleTo(float screenX, float screenY)
{
    // The point of the track nearest to the pointer.
    float dx = mTrackEndX - mTrackStartX;
    float dy = mTrackEndY - mTrackStartY;
    float length2 = dx * dx + dy * dy;
    // A track whose ends coincide has no direction, and its squared length would be a zero
    // divisor.
    if (length2 <= 0.0f)
        return;
    float px = screenX - (mRect.left + mTrackStartX);
    float py = screenY - (mRect.top + mTrackStartY);
    float before = mPosition;
    // Projects the pointer onto the track: for a track (100, 0) and a pointer at (30, 12) from its
    // start, 3000 / 10000 gives 0.3. Beyond the ends the result is clamped, so dragging further
    // there calls nothing.
    SetSliderPosition((px * dx + py * dy) / length2);
    if (mPosition != before && mOnChange)
    {
        // The copy lets the callback replace mOnChange while it runs.
        auto callback = mOnChange;
        callback(this, mPosition);
    }
}

void GUISlider::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    if (event == nullptr || IsDestroyed())
        return;
    mDragging = true;
    MoveHandleTo(event->mScreenX, event->mScreenY);
}

void GUISlider::OnMouseMove(GUIEvent* event)
{
    GUIElement2::OnMouseMove(event);
    if (mDragging && event != nullptr && !IsDestroyed())
        MoveHandleTo(event->mScreenX, event->mScreenY);
}

void GUISlider::OnCaptureEnd()
{
    mDragging = false;
}

void GUISlider::Render()
{
    uint32_t colour = GetDrawColour();
    // The background lies as a band along the track.
    float x0 = mRect.left + std::min(mTrackStartX, mTrackEndX);
    float x1 = mRect.left + std::max(mTrackStartX, mTrackEndX);
    float y0 = mRect.top + std::min(mTrackStartY, mTrackEndY);
    float y1 = mRect.top + std::max(mTrackStartY, mTrackEndY);
    Rect band(x0 - 3.0f, y0 - 3.0f, x1 + 3.0f, y1 + 3.0f);
    GUIRenderFrame::Render(mBackground, mManager, band, colour, GUIBlend::Alpha, nullptr);
    GUIRenderFrame::Render(mHandle, mManager, GetHandleRect(), colour, GUIBlend::Alpha, nullptr);
}
