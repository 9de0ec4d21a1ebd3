/*
 * Queues one tinted, textured rectangle with the GUI manager each time the element is rendered,
 * using the cell and blend mode its creator set.
 */
#include "interface/guiImage.h"

#include "platform/gui/guiManager2.h"

GUIImage::GUIImage(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlag(FlagReceivesMouse, true);
}

GUIImage::~GUIImage() = default;

void GUIImage::Render()
{
    const Rect cell(mImage.mLeft, mImage.mTop, mImage.mRight, mImage.mBottom);
    GetManager()->AddRenderItem(GetRect(), mImage.mTexture, int(mBlendMode), cell, mColour, nullptr, GUIFilter::Linear);
}
