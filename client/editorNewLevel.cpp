/*
 * Shows a small form for a level's name and two sizes and has the level created from it. Enter
 * builds the elements into the shared gNewLevel, Frame passes the mouse to the GUI and draws, and
 * Leave destroys what Enter made. The inputs and buttons call back into OnInputFocus and OnOk,
 * which find out who called by comparing pointers with gNewLevel. OnOk checks the texts through a
 * NewLevelRequest, then either shows the reason for a refusal or asks for the next screen through
 * gPendingScreen.
 */
#include "client/editorNewLevel.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientCursors.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/editorScreen.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "platform/input/keyboard.h"
#include "platform/system/time.h"
#include "world/editorLevelFiles.h"
#include "world/globalState.h"

#include <cstring>

const Screen kNewLevelScreen = {NewLevelWindow::Enter, NewLevelWindow::Frame, NewLevelWindow::Leave, nullptr, nullptr};

namespace
{
constexpr int kKeyEscape = 1;
// The leading code is part of the text an input returns, so OnInputFocus compares against the
// whole constant. An input nobody touched hands this text to the check in OnOk.
constexpr const char* kNamePlaceholder = "|c77FFFFFFName";
constexpr const char* kSizeXPlaceholder = "|c77FFFFFFSizeX";
constexpr const char* kSizeZPlaceholder = "|c77FFFFFFSizeZ";

struct NewLevelElements
{
    GUIWindow* mWindow = nullptr;
    GUIText* mTitle = nullptr;
    GUIInput* mName = nullptr;
    GUIInput* mSizeX = nullptr;
    GUIInput* mSizeZ = nullptr;
    GUIButton* mOk = nullptr;
    GUIButton* mCancel = nullptr;
    GUIText* mError = nullptr;
    // Owned here and deleted by Leave. The three inputs share the first frame and the two buttons
    // the second, by plain pointer.
    GUIRenderFrame* mInputFrame = nullptr;
    GUIRenderFrame* mButtonFrame = nullptr;
};
NewLevelElements gNewLevel;

// The frames of the inputs and of the buttons, cells of window.dds.
const char kInputFrame[] =
    "<guiRenderFrame\ttexture=\"system/textures/window.dds\"\ttopLeft=\"0,224,2,2\"\ttopMiddle=\"2,224,50,2\"\t"
    "topRight=\"54,224,2,2\"\tmiddleLeft=\"0,226,2,14\"\tmiddleMiddle=\"2,226,50,14\"\tmiddleRight=\"54,226,2,14\"\t"
    "bottomLeft=\"0,241,2,1\"\tbottomMiddle=\"2,241,50,1\"\tbottomRight=\"54,241,2,1\"\t"
    "topRepeatX=\"stretch|repeat|none\"\ttopRepeatY=\"stretch|repeat|none\"\tbottom* />";
const char kButtonFrame[] =
    "<guiRenderFrame\ttexture=\"system/textures/window.dds\"\ttopLeft=\"96,224,2,2\"\ttopMiddle=\"98,224,50,2\"\t"
    "topRight=\"150,224,2,2\"\tmiddleLeft=\"96,226,2,14\"\tmiddleMiddle=\"98,226,50,14\"\t"
    "middleRight=\"150,226,2,14\"\tbottomLeft=\"96,241,2,1\"\tbottomMiddle=\"98,241,50,1\"\t"
    "bottomRight=\"150,241,2,1\"\ttopRepeatX=\"stretch|repeat|none\"\ttopRepeatY=\"stretch|repeat|none\"\tbottom* />";

// Both a successful OK and Cancel lead here. The start screen is the fallback when no editor home
// screen has been set.
const Screen* HomeScreen()
{
    return gEditorHomeScreen != nullptr ? gEditorHomeScreen : gStartScreen;
}

// Takes the parent window and the frame from gNewLevel, so Enter must have stored both before the
// first call. The input is made at the origin and then moved to x, y.
GUIInput* CreateInput(const char* name, float width, unsigned maxLength, const char* placeholder, float x, float y)
{
    auto* input = new GUIInput(gGlobalState.guiManager, name, Rect(0.0f, 0.0f, width, 20.0f), gNewLevel.mWindow);
    input->mFrame = gNewLevel.mInputFrame;
    input->mFont = gClientFonts.mFont;
    input->mKeyboard = gApplication.mKeyboard;
    input->SetMaxLength(maxLength);
    input->SetText(placeholder);
    input->mOnFocus = NewLevelWindow::OnInputFocus;
    input->mTextOffsetX = 2.0f;
    input->mTextOffsetY = 2.0f;
    input->MoveBy(x, y);
    return input;
}

GUIButton* CreateButton(const char* name, const char* caption, float x, float y)
{
    auto* button = new GUIButton(gGlobalState.guiManager, name, Rect(0.0f, 0.0f, 75.0f, 20.0f), gNewLevel.mWindow);
    button->SetFrame(gNewLevel.mButtonFrame, false);
    button->mFont = gClientFonts.mFont;
    button->SetText(caption);
    // The button hands itself to OnOk, since OK and Cancel share that handler and it tells them
    // apart by pointer.
    button->SetCallback(GUIEventType::Click, [button](GUIElement2*, GUIEvent*) { NewLevelWindow::OnOk(button); });
    button->MoveBy(x, y);
    return button;
}

// A missing font or a null text counts as width 0, so ShowError then simply doesn't shift for it.
float TextWidth(const char* text)
{
    return gClientFonts.mFont != nullptr && text != nullptr ? gClientFonts.mFont->GetStringSize(text).x : 0.0f;
}
} // namespace

namespace NewLevelWindow
{
void Enter()
{
    GUIManager2* gui = gGlobalState.guiManager;
    Device3D* device = gApplication.mDevice;
    // Without a GUI manager nothing is built; the pointers stay null, and OnOk and ShowError
    // return early on that.
    if (gui == nullptr)
        return;
    NewLevelElements& g = gNewLevel;
    g.mWindow = new GUIWindow(gui, "newWorldWindow", Rect(0.0f, 0.0f, 200.0f, 145.0f), nullptr);
    g.mWindow->LoadWindowStyle("system/window.xml", device);
    g.mTitle = new GUIText(gui, "newWorldWindowText", Rect(0.0f, 0.0f, 200.0f, 145.0f), g.mWindow);
    g.mTitle->SetFont(gClientFonts.mFont);
    g.mTitle->SetText(Language::Translate("editor.ui.newLevel"));
    g.mTitle->MoveBy(15.0f, 10.0f);
    // Both frames have to exist before the CreateInput and CreateButton calls below, which copy
    // their pointers.
    g.mInputFrame = new GUIRenderFrame(device);
    g.mInputFrame->FromXML(kInputFrame);
    g.mButtonFrame = new GUIRenderFrame(device);
    g.mButtonFrame->FromXML(kButtonFrame);
    // The layout leaves 20 on either side of the 200 wide window: the name spans 20 to 180, and
    // the two sizes span 20 to 95 and 105 to 180.
    g.mName = CreateInput("newWorldName", 160.0f, NewLevelRequest::kMaxNewLevelName, kNamePlaceholder, 20.0f, 35.0f);
    g.mSizeX = CreateInput("newWorldSizeX", 75.0f, 8, kSizeXPlaceholder, 20.0f, 65.0f);
    g.mSizeZ = CreateInput("newWorldSizeZ", 75.0f, 8, kSizeZPlaceholder, 105.0f, 65.0f);
    g.mOk = CreateButton("newWorldOkButton", Language::Translate("editor.ui.ok"), 20.0f, 105.0f);
    g.mCancel = CreateButton("newWorldCancelButton", Language::Translate("cancel"), 105.0f, 105.0f);
    // The window stands under the title picture, which the frame draws in
    // the middle of the screen.
    const float w = device != nullptr ? float(device->GetViewportWidth()) : float(gApplication.mClientWidth);
    const float h = device != nullptr ? float(device->GetViewportHeight()) : float(gApplication.mClientHeight);
    // Half the window's width is taken off to centre it, and its top goes 20 below the middle of
    // the screen. A 1024 by 768 viewport gives a move of 412, 404.
    g.mWindow->MoveBy(w / 2.0f - 100.0f, h / 2.0f + 20.0f);
    // The reason for a refusal is a line below the window, centred under
    // it, and wider than the window: inside it the window would cut it off.
    g.mError = new GUIText(gui, "newWorldErrorText", Rect(0.0f, 0.0f, 75.0f, 20.0f), nullptr);
    g.mError->SetFont(gClientFonts.mFont);
    g.mError->SetText("");
    // Read from the window's rectangle, so this must follow the window's own move. The empty text
    // starts on the window's centre line (100 of 200) and 15 below its bottom edge (160 against
    // 145); ShowError keeps later texts centred on that line.
    g.mError->MoveBy(g.mWindow->GetRect().left + 100.0f, g.mWindow->GetRect().top + 160.0f);
    gui->Focus(g.mWindow);
}

void Leave()
{
    NewLevelElements& g = gNewLevel;
    DestroyElement(g.mWindow);
    DestroyElement(g.mTitle);
    DestroyElement(g.mError);
    DestroyElement(g.mName);
    DestroyElement(g.mSizeX);
    DestroyElement(g.mSizeZ);
    DestroyElement(g.mOk);
    DestroyElement(g.mCancel);
    // The inputs and buttons drew with them.
    delete g.mInputFrame;
    // Nulled so that another Leave without an Enter between deletes nothing twice.
    g.mInputFrame = nullptr;
    delete g.mButtonFrame;
    g.mButtonFrame = nullptr;
}

void Frame()
{
    Device3D* device = gApplication.mDevice;
    if (!gApplication.mActive || device == nullptr || !device->HasDeviceAccess())
    {
        // Without focus or a usable device the frame reads no input and draws nothing; the sleep
        // keeps the loop from spinning.
        SleepMs(10);
        return;
    }
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui != nullptr)
    {
        gui->GetInput().FromMouse(gApplication.mMouse);
        gui->SetMousePosition(float(gApplication.mMouseX), float(gApplication.mMouseY));
        gui->UpdateInput();
    }
    // Unlike Cancel, Escape doesn't go to the home screen. The key's held state is tested, so an
    // Escape still down from an earlier screen counts as well.
    if (gApplication.mKeyboard != nullptr && gApplication.mKeyboard->IsKeyDown(kKeyEscape))
    {
        RequestQuit();
        return;
    }
    if (!device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    device->SetTextureFilterMode(0, 1);
    // The logos come before the GUI so that the window is drawn over them.
    DrawTitleLogo();
    DrawPublisherLogo();
    if (gui != nullptr)
    {
        gui->Update(gApplication.mLastFrameTime, nullptr);
        gui->Render(device);
    }
    ApplyMouseCursor(false);
    device->SceneEnd();
    device->ScenePresent();
}

void OnOk(GUIButton* button)
{
    NewLevelElements& g = gNewLevel;
    if (button == nullptr || g.mWindow == nullptr)
        return;
    if (button == g.mCancel)
    {
        // Only a request: the button whose click is being handled must stay alive until its
        // callback has returned, so the elements are left to Leave.
        gPendingScreen = HomeScreen();
        return;
    }
    if (button != g.mOk)
        return;
    NewLevelRequest request;
    if (!request.Check(g.mName->GetText(), g.mSizeX->GetText(), g.mSizeZ->GetText()))
    {
        ShowError(request.mError.c_str());
        return;
    }
    // Uses the name and the patch counts that Check left in the request, not the typed texts. When
    // writing fails the inputs keep their contents, so OK can be clicked again.
    if (!CreateNewLevel(request.mName.c_str(), request.mPatchesX, request.mPatchesZ))
    {
        ShowError("ERROR: The level could not be written, the folder may be write protected");
        return;
    }
    gPendingScreen = HomeScreen();
}

void OnInputFocus(GUIInput* input)
{
    const NewLevelElements& g = gNewLevel;
    if (input == nullptr)
        return;
    // Each input is matched with its own placeholder only, so text the user has typed survives a
    // second focus. Nothing puts a placeholder back into an input left empty.
    if ((input == g.mName && strcmp(input->GetText(), kNamePlaceholder) == 0) ||
        (input == g.mSizeX && strcmp(input->GetText(), kSizeXPlaceholder) == 0) ||
        (input == g.mSizeZ && strcmp(input->GetText(), kSizeZPlaceholder) == 0))
        input->SetText("");
}

void ShowError(const char* text)
{
    GUIText* error = gNewLevel.mError;
    if (error == nullptr)
        return;
    // Centred where the previous text was centred.
    const float w1 = TextWidth(error->GetText());
    const float w2 = TextWidth(text);
    // The old width has to be measured before this call replaces the text. Going from a text 200
    // wide to one 120 wide moves the left edge right by 100 and then left by 60, so the centre
    // stays put.
    error->SetText(text);
    error->MoveBy(w1 / 2.0f, 0.0f);
    error->MoveBy(-w2 / 2.0f, 0.0f);
}

GUIInput* GetNameInput()
{
    return gNewLevel.mName;
}
GUIInput* GetSizeXInput()
{
    return gNewLevel.mSizeX;
}
GUIInput* GetSizeZInput()
{
    return gNewLevel.mSizeZ;
}
GUIButton* GetOkButton()
{
    return gNewLevel.mOk;
}
GUIButton* GetCancelButton()
{
    return gNewLevel.mCancel;
}
const char* GetErrorText()
{
    return gNewLevel.mError != nullptr ? gNewLevel.mError->GetText() : "";
}
} // namespace NewLevelWindow
