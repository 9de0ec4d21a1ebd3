#include "interface/interfaceButtons.h"

#include "app/application.h"
#include "client/clientFonts.h"
#include "interface/interfaceSounds.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "util/log.h"
#include "world/globalState.h"

namespace
{
GUIButton* MakeButton(const char* caption, const char* frameFile, const Rect& rect, GUIElement2* parent)
{
    GUIManager2* manager = parent != nullptr ? parent->GetManager() : gGlobalState.guiManager;
    GUIButton* button = new GUIButton(manager, caption, rect, parent);
    if (gApplication.mDevice != nullptr)
    {
        GUIRenderFrame* frame = new GUIRenderFrame(gApplication.mDevice);
        if (!frame->FromFile(frameFile))
            LogWarning("The button frame %s could not be read", frameFile);
        button->SetFrame(frame, true);
    }
    button->SetCallback(GUIEventType::MouseDown,
                        [](GUIElement2*, GUIEvent*)
                        {
                            InterfaceSounds::Load();
                            InterfaceSounds::PlayClick();
                        });
    return button;
}
} // namespace

GUIButton* CreateInterfaceButton(const char* caption, const Rect& rect, GUIElement2* parent)
{
    Rect r = rect;
    r.bottom = r.top + 42.0f;
    GUIButton* button = MakeButton(caption, "system/buttonActive.xml", r, parent);
    button->mFont = gClientFonts.mSmallFont;
    button->SetText(caption);
    button->mTextOffsetX += 2.0f;
    return button;
}

GUIButton* CreateInterfaceLinkButton(const char* caption, const Rect& rect, GUIElement2* parent)
{
    float width = 0.0f;
    float height = 0.0f;
    if (gClientFonts.mFont != nullptr)
        MeasureColouredText(gClientFonts.mFont, caption, width, height);
    Rect r = rect;
    r.bottom = r.top + 16.0f;
    r.right = r.left + width;
    GUIButton* button = MakeButton(caption, "system/linkButton.xml", r, parent);
    button->mFont = gClientFonts.mFont;
    button->SetText(caption);
    return button;
}

GUIButton* CreateFramedButton(const char* caption, const char* frameFile, const Rect& rect, GUIElement2* parent)
{
    Rect r = rect;
    r.bottom = r.top + 43.0f;
    GUIButton* button = MakeButton(caption, frameFile, r, parent);
    button->mFont = gClientFonts.mFont;
    button->SetText(caption);
    return button;
}
