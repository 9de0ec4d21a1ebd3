/*
 * Shows rows of equal height in a scrolled view and turns pointer events into a selection and
 * callbacks. Rows are found by arithmetic on the pointer, the row height and the scroll position,
 * and Render uses the same numbers to place them. A press records and selects its row; the later
 * click or double click is accepted only if it matches the recorded presses. The list owns its
 * elements and one use of each type's texture, while the selected, hovered and pressed rows are
 * plain indices that must be adjusted whenever rows go away.
 */
#include "platform/gui/guiListBox.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/guiGraphics.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"

GUIListBox::GUIListBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, false);
    // Rows start as wide as the list and 20 high; the height of this rectangle is also the
    // scrolling step between rows.
    mItemRect = Rect(0.0f, 0.0f, rect.GetWidth(), 20.0f);
}

GUIListBox::~GUIListBox()
{
    ClearElements();
    for (GUIListBoxElementType& type : mTypes)
        GUIReleaseTexture(type.mTexture);
}

// The cells are parsed before the texture is shared, so a malformed cell returns with no use
// taken. Adding a name again replaces that type in place.
bool GUIListBox::AddElementType(const char* name, Texture* texture, const char* normal, const char* hover,
                                const char* selected)
{
    GUIListBoxElementType type;
    type.mName = name ? name : "";
    const char* cells[3] = {normal, hover, selected};
    for (int i = 0; i < 3; ++i)
    {
        if (!ParsePixelCell(cells[i], type.mIconCells[i]))
            return false;
    }
    // The caller drops its own reference after adding the type.
    type.mTexture = GUIShareTexture(texture);
    for (GUIListBoxElementType& existing : mTypes)
    {
        if (existing.mName == type.mName)
        {
            // The new use was taken above, before the old one is given back, so replacing a type
            // with the same texture does not let its last use go in between.
            if (existing.mTexture != nullptr)
                GUIReleaseTexture(existing.mTexture);
            // Keeping the slot keeps the type index stored in existing elements valid.
            existing = type;
            return true;
        }
    }
    mTypes.push_back(type);
    return true;
}

// The type name is looked up once, here, so the type must have been added before its elements. An
// unknown name leaves the index at -1, and the row is drawn without an icon. The list owns the
// returned element, which stays valid until it is removed or the list is cleared.
GUIListBoxElement* GUIListBox::AddElement(const char* type, const char* text, void* data)
{
    GUIListBoxElement* element = new GUIListBoxElement;
    element->mType.Set(type ? type : "");
    element->mText.Set(text ? text : "");
    element->mData = data;
    for (size_t i = 0; i < mTypes.size(); ++i)
    {
        if (mTypes[i].mName == element->mType.GetText())
            element->mTypeIndex = int(i);
    }
    mElements.push_back(element);
    return element;
}

void GUIListBox::ClearElements()
{
    for (GUIListBoxElement* element : mElements)
        delete element;
    mElements.clear();
    // The old indices would point past the emptied vector.
    mSelected = -1;
    mHover = -1;
    mPressed = -1;
    mPreviousPressed = -1;
    mPosition = 0.0f;
}

bool GUIListBox::RemoveElement(unsigned index)
{
    if (index >= mElements.size())
        return false;
    delete mElements[index];
    mElements.erase(mElements.begin() + index);
    // Indices past the removed row move up with their rows.
    auto follow = [index](int& row)
    {
        // With row 5 selected, removing row 3 makes the selection 4, while removing row 5 itself
        // makes it -1.
        if (row == int(index))
            row = -1;
        else if (row > int(index))
            --row;
    };
    follow(mSelected);
    follow(mHover);
    follow(mPressed);
    follow(mPreviousPressed);
    // Clamps again for the shorter list: ten rows of 20 in a view of 100 allow a position of 100,
    // nine rows only 80.
    SetPosition(mPosition);
    return true;
}

bool GUIListBox::RemoveElement(GUIListBoxElement* element)
{
    // Only addresses are compared, so a pointer that is not in the list is refused without being
    // read.
    auto it = std::find(mElements.begin(), mElements.end(), element);
    return element != nullptr && it != mElements.end() && RemoveElement(unsigned(it - mElements.begin()));
}

// The manager asks this before it sends a double click. Both points are looked up with the present
// scroll position, and two presses beside the rows do not pair.
bool GUIListBox::PairsPresses(float firstX, float firstY, float x, float y) const
{
    const int first = GetElementIndexAt(firstX, firstY);
    return first >= 0 && first == GetElementIndexAt(x, y);
}

GUIListBoxElement* GUIListBox::GetElement(unsigned index) const
{
    return index < mElements.size() ? mElements[index] : nullptr;
}

float GUIListBox::GetItemSize() const
{
    float h = mItemRect.GetHeight();
    // The height is used as a divisor for hit testing and drawing, so it must not be zero.
    return h > 0.0f ? h : 1.0f;
}

int GUIListBox::GetElementIndexAt(float x, float y) const
{
    if (!mRect.Contains(x, y))
        return -1;
    // Turns the screen point into a distance from the top of row 0. With the list at 100, no
    // offset, a position of 30 and y = 115 this is 45, which is row 2 at a height of 20.
    float local = y - mRect.top - mOffsetY + mPosition;
    if (local < 0.0f)
        return -1;
    int index = int(std::floor(local / GetItemSize()));
    return index >= 0 && index < int(mElements.size()) ? index : -1;
}

GUIListBoxElement* GUIListBox::GetSelectedElement() const
{
    return mSelected >= 0 ? GetElement(unsigned(mSelected)) : nullptr;
}

void GUIListBox::SetSelectedIndex(int index)
{
    mSelected = index >= 0 && index < int(mElements.size()) ? index : -1;
}

void GUIListBox::SetPosition(float position)
{
    float maximum = std::max(0.0f, GetScrollSize() - GetViewSize());
    // NaN would pass through the clamp unchanged and spoil the row arithmetic, so it becomes 0, as
    // do infinities.
    if (!std::isfinite(position))
        position = 0.0f;
    mPosition = std::clamp(position, 0.0f, maximum);
}

void GUIListBox::SetColumnText(GUIListBoxElement* element, unsigned column, const char* text)
{
    // The limit keeps a stray index from growing the vector without bound; column 64 is still
    // accepted.
    if (element == nullptr || column > 64)
        return;
    // Columns skipped on the way are filled with empty texts.
    if (element->mColumnTexts.size() <= column)
        element->mColumnTexts.resize(column + 1);
    element->mColumnTexts[column].Set(text ? text : "");
}

void GUIListBox::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    if (event == nullptr || IsDestroyed())
        return;
    // A new press ends any wait for the release of an earlier double click.
    mSkipClick = false;
    // The older row must be saved before mPressed is overwritten, because OnDoubleClick compares
    // against it. A press beside the rows records -1 and leaves the selection alone.
    mPreviousPressed = mPressed;
    mPressed = GetElementIndexAt(event->mScreenX, event->mScreenY);
    if (mPressed >= 0)
        mSelected = mPressed;
}

void GUIListBox::OnClick(GUIEvent* event)
{
    GUIElement2::OnClick(event);
    if (event == nullptr || IsDestroyed())
        return;
    int index = GetElementIndexAt(event->mScreenX, event->mScreenY);
    bool skip = mSkipClick;
    // Cleared before the checks, so the mark swallows one click at most, whether or not that click
    // would have counted.
    mSkipClick = false;
    // The release of a double click is not another click.
    if (skip || index < 0 || index != mPressed || !mOnClick)
        return;
    Callback callback = mOnClick;
    callback(*this, *mElements[index]);
}

// The manager sends the second press to OnMouseDown first, so by now mPreviousPressed holds the
// row of the first press.
void GUIListBox::OnDoubleClick(GUIEvent* event)
{
    GUIElement2::OnDoubleClick(event);
    if (event == nullptr || IsDestroyed())
        return;
    int index = GetElementIndexAt(event->mScreenX, event->mScreenY);
    // Two quick presses on two rows are two clicks, not a double click on the second.
    if (index < 0 || index != mPreviousPressed || !mOnDoubleClick)
        return;
    // Set before the callback, since the release that follows will still arrive as a click.
    mSkipClick = true;
    // The callback may clear or refill the list: the element is valid only for the call.
    Callback callback = mOnDoubleClick;
    callback(*this, *mElements[index]);
}

void GUIListBox::OnMouseMove(GUIEvent* event)
{
    GUIElement2::OnMouseMove(event);
    if (event != nullptr && !IsDestroyed())
        mHover = GetElementIndexAt(event->mScreenX, event->mScreenY);
}

void GUIListBox::OnMouseOut(GUIEvent* event)
{
    GUIElement2::OnMouseOut(event);
    mHover = -1;
}

void GUIListBox::Render()
{
    if (mElements.empty())
        return;
    float itemSize = GetItemSize();
    // Starts at the first row that can show: position 50 with rows of 20 starts at row 2, whose
    // top lies 10 above the view. The clip to the list cuts that part off.
    int first = std::max(0, int(std::floor(mPosition / itemSize)));
    float top = mRect.top + mOffsetY - mPosition;
    for (int i = first; i < int(mElements.size()); ++i)
    {
        float rowTop = top + float(i) * itemSize;
        if (rowTop >= mRect.bottom)
            break;
        const GUIListBoxElement* element = mElements[i];
        // The selected look wins over the hover look when a row is both.
        int state = i == mSelected ? Selected : (i == mHover ? Hover : Normal);
        float rowLeft = mRect.left + mOffsetX;
        Rect row(rowLeft + mItemRect.left, rowTop + mItemRect.top, rowLeft + mItemRect.right,
                 rowTop + mItemRect.bottom);
        // A fully transparent background is not queued at all.
        if ((mBackgroundColours[state] >> 24) != 0)
            mManager->AddRenderItem(row, nullptr, GUIBlend::Alpha, Rect(0, 0, 1, 1), mBackgroundColours[state], &mRect,
                                    GUIFilter::Point);
        if (element->mTypeIndex >= 0)
        {
            const GUIListBoxElementType& type = mTypes[element->mTypeIndex];
            float texW = 1.0f, texH = 1.0f;
            GUITextureSize(type.mTexture, texW, texH);
            const Rect& cell = type.mIconCells[state];
            // Pixels become fractions of the texture: a cell from 16 to 32 in a texture 64 wide
            // gives 0.25 to 0.5.
            Rect uv(cell.left / texW, cell.top / texH, cell.right / texW, cell.bottom / texH);
            Rect icon(rowLeft + mIconRect.left, rowTop + mIconRect.top, rowLeft + mIconRect.right,
                      rowTop + mIconRect.bottom);
            mManager->AddRenderItem(icon, type.mTexture, GUIBlend::Alpha, uv, GetDrawColour(), &mRect,
                                    GUIFilter::Point);
        }
        // The text is cut to its own rectangle as well as to the list, so it cannot run into other
        // parts of the row or past the view.
        Rect textClip = IntersectRects(mRect, Rect(rowLeft + mTextRect.left, rowTop + mTextRect.top,
                                                   rowLeft + mTextRect.right, rowTop + mTextRect.bottom));
        QueueColouredText(mManager, mFont, element->mText.GetText(), rowLeft + mTextRect.left, rowTop + mTextRect.top,
                          mFontColours[state], &textClip);
        // Texts without a matching column are kept but not drawn. A column's text is cut at the
        // list's right side and the row's height, not at the next column.
        for (size_t c = 0; c < element->mColumnTexts.size() && c < mColumns.size(); ++c)
        {
            float x = rowLeft + mColumns[c];
            Rect columnClip = IntersectRects(mRect, Rect(x, rowTop, mRect.right, rowTop + itemSize));
            QueueColouredText(mManager, mFont, element->mColumnTexts[c].GetText(), x, rowTop + mTextRect.top,
                              mFontColours[state], &columnClip);
        }
    }
}

void GUIListBox::UseMenuColours()
{
    mFontColours[0] = 0xFFCDC6C3;
    mFontColours[1] = 0xFFFFFFFF;
    mFontColours[2] = 0xFFFFFFFF;
    // Zero alpha, so Render queues no background for normal rows; the other two have an alpha of
    // 17 and 68 out of 255.
    mBackgroundColours[0] = 0;
    mBackgroundColours[1] = 0x11FFFFFF;
    mBackgroundColours[2] = 0x44FFFFFF;
}
