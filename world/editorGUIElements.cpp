/*
 * Draws the level editor's own interface elements and turns mouse releases on them into changes of
 * gLevelEditor, the state they share. The palette and the height-brush picker read that state back
 * when they draw, so a choice made by key is marked just like a click; the material picker keeps
 * its marker itself. The three pickers load their pictures in the constructor and give them back
 * in the destructor. Mouse positions are compared as offsets inside the element, and drawing adds
 * the element's corner to the same offsets.
 */
#include "world/editorGUIElements.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/gui/guiManager2.h"
#include "world/levelEditor.h"

#include <algorithm>

namespace
{
// Null without a device, so an element can be built with no graphics at all.
Texture* LoadPicture(Device3D* device, const char* file)
{
    return device != nullptr ? device->GetTexture(file, TextureFlags::SingleLevel) : nullptr;
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void ReleasePicture(Device3D* device, Texture*& texture)
{
    if (device != nullptr && texture != nullptr)
        device->Release(texture);
    texture = nullptr;
}

// Stretches the whole texture over the rectangle, in white so that its own colours show.
void DrawPicture(GUIManager2* manager, Texture* texture, float x, float y, float w, float h, int blend, int filter)
{
    manager->AddRenderItem(Rect(x, y, x + w, y + h), texture, blend, Rect(0.0f, 0.0f, 1.0f, 1.0f), 0xFFFFFFFF, nullptr,
                           filter);
}
} // namespace

GUIEditorBottom::GUIEditorBottom(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent,
                                 Device3D* device, Texture* barTexture)
    : GUIElement2(manager, name, rect, parent), mDevice(device), mBarTexture(barTexture)
{
    SetFlag(FlagReceivesMouse, true);
}

void GUIEditorBottom::Render()
{
    if (mDevice == nullptr)
        return;
    const float w = float(mDevice->GetViewportWidth());
    const float h = float(mDevice->GetViewportHeight());
    // Left of its right edge: the strip is drawn but never under the mouse.
    mRect = Rect(w, h - 54.0f, 255.0f, h);
    // The strip is the texture from pixel row 203 down. For a height of 256 the top edge is 203 /
    // 256, about 0.79; that height also stands in when there is no texture to ask.
    const float height = mBarTexture != nullptr ? float(mBarTexture->GetHeight()) : 256.0f;
    const Rect strip(0.0f, 203.0f / height, 1.0f, 1.0f);
    // Tiles of 255 pixels until the width is covered: a viewport 1024 wide takes five, the last
    // starting at 1020 and running past the right edge.
    for (float x = 0.0f; x < w; x += 255.0f)
    {
        mManager->AddRenderItem(Rect(x, h - 54.0f, x + 255.0f, h), mBarTexture, GUIBlend::Alpha, strip, 0xFFFFFFFF,
                                nullptr, GUIFilter::Linear);
    }
}

GUIPalette::GUIPalette(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent, Device3D* device)
    : GUIElement2(manager, name, rect, parent), mDevice(device),
      mPaletteTexture(LoadPicture(device, "system/textures/palette.dds")),
      mMarkerTexture(LoadPicture(device, "system/textures/guiSelect16x16.dds"))
{
    SetFlag(FlagReceivesMouse, true);
    // A new palette starts on colour 255, the cell in column 15 of row 15.
    gLevelEditor.mColourIndex = 255;
}

GUIPalette::~GUIPalette()
{
    ReleasePicture(mDevice, mPaletteTexture);
    ReleasePicture(mDevice, mMarkerTexture);
}

void GUIPalette::Render()
{
    DrawPicture(mManager, mPaletteTexture, mRect.left, mRect.top, mRect.GetWidth(), mRect.GetHeight(), GUIBlend::None,
                GUIFilter::Point);
    // The index splits into column and row: 37 is column 5 of row 2, so the marker sits 40 pixels
    // right and 16 down.
    const uint8_t index = gLevelEditor.mColourIndex;
    DrawPicture(mManager, mMarkerTexture, mRect.left + float(index % 16) * 8.0f, mRect.top + float(index / 16) * 8.0f,
                8.0f, 8.0f, GUIBlend::Alpha, GUIFilter::Linear);
}

void GUIPalette::OnMouseUp(GUIEvent* event)
{
    GUIElement2::OnMouseUp(event);
    // The casts below cut towards zero, so without this test a release at -3 would count as cell
    // 0.
    if (event == nullptr || event->mX < 0.0f || event->mY < 0.0f)
        return;
    // The reverse of the split in Render: a release at (43, 20) is column 5, row 2, which gives
    // 37.
    gLevelEditor.mColourIndex = uint8_t(int(event->mX / 8.0f) + 16 * int(event->mY / 8.0f));
    // Runs after the index is stored, so the callback sees the new colour. Calling an empty
    // std::function would throw.
    if (mOnPick)
        mOnPick();
}

GUIMaterial::GUIMaterial(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent,
                         Device3D* device)
    : GUIElement2(manager, name, rect, parent), mDevice(device),
      mMaterialTexture(LoadPicture(device, "system/textures/material.dds")),
      mMarkerTexture(LoadPicture(device, "system/textures/guiSelect32x32.dds"))
{
    SetFlag(FlagReceivesMouse, true);
    // Material 0 goes with the marker's starting corner (0, 0).
    gLevelEditor.mMaterial = 0;
}

GUIMaterial::~GUIMaterial()
{
    ReleasePicture(mDevice, mMaterialTexture);
    ReleasePicture(mDevice, mMarkerTexture);
}

void GUIMaterial::Render()
{
    DrawPicture(mManager, mMaterialTexture, mRect.left, mRect.top, mRect.GetWidth(), mRect.GetHeight(), GUIBlend::None,
                GUIFilter::Linear);
    // The marker follows the last accepted click and not mMaterial, so code that sets the material
    // elsewhere has to move the marker too.
    DrawPicture(mManager, mMarkerTexture, mRect.left + mMarkerX, mRect.top + mMarkerY, 32.0f, 32.0f, GUIBlend::Alpha,
                GUIFilter::Linear);
}

void GUIMaterial::OnMouseUp(GUIEvent* event)
{
    GUIElement2::OnMouseUp(event);
    if (event == nullptr || event->mX < 0.0f || event->mY < 0.0f)
        return;
    // A release at (70, 40) is column 2, row 1, which asks for material 6 and would put the marker
    // at (64, 32). A refused cell leaves the marker where it was.
    const int column = int(event->mX / 32.0f);
    const int row = int(event->mY / 32.0f);
    // Only the cells of the terrain's materials are taken.
    if (gLevelEditor.PickMaterialCell(column, row))
    {
        mMarkerX = 32.0f * float(column);
        mMarkerY = 32.0f * float(row);
    }
}

GUIHeightBrush::GUIHeightBrush(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent,
                               Device3D* device)
    : GUIElement2(manager, name, rect, parent), mDevice(device),
      mBrushTexture(LoadPicture(device, "system/textures/hmBrushesGUI.dds")),
      mMarker32(LoadPicture(device, "system/textures/guiSelect32x32.dds")),
      mMarker16(LoadPicture(device, "system/textures/guiSelect16x16.dds"))
{
    SetFlag(FlagReceivesMouse, true);
}

GUIHeightBrush::~GUIHeightBrush()
{
    ReleasePicture(mDevice, mBrushTexture);
    ReleasePicture(mDevice, mMarker32);
    ReleasePicture(mDevice, mMarker16);
}

void GUIHeightBrush::Render()
{
    const LevelEditor& editor = gLevelEditor;
    DrawPicture(mManager, mBrushTexture, mRect.left, mRect.top, mRect.GetWidth(), mRect.GetHeight(), GUIBlend::Alpha,
                GUIFilter::Linear);
    // A tool other than flatten or smooth puts the marker on the first cell.
    const float toolX = editor.mBrushTool == LevelEditor::kToolFlatten  ? 32.0f
                        : editor.mBrushTool == LevelEditor::kToolSmooth ? 64.0f
                                                                        : 0.0f;
    DrawPicture(mManager, mMarker32, mRect.left + toolX, mRect.top, 32.0f, 32.0f, GUIBlend::Alpha, GUIFilter::Linear);
    DrawPicture(mManager, mMarker16, mRect.left + 16.0f * float(editor.mStampIndex), mRect.top + 96.0f, 16.0f, 16.0f,
                GUIBlend::Alpha, GUIFilter::Linear);
    DrawPicture(mManager, mMarker16, mRect.left + 16.0f * float(editor.mStampSize), mRect.top + 112.0f, 16.0f, 16.0f,
                GUIBlend::Alpha, GUIFilter::Linear);
}

void GUIHeightBrush::OnMouseUp(GUIEvent* event)
{
    GUIElement2::OnMouseUp(event);
    if (event == nullptr)
        return;
    LevelEditor& editor = gLevelEditor;
    const float x = event->mX;
    const float y = event->mY;
    // The comparisons are strict, so a release exactly on 32 or 64, or right of the third cell,
    // keeps the current tool.
    if (y < 32.0f)
    {
        if (x > 0.0f && x < 32.0f)
            editor.mBrushTool = LevelEditor::kToolRaiseLower;
        else if (x > 32.0f && x < 64.0f)
            editor.mBrushTool = LevelEditor::kToolFlatten;
        else if (x > 64.0f && x < 96.0f)
            editor.mBrushTool = LevelEditor::kToolSmooth;
    }
    // With no stamps loaded, mStampCount - 1 would wrap to a huge number, so the count is tested
    // first. A release right of the last stamp takes the last one: with four stamps, x = 100 gives
    // 6, cut to 3.
    if (y > 95.0f && y < 112.0f && x >= 0.0f && editor.mStampCount > 0)
    {
        editor.SelectStamp(std::min(uint32_t(x / 16.0f), editor.mStampCount - 1));
    }
    // The band reaches just past the fourth cell; x = 64 would give 4 and is cut to size 3.
    if (y > 111.0f && x >= 0.0f && x < 65.0f)
    {
        editor.SelectStampSize(std::min(uint32_t(x / 16.0f), 3u));
    }
}
