#pragma once

#include "graphics/textureRect.h"
#include "platform/gui/guiElement2.h"

#include <cstdint>

// A textured rectangle: pictures and icons of the screens. The creator sets
// the texture and its cell; the texture is borrowed.
class GUIImage : public GUIElement2
{
public:
    GUIImage(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIImage() override;

    void Render() override;

    TextureRect mImage;
    uint32_t mBlendMode = 4; // GUIBlend::Alpha
    uint32_t mColour = 0xFFFFFFFF;
};
