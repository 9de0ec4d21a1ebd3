#pragma once

#include "platform/gui/guiElement2.h"

#include <cstdint>

class GUIRenderFrame;

// An element that draws a frame over its rectangle: the bars, boxes and
// backgrounds of the interface. The box owns its frame; a creator that only
// lends one clears mFrame before destroying the box.
class GUIFrameBox : public GUIElement2
{
public:
    GUIFrameBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIFrameBox() override;

    void Render() override;

    GUIRenderFrame* mFrame = nullptr;
    uint32_t mColour = 0xFFFFFFFF;
};
