#pragma once

#include <functional>
#include <vector>

#include "platform/gui/guiElement2.h"

class FontDescription2;
class GUIRenderFrame;

// A closed box showing the chosen item; a click opens the list of items
// below it, a click on an item chooses it and closes the list, a click
// anywhere else closes it. Choosing another item than the current one calls
// the change callback with the item's id; SetSelected calls nothing.
class GUISelectBox : public GUIElement2
{
public:
    struct Item
    {
        String mId;
        String mCaption;
    };

    GUISelectBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUISelectBox() override;

    void AddItem(const char* id, const char* caption);
    void ClearItems();
    // Chooses the item with that id (exact match); false when none has it.
    bool SetSelected(const char* id);
    // The chosen item's id, "" when none is chosen.
    const char* GetSelected() const;
    int GetSelectedIndex() const { return mSelected; }
    unsigned GetItemCount() const { return unsigned(mItems.size()); }
    const Item* GetItem(unsigned index) const { return index < mItems.size() ? &mItems[index] : nullptr; }

    bool IsOpen() const { return mOpen; }
    void Open();
    void Close() { mOpen = false; }
    // The opened list on the screen, and the item at a screen point (-1 for none).
    Rect GetListRect() const;
    int GetItemIndexAt(float x, float y) const;
    // The list's rows are mItemHeight apart, or further when the font's
    // lines are taller, so that every caption shows whole.
    float GetRowHeight() const;

    // The frames belong to the box from here on: the closed box with the
    // pointer away, over it and pressed, and the opened list.
    void SetFrames(GUIRenderFrame* out, GUIRenderFrame* over, GUIRenderFrame* down, GUIRenderFrame* list);

    bool ContainsPoint(float x, float y) override;
    void Update(float dt) override;
    void Render() override;
    // The opened list is the manager's popup: it lies over everything else,
    // outside a clipping parent, and takes the clicks of what it covers.
    void RenderPopup() override;
    bool PopupContains(float x, float y) const override;
    // A control: it takes the mouse whatever the second flag says.
    bool TakesMouse() const override { return true; }
    void OnMouseDown(GUIEvent* event) override;
    void OnMouseUp(GUIEvent* event) override;
    void OnMouseMove(GUIEvent* event) override;
    void OnCaptureEnd() override;

    FontDescription2* mFont = nullptr;
    uint32_t mTextColour = 0xFFFFFFFF;
    uint32_t mHoverColour = 0x33FFFFFF;
    // Layout, in this order: list row height, caption offsets from the box's
    // top-left corner, the list's width, its greatest height, the list text's
    // offsets inside a row and the list's inner margin; the flag opens the
    // list below the box (above it when clear).
    float mItemHeight = 16.0f;
    float mTextOffsetX = 6.0f;
    float mTextOffsetY = 6.0f;
    float mListWidth = 0.0f;
    float mMaxListHeight = 1000.0f;
    float mListTextX = 4.0f;
    float mListTextY = 1.0f;
    float mListMargin = 4.0f;
    bool mOpensDown = true;

    std::function<void(GUISelectBox* box, const char* id)> mOnChange;

private:
    std::vector<Item> mItems;
    GUIRenderFrame* mFrames[4] = {nullptr, nullptr, nullptr, nullptr};
    int mSelected = -1;
    int mHover = -1;
    bool mOpen = false;
    bool mPressed = false;
    bool mOpenedThisPress = false;
};
