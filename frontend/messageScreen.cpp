/*
 * Shows one text in a window and goes to the start screen on OK, on Escape, or at once when there
 * is no window. ShowMessage prepares the text, and Enter sizes the window by it, so ShowMessage
 * must run before the screen is entered. The text and the window's elements are shared through
 * gMessageScreenState; Frame draws the text itself, over the window.
 */
#include "frontend/messageScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientFonts.h"
#include "client/clientText.h"
#include "client/clientTextures.h"
#include "client/screen.h"
#include "frontend/frontEndWidgets.h"
#include "interface/layoutText.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "platform/input/keyboard.h"
#include "world/globalState.h"

#include <string>
#include <vector>

MessageScreenState gMessageScreenState;

const Screen kMessageScreen = {MessageScreen::Enter, MessageScreen::Frame, MessageScreen::Leave, nullptr, nullptr};

namespace
{
constexpr int kEscape = 1;

// Without a font nothing can be measured and the height is 0, which still leaves a window with its
// title and button.
float WrappedHeight()
{
    float width = 0.0f;
    float height = 0.0f;
    if (gClientFonts.mFont != nullptr)
        MeasureColouredText(gClientFonts.mFont, gMessageScreenState.mWrappedMessage.GetText(), width, height);
    return height;
}
} // namespace

void ShowMessage(const char* text)
{
    MessageScreenState& state = gMessageScreenState;
    std::string expanded = text != nullptr ? text : "";
    ExpandTranslatedText(expanded);
    state.mMessage.Set(expanded.c_str());
    state.mWrappedMessage.Set("");
    // Breaking lines needs the font's widths. Without a font the text is kept in one piece, so
    // mWrappedMessage is filled either way.
    if (gClientFonts.mFont != nullptr)
    {
        std::vector<LayoutWord> words;
        LayoutText(words, gClientFonts.mFont, MessageScreen::kTextWidth, state.mMessage.GetText(),
                   state.mWrappedMessage);
    }
    else
        state.mWrappedMessage.Set(state.mMessage.GetText());
}

namespace MessageScreen
{
void Enter()
{
    MessageScreenState& state = gMessageScreenState;
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui == nullptr)
        return;
    // The window grows with the text. For a text 60 high it is 210 high; the text runs from 50 to
    // 110 and the button starts at 140. The width of 420 is kTextWidth plus a margin of 20 on each
    // side.
    const float height = WrappedHeight();
    state.mWindow = new GUIWindow(gui, "", Rect(0.0f, 0.0f, 420.0f, height + 150.0f), nullptr);
    state.mWindow->LoadWindowStyle("system/window.xml", gApplication.mDevice);
    state.mTitle = new GUIText(gui, "", Rect(0.0f, 0.0f, 0.0f, 0.0f), state.mWindow);
    state.mTitle->SetFont(gClientFonts.mFont);
    state.mTitle->SetText(Language::Translate("game.ui.message"));
    state.mTitle->MoveBy(20.0f, 14.0f);
    Rect rect(0.0f, 0.0f, 120.0f, 0.0f);
    state.mOkButton = CreateButton(Language::Translate("ok"), rect, state.mWindow);
    state.mOkButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnOk(); });
    state.mOkButton->MoveBy(150.0f, height + 80.0f);
}

void Layout()
{
    GUIWindow* window = gMessageScreenState.mWindow;
    if (window == nullptr)
        return;
    const Rect& rect = window->GetRect();
    // Half the width is the fixed 210, but the height depends on the message and is read from the
    // window.
    window->MoveTo(float(gApplication.mClientWidth) / 2.0f - 210.0f,
                   float(gApplication.mClientHeight) / 2.0f - (rect.bottom - rect.top) / 2.0f);
}

void OnOk()
{
    gPendingScreen = gStartScreen;
}

void Frame()
{
    MessageScreenState& state = gMessageScreenState;
    // Enter makes no window without a GUI; the screen would then have no button to leave it by.
    if (state.mWindow == nullptr)
    {
        gPendingScreen = gStartScreen;
        return;
    }
    // Layout and input run even without a device, so the screen can be left.
    Layout();
    FrontEndGuiInput();
    if (gApplication.mKeyboard != nullptr && gApplication.mKeyboard->WasKeyPressed(kEscape))
        gPendingScreen = gStartScreen;
    if (!FrontEndFrameCanDraw())
        return;
    FrontEndScreenshotKey();
    if (!BeginFrontEndScene())
        return;
    DrawTitleLogo();
    DrawPublisherLogo();
    RenderFrontEndGui();
    // Drawn after the GUI, so that the text lies on the window and not beneath it.
    if (gClientFonts.mFont != nullptr)
    {
        const Rect& rect = state.mWindow->GetRect();
        RenderString2(gApplication.mDevice, gClientFonts.mFont, float(int(rect.left + 20.0f)),
                      float(int(rect.top + 50.0f)), state.mWrappedMessage.GetText());
    }
    PresentFrontEndScene();
}

void Leave()
{
    MessageScreenState& state = gMessageScreenState;
    DestroyElement(state.mOkButton);
    DestroyElement(state.mTitle);
    DestroyElement(state.mWindow);
}
} // namespace MessageScreen
