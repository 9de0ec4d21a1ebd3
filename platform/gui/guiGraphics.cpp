#include "platform/gui/guiGraphics.h"

#include "platform/gui/guiManager2.h"

// The graphics layer's textures and fonts are not in the tree yet: until
// they are, nothing is loaded, measured or drawn, and the interface works
// on its logic alone (as it does on a device-less server).

Texture* GUIAcquireTexture(Device3D*, const char*)
{
    return nullptr;
}

void GUIReleaseTexture(Texture*& texture)
{
    texture = nullptr;
}

Texture* GUIShareTexture(Texture*)
{
    return nullptr;
}

bool GUITextureSize(const Texture*, float& width, float& height)
{
    width = 1.0f;
    height = 1.0f;
    return false;
}

void GUIMeasureText(FontDescription2*, const char*, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
}

float GUILineHeight(FontDescription2*)
{
    return 0.0f;
}

void GUIDrawRectangle(Device3D*, const GUIRenderItem&) {}
void GUIDrawText(Device3D*, const GUIRenderItem&) {}

TriangleList* GUIGlyphList(Device3D*)
{
    return nullptr;
}
