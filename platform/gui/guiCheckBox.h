#pragma once

#include <functional>

#include "platform/gui/guiElement2.h"

class Texture;

// A box that a release over it ticks or unticks. It shows one of six cells
// of its texture: normal, under the pointer and pressed, each unticked and
// ticked. A click changes the state first, then calls the change callback
// with the new state, then the mouse-up callback; SetChecked calls neither.
class GUICheckBox : public GUIElement2
{
public:
    enum Cell
    {
        UncheckedNormal = 0,
        UncheckedHover,
        UncheckedPressed,
        CheckedNormal,
        CheckedHover,
        CheckedPressed,
        CellCount,
    };

    GUICheckBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUICheckBox() override;

    // The box keeps its own use of the texture.
    void SetTexture(Texture* texture);
    Texture* GetTexture() const { return mTexture; }
    // Six cells' top-left corners in pixels, in Cell order; cells are size x size.
    void SetTextureCoords(const float (&cells)[CellCount][2], float size = 12.0f);
    const Rect& GetCellRect(Cell cell) const { return mCells[cell]; }
    // The cell the box shows now.
    Cell GetCurrentCell() const;

    bool IsChecked() const { return mChecked; }
    void SetChecked(bool checked) { mChecked = checked; }

    void OnMouseDown(GUIEvent* event) override;
    void OnMouseUp(GUIEvent* event) override;
    void OnCaptureEnd() override;
    void Render() override;
    // A control: it takes the mouse whatever the second flag says.
    bool TakesMouse() const override { return true; }

    std::function<void(GUICheckBox* box, bool checked)> mOnChange;

private:
    Texture* mTexture = nullptr;
    Rect mCells[CellCount];
    bool mChecked = false;
    bool mPressed = false;
};
