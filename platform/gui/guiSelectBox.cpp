/*
 * Keeps a list of items with one chosen index, and shows them as a closed box plus a list drawn as
 * the manager's popup. The press that opens the list is told apart from the next one by
 * mOpenedThisPress; a later release on a row chooses it, closes the list and calls mOnChange if
 * the choice is new. GetListRect and GetRowHeight give the geometry that both drawing and hit
 * testing use. The mOpen flag governs the popup: once it is clear, the list is neither drawn nor
 * hit.
 */
#include "platform/gui/guiSelectBox.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/guiGraphics.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"

GUISelectBox::GUISelectBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, false);
    mListWidth = rect.GetWidth();
}

GUISelectBox::~GUISelectBox()
{
    for (int i = 0; i < 4; ++i)
    {
        // One frame may serve several looks.
        for (int j = i + 1; j < 4; ++j)
        {
            // Later slots with the same frame are emptied before the delete, so a shared frame is
            // deleted once.
            if (mFrames[j] == mFrames[i])
                mFrames[j] = nullptr;
        }
        delete mFrames[i];
    }
}

void GUISelectBox::SetFrames(GUIRenderFrame* out, GUIRenderFrame* over, GUIRenderFrame* down, GUIRenderFrame* list)
{
    GUIRenderFrame* frames[4] = {out, over, down, list};
    for (int i = 0; i < 4; ++i)
    {
        // An old frame survives if it is among the new ones. One found in an earlier old slot was
        // already dealt with there, so a shared frame is not deleted twice.
        bool kept = false;
        for (GUIRenderFrame* frame : frames)
            kept = kept || frame == mFrames[i];
        for (int j = 0; j < i; ++j)
            kept = kept || mFrames[j] == mFrames[i];
        if (!kept)
            delete mFrames[i];
    }
    for (int i = 0; i < 4; ++i)
        mFrames[i] = frames[i];
}

void GUISelectBox::AddItem(const char* id, const char* caption)
{
    Item item;
    item.mId.Set(id ? id : "");
    item.mCaption.Set(caption ? caption : "");
    // Growing the vector can move the items, so a pointer from GetItem holds only until the list
    // next changes.
    mItems.push_back(item);
}

void GUISelectBox::ClearItems()
{
    mItems.clear();
    // Both indices point into mItems and must not outlive its contents; the change callback is not
    // called.
    mSelected = -1;
    mHover = -1;
    mOpen = false;
}

bool GUISelectBox::SetSelected(const char* id)
{
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        // With duplicate ids the first one is chosen; a null id is looked up as an empty one. When
        // nothing matches, the earlier choice stays.
        if (mItems[i].mId.Equals(id ? id : ""))
        {
            mSelected = int(i);
            return true;
        }
    }
    return false;
}

const char* GUISelectBox::GetSelected() const
{
    return mSelected >= 0 ? mItems[mSelected].mId.GetText() : "";
}

void GUISelectBox::Open()
{
    if (mItems.empty())
        return;
    mOpen = true;
    // The highlight starts on the chosen row until the pointer moves.
    mHover = mSelected;
    mManager->SetPopup(this);
}

bool GUISelectBox::PopupContains(float x, float y) const
{
    return mOpen && GetListRect().Contains(x, y);
}

Rect GUISelectBox::GetListRect() const
{
    float width = mListWidth > 0.0f ? mListWidth : mRect.GetWidth();
    // Rows plus a margin above and below, up to the greatest height: five rows of 16 with margins
    // of 4 give 88.
    float height = std::min(mMaxListHeight, float(mItems.size()) * GetRowHeight() + 2.0f * mListMargin);
    if (mOpensDown)
        return Rect(mRect.left, mRect.bottom, mRect.left + width, mRect.bottom + height);
    return Rect(mRect.left, mRect.top - height, mRect.left + width, mRect.top);
}

int GUISelectBox::GetItemIndexAt(float x, float y) const
{
    const float rowHeight = GetRowHeight();
    if (!mOpen || rowHeight <= 0.0f)
        return -1;
    Rect list = GetListRect();
    if (!list.Contains(x, y))
        return -1;
    // Floor matters in the top margin: 2 pixels above the first row of 16 is -0.125, which floors
    // to -1 and is refused, where a plain cast would give row 0.
    int index = int(std::floor((y - list.top - mListMargin) / rowHeight));
    return index >= 0 && index < int(mItems.size()) ? index : -1;
}

float GUISelectBox::GetRowHeight() const
{
    // Hit testing, list height and drawing all take the row height from here, so rows stay where
    // they are clicked.
    return std::max(mItemHeight, GUILineHeight(mFont));
}

bool GUISelectBox::ContainsPoint(float x, float y)
{
    // The opened list counts as part of the element, though it lies outside mRect.
    return mRect.Contains(x, y) || (mOpen && GetListRect().Contains(x, y));
}

void GUISelectBox::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    if (event == nullptr || IsDestroyed())
        return;
    mPressed = true;
    // Cleared on each press, so only the release that ends the opening press is ignored in
    // OnMouseUp.
    mOpenedThisPress = false;
    if (!mOpen && mRect.Contains(event->mScreenX, event->mScreenY))
    {
        Open();
        mOpenedThisPress = true;
    }
}

void GUISelectBox::OnMouseUp(GUIEvent* event)
{
    GUIElement2::OnMouseUp(event);
    mPressed = false;
    // Without the mOpenedThisPress test, the release of the opening click would fall on the box
    // and close the list at once.
    if (event == nullptr || IsDestroyed() || !mOpen || mOpenedThisPress)
        return;
    int index = GetItemIndexAt(event->mScreenX, event->mScreenY);
    if (index < 0)
    {
        // A second click on the closed box's area closes the list.
        if (mRect.Contains(event->mScreenX, event->mScreenY))
            mOpen = false;
        return;
    }
    // The list is closed and the new index stored before the callback, which therefore sees the
    // finished state.
    mOpen = false;
    if (index == mSelected)
        return;
    mSelected = index;
    if (mOnChange)
    {
        auto callback = mOnChange;
        // The id is copied because the callback may clear or refill the items while it still reads
        // the text.
        String id = mItems[index].mId;
        callback(this, id.GetText());
    }
}

void GUISelectBox::OnMouseMove(GUIEvent* event)
{
    GUIElement2::OnMouseMove(event);
    if (event != nullptr && mOpen)
        mHover = GetItemIndexAt(event->mScreenX, event->mScreenY);
}

void GUISelectBox::OnCaptureEnd()
{
    // Ends the pressed look when the capture ends, even if no release arrives.
    mPressed = false;
}

void GUISelectBox::Update(float)
{
    // A press anywhere else closes the opened list.
    if (mOpen && mManager->GetInput().mPressed[0] && mManager->GetHovered() != this)
        mOpen = false;
}

void GUISelectBox::Render()
{
    uint32_t colour = GetDrawColour();
    // A look without its own frame falls back: pressed to the pointer-over frame if the pointer is
    // there, and then to the first frame.
    GUIRenderFrame* closed = mFrames[0];
    if (mPressed && mFrames[2] != nullptr)
        closed = mFrames[2];
    else if (mMouseOver && mFrames[1] != nullptr)
        closed = mFrames[1];
    GUIRenderFrame::Render(closed, mManager, mRect, colour, GUIBlend::Alpha, nullptr);
    if (mSelected >= 0)
        QueueColouredText(mManager, mFont, mItems[mSelected].mCaption.GetText(), mRect.left + mTextOffsetX,
                          mRect.top + mTextOffsetY, mTextColour, &mRect);
}

void GUISelectBox::RenderPopup()
{
    if (!mOpen)
        return;
    const uint32_t colour = GetDrawColour();
    Rect list = GetListRect();
    GUIRenderFrame::Render(mFrames[3], mManager, list, colour, GUIBlend::Alpha, nullptr);
    const float rowHeight = GetRowHeight();
    // The caption's offset in its row, as far as the row leaves room for the
    // whole line.
    const float textY = std::max(0.0f, std::min(mListTextY, rowHeight - GUILineHeight(mFont)));
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        float top = list.top + mListMargin + float(i) * rowHeight;
        // Stops at the first row that would not fit whole, which happens when the greatest height
        // cuts the list short.
        if (top + rowHeight > list.bottom)
            break;
        Rect row(list.left + mListMargin, top, list.right - mListMargin, top + rowHeight);
        // The highlight is queued before the caption so that the text comes on top of it.
        if (int(i) == mHover)
            mManager->AddRenderItem(row, nullptr, GUIBlend::Alpha, Rect(0, 0, 1, 1), mHoverColour, nullptr,
                                    GUIFilter::Point);
        QueueColouredText(mManager, mFont, mItems[i].mCaption.GetText(), row.left + mListTextX, top + textY,
                          mTextColour, &row);
    }
}
