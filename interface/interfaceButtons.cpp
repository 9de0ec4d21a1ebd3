/*
 * Builds the framed text buttons of the interface and gives them their sounds and hover effect.
 * CreateButton sets up its own frame and the four shared callbacks; the other makers go through
 * MakeButton, which sets the press sound, and then add their font, text and height. The caller's
 * action belongs in a mouse-up or click callback, because the mouse-down one is taken by the
 * sound. The hover pair keeps its state in the alpha byte of the element's colour.
 */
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
void SetAlpha(GUIElement2* element, uint32_t alpha)
{
    // Colour is stored as AARRGGBB, so the mask keeps red, green and blue while the top byte is
    // replaced.
    element->mColour = (element->mColour & 0x00FFFFFFu) | (alpha << 24);
}

GUIButton* MakeButton(const char* caption, const char* frameFile, const Rect& rect, GUIElement2* parent)
{
    // A button with a parent joins the parent's manager; one without goes to the global manager.
    GUIManager2* manager = parent != nullptr ? parent->GetManager() : gGlobalState.guiManager;
    GUIButton* button = new GUIButton(manager, caption, rect, parent);
    // Without a device the button is still made, but keeps no frame from here.
    if (gApplication.mDevice != nullptr)
    {
        GUIRenderFrame* frame = new GUIRenderFrame(gApplication.mDevice);
        // A frame that cannot be read is logged and still given to the button, so callers get a
        // button either way.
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

void ButtonClickSound(GUIElement2*, GUIEvent*)
{
    InterfaceSounds::PlayClick();
}

void ButtonNoAction(GUIElement2*, GUIEvent*) {}

void ButtonMouseOver(GUIElement2* element, GUIEvent*)
{
    // The test for exactly 255 protects fades: a button at alpha 128 stays at 128, while an opaque
    // one drops to 220.
    if (element != nullptr && (element->mColour >> 24) == 255)
        SetAlpha(element, 220);
}

void ButtonMouseOut(GUIElement2* element, GUIEvent*)
{
    // Alpha 220 serves as the mark left by ButtonMouseOver, so other values are not forced to
    // opaque here.
    if (element != nullptr && (element->mColour >> 24) == 220)
        SetAlpha(element, 255);
}

GUIButton* CreateButton(const char* caption, Rect& rect, GUIElement2* parent)
{
    // This writes through the caller's rect, so a caller stacking buttons can read the new bottom
    // afterwards.
    rect.bottom = rect.top + 42.0f;
    GUIRenderFrame* frame = new GUIRenderFrame(gApplication.mDevice);
    frame->FromFile("system/buttonActive.xml");
    GUIButton* button = new GUIButton(gGlobalState.guiManager, caption, rect, parent);
    button->mFont = gClientFonts.mSmallFont;
    button->SetFrame(frame, true);
    button->SetText(caption);
    button->mTextOffsetX += 2.0f;
    button->SetCallback(GUIEventType::MouseUp, ButtonNoAction);
    button->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
    button->SetCallback(GUIEventType::MouseOver, ButtonMouseOver);
    button->SetCallback(GUIEventType::MouseOut, ButtonMouseOut);
    // Drawn in its colour, so that hovering and fades show.
    button->mColourFlag = true;
    return button;
}

GUIButton* CreateInterfaceButton(const char* caption, const Rect& rect, GUIElement2* parent)
{
    // The height is fixed on a copy, which leaves the caller's rect as it was.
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
    // Without the font the width stays 0, and so the link's rect has no width.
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
