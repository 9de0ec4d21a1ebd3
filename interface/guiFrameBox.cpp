#include "interface/guiFrameBox.h"

#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"

GUIFrameBox::GUIFrameBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    // A box is something to point at: it keeps clicks from reaching the world.
    SetFlag(FlagReceivesMouse, true);
}

GUIFrameBox::~GUIFrameBox()
{
    delete mFrame;
    mFrame = nullptr;
}

void GUIFrameBox::Render()
{
    // A box without a frame draws nothing rather than failing: creators set
    // one right after construction, but a failed frame load leaves it empty.
    if (mFrame == nullptr)
        return;
    GUIRenderFrame::Render(mFrame, GetManager(), GetRect(), mColour, GUIBlend::Alpha, nullptr);
}
