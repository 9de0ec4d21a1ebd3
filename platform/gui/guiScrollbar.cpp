/*
 * Turns a view size and a content size into a vertical bar with a draggable handle, and reports
 * the position through mOnScroll. Arrow, page, drag and wheel input all end in ScrollTo, which
 * clamps the position and notifies only on a change. The rectangles are worked out afresh from
 * mRect, the sizes and the position at each use, so drawing and hit testing agree. Load has to
 * succeed before the bar draws or answers the mouse, and SetParameters gives it its range.
 */
#include "platform/gui/guiScrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "util/log.h"
#include "util/xmlDocument.h"

namespace
{
constexpr float kWheelNotch = 120.0f;

// Comparisons with NaN are false, so a clamp alone would let it through into the position; NaN and
// infinity become 0 here first.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

GUIScrollbar::GUIScrollbar(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    // No input until a style has loaded.
    SetFlags(false, false, false);
}

GUIScrollbar::~GUIScrollbar()
{
    delete mTrack;
    delete mHandle;
    delete mUp;
    delete mDown;
}

bool GUIScrollbar::Load(const char* file, Device3D* device)
{
    delete mTrack;
    delete mHandle;
    delete mUp;
    delete mDown;
    // Cleared at once, because the destructor and the slot test below take a non-null pointer for
    // a live frame.
    mTrack = mHandle = mUp = mDown = nullptr;
    mLoaded = false;
    SetFlag(FlagReceivesMouse, false);
    XMLDocument document;
    if (file == nullptr || !document.Load(file))
    {
        LogError("Failed to load scroll bar %s", file ? file : "(none)");
        return false;
    }
    XMLNodeList* roots = document.GetChildren("scrollBar");
    // Without the attribute the present minimum stays, 12 at first; values below 1 are raised to
    // 1.
    if (roots != nullptr && roots->Length() > 0 && roots->Get(0)->AttributeExists("minimumHandle"))
        mMinimumHandle = std::max(1.0f, Finite(roots->Get(0)->GetAttributeFloat("minimumHandle")));
    XMLNodeList* frames = document.GetChildren("guiRenderFrame");
    for (int i = 0; frames != nullptr && i < frames->Length(); ++i)
    {
        XMLNode* node = frames->Get(i);
        const char* part = node->GetAttribute("part");
        GUIRenderFrame** slot = nullptr;
        if (String::TextEquals(part, "track"))
            slot = &mTrack;
        else if (String::TextEquals(part, "handle"))
            slot = &mHandle;
        else if (String::TextEquals(part, "up"))
            slot = &mUp;
        else if (String::TextEquals(part, "down"))
            slot = &mDown;
        // Unknown parts are skipped, and the first usable frame of a part wins over later ones.
        if (slot == nullptr || *slot != nullptr)
            continue;
        *slot = new GUIRenderFrame(device);
        // A frame that cannot be read empties its slot again, so a later element for the same part
        // can still fill it.
        if (!(*slot)->FromNode(node))
        {
            delete *slot;
            *slot = nullptr;
        }
    }
    // The arrows are optional. After this failure the bar still owns the frames it did read, but
    // mLoaded stays false and Render draws none of them.
    if (mTrack == nullptr || mHandle == nullptr)
    {
        LogError("Scroll bar %s needs a track and a handle", file);
        return false;
    }
    mLoaded = true;
    SetFlag(FlagReceivesMouse, true);
    return true;
}

float GUIScrollbar::GetMaximum() const
{
    // Content smaller than the view gives 0 and not a negative range, which std::clamp could not
    // take as its upper bound.
    return std::max(0.0f, mContentSize - mViewSize);
}

void GUIScrollbar::SetParameters(float viewSize, float contentSize, float stepSize)
{
    mViewSize = std::max(0.0f, Finite(viewSize));
    mContentSize = std::max(0.0f, Finite(contentSize));
    // A zero, negative or non-finite step becomes 1, so arrows and wheel keep their direction.
    mStepSize = Finite(stepSize) > 0.0f ? stepSize : 1.0f;
    // Clamped last, as the range depends on both sizes: with a view of 100 and position 300,
    // content shrinking from 400 to 250 brings the position to 150.
    mPosition = std::clamp(mPosition, 0.0f, GetMaximum());
}

void GUIScrollbar::ScrollTo(float position)
{
    float clamped = std::clamp(Finite(position), 0.0f, GetMaximum());
    if (clamped == mPosition)
        return;
    mPosition = clamped;
    Notify();
}

void GUIScrollbar::OnUpdate()
{
    // Reports even an unchanged position, unlike ScrollTo, so it can follow SetParameters, which
    // reports nothing.
    mPosition = std::clamp(mPosition, 0.0f, GetMaximum());
    Notify();
}

void GUIScrollbar::Notify()
{
    if (mOnScroll)
    {
        // The copy keeps the running function alive if the callback assigns a new mOnScroll.
        ScrollCallback callback = mOnScroll;
        callback(this, mPosition);
    }
}

void GUIScrollbar::OnMouseWheel(int amount)
{
    if (!mLoaded || amount == 0)
        return;
    // Wheel away from the user is positive and scrolls towards the start: 120 with a step of 20
    // moves by -20, and 60 by -10.
    ScrollBy(-float(amount) / kWheelNotch * mStepSize);
}

void GUIScrollbar::OnMouseWheel(GUIEvent* event)
{
    GUIElement2::OnMouseWheel(event);
    if (event == nullptr || IsDestroyed())
        return;
    OnMouseWheel(event->mWheel);
    event->mHandled = true;
}

Rect GUIScrollbar::GetUpArrowRect() const
{
    if (mUp == nullptr)
        return Rect(mRect.left, mRect.top, mRect.right, mRect.top);
    // As tall as the bar is wide, but at most half the bar, so the two arrows cannot overlap: a
    // bar 20 wide and 30 tall gets arrows of 15.
    float size = std::min(mRect.GetWidth(), mRect.GetHeight() * 0.5f);
    return Rect(mRect.left, mRect.top, mRect.right, mRect.top + size);
}

Rect GUIScrollbar::GetDownArrowRect() const
{
    if (mDown == nullptr)
        return Rect(mRect.left, mRect.bottom, mRect.right, mRect.bottom);
    float size = std::min(mRect.GetWidth(), mRect.GetHeight() * 0.5f);
    return Rect(mRect.left, mRect.bottom - size, mRect.right, mRect.bottom);
}

Rect GUIScrollbar::GetTrackRect() const
{
    // A missing arrow has a rectangle of no height at its end, so the track then reaches the end
    // of the bar.
    return Rect(mRect.left, GetUpArrowRect().bottom, mRect.right, GetDownArrowRect().top);
}

Rect GUIScrollbar::GetHandleRect() const
{
    Rect track = GetTrackRect();
    float length = track.GetHeight();
    float handle = length;
    // The handle takes the share of the track that the view takes of the content: track 200, view
    // 100 and content 400 give 50. The lower bound is cut to the track length so that it never
    // exceeds the upper one.
    if (mContentSize > mViewSize && mContentSize > 0.0f)
        handle = std::clamp(length * mViewSize / mContentSize, std::min(mMinimumHandle, length), length);
    float maximum = GetMaximum();
    // The handle travels only the track length it leaves free: with 150 free and a maximum of 300,
    // position 150 puts it 75 below the track's top.
    float top = track.top + (maximum > 0.0f ? (length - handle) * mPosition / maximum : 0.0f);
    return Rect(track.left, top, track.right, top + handle);
}

void GUIScrollbar::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    if (event == nullptr || IsDestroyed() || !mLoaded)
        return;
    float x = event->mScreenX;
    float y = event->mScreenY;
    Rect handle = GetHandleRect();
    if (GetUpArrowRect().Contains(x, y))
        ScrollBy(-mStepSize);
    else if (GetDownArrowRect().Contains(x, y))
        ScrollBy(mStepSize);
    else if (handle.Contains(x, y))
    {
        mDragging = true;
        // Remembers where the handle was gripped, so that it does not jump its top edge to the
        // pointer on the first move.
        mDragOffset = y - handle.top;
    }
    else if (y < handle.top)
        ScrollBy(-mViewSize);
    else
        ScrollBy(mViewSize);
}

void GUIScrollbar::OnMouseMove(GUIEvent* event)
{
    GUIElement2::OnMouseMove(event);
    if (!mDragging || event == nullptr || IsDestroyed())
        return;
    Rect track = GetTrackRect();
    Rect handle = GetHandleRect();
    float free = track.GetHeight() - handle.GetHeight();
    // A handle as long as the track has nowhere to go, and the division below would be by zero.
    if (free <= 0.0f)
        return;
    float top = event->mScreenY - mDragOffset;
    // The reverse of GetHandleRect: 75 down of 150 free, with a maximum of 300, gives 150.
    // ScrollTo clamps pointers beyond the ends.
    ScrollTo((top - track.top) / free * GetMaximum());
}

void GUIScrollbar::OnCaptureEnd()
{
    mDragging = false;
}

void GUIScrollbar::Render()
{
    if (!mLoaded)
        return;
    uint32_t colour = GetDrawColour();
    GUIRenderFrame::Render(mTrack, mManager, GetTrackRect(), colour, GUIBlend::Alpha, nullptr);
    if (mUp != nullptr)
        mUp->Draw(mManager, GetUpArrowRect(), colour, GUIBlend::Alpha, nullptr);
    if (mDown != nullptr)
        mDown->Draw(mManager, GetDownArrowRect(), colour, GUIBlend::Alpha, nullptr);
    GUIRenderFrame::Render(mHandle, mManager, GetHandleRect(), colour, GUIBlend::Alpha, nullptr);
}
