#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/guiElement2.h"

class FontDescription2;
class Texture;
class GUIListBox;

// One entry of a list box: its type (which icons it shows), its text, the
// texts of further columns and a pointer the caller owns.
struct GUIListBoxElement
{
    String mType;
    String mText;
    void* mData = nullptr;
    std::vector<String> mColumnTexts;
    int mTypeIndex = -1;

    const char* GetType() const { return mType.GetText(); }
    const char* GetText() const { return mText.GetText(); }
    void* GetData() const { return mData; }
};

// A kind of entry: three icon cells (normal, under the pointer, selected)
// of a texture, in pixels.
struct GUIListBoxElementType
{
    std::string mName;
    Texture* mTexture = nullptr;
    Rect mIconCells[3];
};

// A scrolled list of rows of one height. A row shows its type's icon, its
// text and its column texts; the row under the pointer and the selected row
// take their own font and background colours. A press selects the row under
// the pointer; the click callback follows the release, the double-click
// callback a second press on the same row within the manager's double-click
// time (a second press on another row is a first click there). The
// position (in pixels from the first row) is set by a scroll bar; the list
// does not use the wheel itself, so it reaches its window.
class GUIListBox : public GUIElement2
{
public:
    enum State
    {
        Normal = 0,
        Hover = 1,
        Selected = 2,
    };
    using Callback = std::function<void(GUIListBox& list, GUIListBoxElement& element)>;

    GUIListBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIListBox() override;

    // The icon cells are "x,y,w,h" in pixels of the texture; the list keeps
    // its own reference to the texture. False for a malformed cell.
    bool AddElementType(const char* name, Texture* texture, const char* normal, const char* hover,
                        const char* selected);
    GUIListBoxElement* AddElement(const char* type, const char* text, void* data);
    // Empties the list; the entries' data are the caller's to free first.
    void ClearElements();
    // Takes one row out (its data is the caller's); the selection and the
    // row under the pointer stay on their rows, and the position stays
    // within the shorter list. False for an index or element not in the list.
    bool RemoveElement(unsigned index);
    bool RemoveElement(GUIListBoxElement* element);

    unsigned GetElementCount() const { return unsigned(mElements.size()); }
    GUIListBoxElement* GetElement(unsigned index) const;
    // The row index at a screen point, or -1.
    int GetElementIndexAt(float x, float y) const;

    int GetSelectedIndex() const { return mSelected; }
    GUIListBoxElement* GetSelectedElement() const;
    // -1 clears the selection; no callback runs.
    void SetSelectedIndex(int index);
    int GetHoverIndex() const { return mHover; }

    // Scroll position in pixels, kept within 0 .. scroll size - view size.
    void SetPosition(float position);
    float GetPosition() const { return mPosition; }
    float GetViewSize() const { return mRect.GetHeight(); }
    float GetScrollSize() const { return float(mElements.size()) * GetItemSize(); }
    float GetItemSize() const;

    // Column x positions from the list's left side; entry column i is drawn at column i.
    void AddColumn(float x) { mColumns.push_back(x); }
    void SetColumnText(GUIListBoxElement* element, unsigned column, const char* text);

    bool PairsPresses(float firstX, float firstY, float x, float y) const override;
    void Render() override;
    // A control: it takes the mouse whatever the second flag says.
    bool TakesMouse() const override { return true; }
    void OnMouseDown(GUIEvent* event) override;
    void OnClick(GUIEvent* event) override;
    void OnDoubleClick(GUIEvent* event) override;
    void OnMouseMove(GUIEvent* event) override;
    void OnMouseOut(GUIEvent* event) override;

    // The menus' look: grey rows turning white under the pointer and when
    // selected, lit faintly under the pointer and more when selected.
    void UseMenuColours();

    FontDescription2* mFont = nullptr;
    uint32_t mFontColours[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t mBackgroundColours[3] = {0, 0, 0};
    // Row, icon and text rectangles of one row, from the row's top-left corner.
    Rect mItemRect = Rect(0.0f, 0.0f, 100.0f, 20.0f);
    Rect mIconRect = Rect(2.0f, 2.0f, 18.0f, 18.0f);
    Rect mTextRect = Rect(22.0f, 3.0f, 100.0f, 19.0f);
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    Callback mOnClick;
    Callback mOnDoubleClick;

private:
    std::vector<GUIListBoxElementType> mTypes;
    std::vector<GUIListBoxElement*> mElements;
    std::vector<float> mColumns;
    int mSelected = -1;
    int mHover = -1;
    int mPressed = -1;
    // The row of the press before the last one: a double click needs both on one row.
    int mPreviousPressed = -1;
    float mPosition = 0.0f;
    bool mSkipClick = false;
};
