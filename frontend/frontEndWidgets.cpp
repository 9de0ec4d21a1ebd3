/*
 * Holds what the front-end screens have in common: functions that build widgets in one style, and
 * the steps of a frame. A screen's frame handles GUI input and keys, asks whether it can draw,
 * then begins the scene, draws its picture, renders the GUI over it and presents. The pieces share
 * the application's device, mouse and keyboard, the GUI manager and the main font. The scene
 * functions use the device without a null test, so FrontEndFrameCanDraw has to answer true before
 * them.
 */
#include "frontend/frontEndWidgets.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/frontEndBackground.h"
#include "interface/guiFrameBox.h"
#include "interface/interfaceSounds.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiSelectBox.h"
#include "platform/gui/guiSlider.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "platform/system/time.h"
#include "server/masterServerCommands.h"
#include "world/globalState.h"

GUIButton* CreateBackButton(void (*onBack)())
{
    Rect rect(0, 0, 150, 0);
    GUIButton* back = CreateButton(Language::Translate("back"), rect, nullptr);
    // The lambda holds a copy of the function pointer and calls it unchecked, so onBack must not
    // be null.
    back->SetCallback(GUIEventType::MouseUp, [onBack](GUIElement2*, GUIEvent*) { onBack(); });
    return back;
}

GUIButton* CreateLinkButton(const char* caption, Rect& rect, GUIElement2* parent)
{
    float width = 0.0f;
    float height = 0.0f;
    // Without a font the measured size stays zero, and the link is created with no width.
    if (gClientFonts.mFont != nullptr)
        MeasureColouredText(gClientFonts.mFont, caption, width, height);
    // Only left and top of the caller's rect count; right and bottom are overwritten. With left 40
    // and a caption 62 wide, right becomes 102.
    rect.bottom = rect.top + 16.0f;
    rect.right = rect.left + width;
    GUIRenderFrame* frame = new GUIRenderFrame(gApplication.mDevice);
    frame->FromFile("system/linkButton.xml");
    GUIButton* button = new GUIButton(gGlobalState.guiManager, caption, rect, parent);
    button->mFont = gClientFonts.mFont;
    button->SetFrame(frame, true);
    button->SetText(caption);
    button->SetCallback(GUIEventType::MouseUp, ButtonNoAction);
    button->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
    return button;
}

GUIFrameBox* CreateFrontEndBox(const char* name, float width, float height)
{
    GUIFrameBox* box = new GUIFrameBox(gGlobalState.guiManager, name, Rect(0, 0, width, height), nullptr);
    box->mFrame = new GUIRenderFrame(gApplication.mDevice);
    box->mFrame->FromFile("system/frontEndBox.xml");
    return box;
}

GUICheckBox* CreateCheckBox(const char* name, GUIElement2* parent)
{
    GUICheckBox* box = new GUICheckBox(gGlobalState.guiManager, name, Rect(0.0f, 0.0f, 12.0f, 12.0f), parent);
    if (Device3D* device = gApplication.mDevice)
    {
        Texture* sheet = device->GetTexture("system/textures/window.dds", 4);
        box->SetTexture(sheet);
        // The sheet is released only after the box has been given it; a null sheet is passed on
        // but not released.
        if (sheet != nullptr)
            device->Release(sheet);
    }
    // Unticked normal, hover, pressed; then ticked.
    const float cells[GUICheckBox::CellCount][2] = {{80.0f, 224.0f}, {80.0f, 240.0f}, {80.0f, 240.0f},
                                                    {64.0f, 224.0f}, {64.0f, 240.0f}, {64.0f, 240.0f}};
    // Each pair is the left and top of a cell on the sheet. Hover and pressed share a cell, so
    // pressing shows no further change: 80, 240 when unticked and 64, 240 when ticked.
    box->SetTextureCoords(cells);
    return box;
}

GUISlider* CreateSlider(const char* name, GUIElement2* parent)
{
    GUISlider* slider = new GUISlider(gGlobalState.guiManager, name, Rect(0.0f, 0.0f, 200.0f, 36.0f), parent);
    GUIRenderFrame* background = new GUIRenderFrame(gApplication.mDevice);
    background->FromFile("system/sliderBackground.xml");
    GUIRenderFrame* handle = new GUIRenderFrame(gApplication.mDevice);
    handle->FromFile("system/sliderHandle.xml");
    slider->SetFrames(background, handle);
    // The track leaves 10 pixels free at each end of the 200 wide slider (10 to 190) and lies at
    // half its height of 36. Frames and track are both set before Init runs.
    slider->mTrackStartX = 10.0f;
    slider->mTrackStartY = 18.0f;
    slider->mTrackEndX = 190.0f;
    slider->mTrackEndY = 18.0f;
    slider->Init();
    slider->MoveBy(-5.0f, -10.0f);
    return slider;
}

GUISelectBox* CreateSelectBox(const char* name, const Rect& rect, GUIElement2* parent)
{
    GUISelectBox* box = new GUISelectBox(gGlobalState.guiManager, name, rect, parent);
    box->mFont = gClientFonts.mFont;
    const char* const files[4] = {"system/selectBoxOut.xml", "system/selectBoxOver.xml", "system/selectBoxDown.xml",
                                  "system/input.xml"};
    GUIRenderFrame* frames[4];
    // The order of the files is the order of SetFrames' arguments: the three looks of the closed
    // box, then the frame from input.xml.
    for (int i = 0; i < 4; ++i)
    {
        frames[i] = new GUIRenderFrame(gApplication.mDevice);
        frames[i]->FromFile(files[i]);
    }
    box->SetFrames(frames[0], frames[1], frames[2], frames[3]);
    box->mItemHeight = 14.0f;
    box->mTextOffsetX = 8.0f;
    box->mTextOffsetY = 10.0f;
    // The list is a little narrower than the closed box.
    box->mListWidth -= 20.0f;
    box->mMaxListHeight = 1000.0f;
    box->mListTextX = 6.0f;
    box->mListTextY = 6.0f;
    box->mListMargin = 8.0f;
    box->mOpensDown = true;
    return box;
}

GUIListBox* CreateFrontEndList(const char* name, float height, float textRight, GUIElement2* parent)
{
    GUIListBox* list = new GUIListBox(gGlobalState.guiManager, name, Rect(0.0f, 0.0f, 350.0f, height), parent);
    list->mFont = gClientFonts.mFont;
    list->UseMenuColours();
    // Within a row 20 high the 16 x 16 icon has 2 pixels above and below it; text starts at 22, 4
    // pixels right of the icon's edge at 18.
    list->mItemRect = Rect(0.0f, 0.0f, 350.0f, 20.0f);
    list->mIconRect = Rect(2.0f, 2.0f, 18.0f, 18.0f);
    list->mTextRect = Rect(22.0f, 3.0f, textRight, 19.0f);
    Texture* sheet = nullptr;
    if (Device3D* device = gApplication.mDevice)
        sheet = device->GetTexture("system/textures/gameGUI.dds", 4);
    // One sheet cell serves all three looks, so a folder's icon does not change. The kind is added
    // even when the sheet is null.
    list->AddElementType("directory", sheet, "515,872,16,16", "515,872,16,16", "515,872,16,16");
    if (sheet != nullptr)
        gApplication.mDevice->Release(sheet);
    list->MoveBy(20.0f, 35.0f);
    return list;
}

void DrawFrontEndVersionText()
{
    Device3D* device = gApplication.mDevice;
    FontDescription2* font = gClientFonts.mFont;
    if (device == nullptr || font == nullptr)
        return;
    float width = 0.0f;
    float height = 0.0f;
    MeasureColouredText(font, kServerVersionText, width, height);
    // The text is placed back from the right and bottom edges by its own size plus a margin: in a
    // window 1024 wide, text 100 wide starts at 1024 - 100 - 10 = 914.
    const float x = float(gApplication.mClientWidth) - width - 10.0f;
    const float y = float(gApplication.mClientHeight) - height - 17.0f;
    RenderString2(device, font, x, y, kServerVersionText);
}

void EnterFrontEndScreen()
{
    gFrontEndBackground.Load();
    InterfaceSounds::StartMenuMusic();
    gClient.mCursorId = 0;
}

bool FrontEndFrameCanDraw()
{
    Device3D* device = gApplication.mDevice;
    if (!gApplication.mActive || device == nullptr || !device->HasDeviceAccess())
    {
        // The short sleep keeps a loop that calls this again at once from using a whole processor
        // core while nothing can be drawn.
        SleepMs(10);
        return false;
    }
    return true;
}

void FrontEndGuiInput()
{
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui == nullptr)
        return;
    // Mouse state and position are handed over first, so UpdateInput works with this frame's
    // values. Widget callbacks such as a button's mouse-up can run from here.
    gui->GetInput().FromMouse(gApplication.mMouse);
    gui->SetMousePosition(float(gApplication.mMouseX), float(gApplication.mMouseY));
    gui->UpdateInput();
}

bool FrontEndQuitAndBackKeys(void (*onBack)())
{
    constexpr int kEscape = 1;
    constexpr int kF10 = 68;
    Keyboard* keyboard = gApplication.mKeyboard;
    if (keyboard == nullptr)
        return false;
    // Escape is tested first and returns at once, so onBack is not called in a frame that asks to
    // quit.
    if (keyboard->WasKeyPressed(kEscape))
    {
        RequestQuit();
        return true;
    }
    if (onBack != nullptr && keyboard->WasKeyPressed(kF10))
        onBack();
    // False also after onBack has run: the caller finishes its frame even though the screen may
    // have asked for another one.
    return false;
}

void FrontEndScreenshotKey()
{
    constexpr int kSysRq = 183;
    if (gApplication.mKeyboard != nullptr && gApplication.mKeyboard->WasKeyPressed(kSysRq) &&
        gApplication.mDevice != nullptr)
        gApplication.mDevice->SaveScreenshot("screenShots/%date%_%num3%.bmp");
}

bool BeginFrontEndScene()
{
    Device3D* device = gApplication.mDevice;
    // When this fails no scene is open, so the caller must skip PresentFrontEndScene as well.
    if (!device->SceneBegin())
        return false;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    device->SetTextureFilterMode(0, 1);
    return true;
}

void RenderFrontEndGui()
{
    GUIManager2* gui = gGlobalState.guiManager;
    gui->Update(gApplication.mLastFrameTime, nullptr);
    gui->Render(gApplication.mDevice);
}

void PresentFrontEndScene()
{
    // Drawn after the GUI so that it lies on top, and before SceneEnd because it still belongs to
    // the scene.
    DrawFrontEndVersionText();
    Device3D* device = gApplication.mDevice;
    device->SceneEnd();
    device->ScenePresent();
}

void DrawFrontEndFrame(const char* title, void (*drawPicture)())
{
    if (!BeginFrontEndScene())
        return;
    gFrontEndBackground.Draw();
    // The bars are made of GUI elements, so both are brought up to date before RenderFrontEndGui,
    // and this frame already shows the current title.
    FrontEndBottomBar::Show(true);
    FrontEndMessageBox::Show(true, title);
    if (drawPicture != nullptr)
        drawPicture();
    RenderFrontEndGui();
    PresentFrontEndScene();
}
