#include "interface/guiToolTip.h"

#include "app/application.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"

GUIToolTip* gGUIToolTip = nullptr;

GUIToolTip::GUIToolTip(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlag(FlagRaiseOnClick, true);
    SetFlag(FlagReceivesMouse, true);
}

GUIToolTip::~GUIToolTip() = default;

void GUIToolTip::Update(float dt)
{
    // Drawn over every other element, including windows opened later.
    GetManager()->BringToFront(this);
}

void GUIToolTip::Render()
{
    if (mPendingText.GetLength() == 0)
        return;
    mShownText = mPendingText;
    mPendingText = "";
    if (mFont == nullptr)
        return;
    mY += 10.0f;
    const Vector2 size = mFont->GetStringSize(mShownText.GetText());
    Rect box(mX, mY, mX + size.x + 16.0f, mY + size.y + 12.0f);
    // Near the right or bottom edge the box goes to the other side of the pointer.
    if (box.right > float(gApplication.mClientWidth))
        box.Move(-(size.x + 8.0f), 0.0f);
    if (box.bottom > float(gApplication.mClientHeight))
        box.Move(0.0f, -(size.y + 18.0f));
    mBox = box;
    GUIManager2* manager = GetManager();
    GUIRenderFrame::Render(mFrame, manager, box, 0xFFFFFFFF, GUIBlend::Alpha, nullptr);
    // The text's place in the box, down to its last line's foot.
    const Rect text(box.left + 8.0f, box.top + 6.0f, box.right - 8.0f, box.top + 6.0f + size.y);
    manager->AddRenderItem(mFont, mShownText.GetText(), text.left, text.top, 0xFFFFFFFF, &text);
}
