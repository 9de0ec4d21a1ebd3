#pragma once

#include "platform/gui/guiElement2.h"

#include <functional>

class Device3D;
class Texture;

// The level editor's own interface elements: the strip behind the bottom
// bar, the palette, the material picker and the height-brush picker. Each
// takes its clicks and changes the level editor's state.

// The dark strip along the bottom of the screen behind the bar buttons. It
// never takes the mouse: its rectangle is kept off the screen.
class GUIEditorBottom : public GUIElement2
{
public:
    GUIEditorBottom(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent, Device3D* device,
                    Texture* barTexture);
    void Render() override;
    void OnMouseOver(GUIEvent*) override {}

private:
    Device3D* mDevice;
    // Not owned: the editor's windows hold the bar texture.
    Texture* mBarTexture;
};

// The 256 colours as 16 x 16 cells of 8 pixels; a click picks the colour
// under it, marked by a small frame.
class GUIPalette : public GUIElement2
{
public:
    GUIPalette(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent, Device3D* device);
    ~GUIPalette() override;
    void Render() override;
    void OnMouseUp(GUIEvent* event) override;

    // Runs after a pick (objects mode recolours the selection); may be empty.
    std::function<void()> mOnPick;

private:
    Device3D* mDevice;
    Texture* mPaletteTexture;
    Texture* mMarkerTexture;
};

// The terrain materials as cells of 32 pixels, four to a row; a click on a
// material's cell makes it the painting material.
class GUIMaterial : public GUIElement2
{
public:
    GUIMaterial(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent, Device3D* device);
    ~GUIMaterial() override;
    void Render() override;
    void OnMouseUp(GUIEvent* event) override;

    // The chosen cell's corner inside the element.
    float mMarkerX = 0.0f;
    float mMarkerY = 0.0f;

private:
    Device3D* mDevice;
    Texture* mMaterialTexture;
    Texture* mMarkerTexture;
};

// The height brushes: the three tools along the top (raise and lower at 0,
// flatten at 32, smooth at 64), the stamps in 16-pixel cells at row 96 and
// the four sizes at row 112.
class GUIHeightBrush : public GUIElement2
{
public:
    GUIHeightBrush(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent, Device3D* device);
    ~GUIHeightBrush() override;
    void Render() override;
    void OnMouseUp(GUIEvent* event) override;

private:
    Device3D* mDevice;
    Texture* mBrushTexture;
    Texture* mMarker32;
    Texture* mMarker16;
};
