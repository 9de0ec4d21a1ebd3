/*
 * The box keeps a ticked state and a pressed state, and picks its picture from them and from the
 * pointer's place at each Render. A press sets only the pressed state; the release flips the tick
 * and reports it.
 */
#include "platform/gui/guiCheckBox.h"

#include "platform/gui/guiGraphics.h"
#include "platform/gui/guiManager2.h"

GUICheckBox::GUICheckBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, false);
}

GUICheckBox::~GUICheckBox()
{
    GUIReleaseTexture(mTexture);
}

void GUICheckBox::SetTexture(Texture* texture)
{
    // The new use is taken before the old one is given back, so setting the same texture again
    // never leaves it without a use.
    Texture* shared = GUIShareTexture(texture);
    GUIReleaseTexture(mTexture);
    mTexture = shared;
}

void GUICheckBox::SetTextureCoords(const float (&cells)[CellCount][2], float size)
{
    for (int i = 0; i < CellCount; ++i)
        mCells[i] = Rect(cells[i][0], cells[i][1], cells[i][0] + size, cells[i][1] + size);
}

GUICheckBox::Cell GUICheckBox::GetCurrentCell() const
{
    // Pressed wins over hover, and each group of three keeps the same order: ticked and pressed is
    // 3 + 2, CheckedPressed.
    int base = mChecked ? CheckedNormal : UncheckedNormal;
    if (mPressed)
        return Cell(base + 2);
    if (mMouseOver)
        return Cell(base + 1);
    return Cell(base);
}

void GUICheckBox::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    mPressed = true;
}

void GUICheckBox::OnMouseUp(GUIEvent* event)
{
    mPressed = false;
    mChecked = !mChecked;
    if (mOnChange)
    {
        // The copy keeps the running function alive if it replaces mOnChange.
        auto callback = mOnChange;
        callback(this, mChecked);
    }
    // The change callback may have destroyed the box, and then the mouse-up callback is not run.
    if (!IsDestroyed())
        GUIElement2::OnMouseUp(event);
}

void GUICheckBox::OnCaptureEnd()
{
    mPressed = false;
}

void GUICheckBox::Render()
{
    float texW = 1.0f, texH = 1.0f;
    GUITextureSize(mTexture, texW, texH);
    const Rect& cell = mCells[GetCurrentCell()];
    Rect uv(cell.left / texW, cell.top / texH, cell.right / texW, cell.bottom / texH);
    mManager->AddRenderItem(mRect, mTexture, GUIBlend::Alpha, uv, GetDrawColour(), nullptr, GUIFilter::Point);
}
