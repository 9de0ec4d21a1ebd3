/*
 * Runs a screen with two lists of level folders, where a double click copies an entry from the
 * available list to the selected one or removes it from there. Enter builds the widgets into one
 * shared state record, Frame places them, feeds them input and draws, and Leave stores the
 * advertise choice and destroys them. Every list entry carries its own heap-allocated path, which
 * this code has to delete itself. Leaving is only requested here, by setting the pending screen.
 */
#include "frontend/hostScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/screen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "interface/interfaceSounds.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiScrollbar.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "util/string.h"
#include "world/globalState.h"

#include <memory>
#include <string>

const Screen kHostScreen = {HostScreen::Enter, HostScreen::Frame, HostScreen::Leave, nullptr, nullptr, true};

namespace
{
// One of the two level windows: its title, list and scroll bar.
struct LevelWindow
{
    GUIWindow* mWindow = nullptr;
    GUIText* mTitle = nullptr;
    GUIListBox* mList = nullptr;
    GUIScrollbar* mScrollbar = nullptr;
};

struct HostScreenState
{
    // Kept as a string because Draw hands its characters to the message box every frame.
    std::string mStatusText;
    LevelWindow mAvailable;
    LevelWindow mSelected;
    GUICheckBox* mAdvertise = nullptr;
    GUIText* mAdvertiseText = nullptr;
    GUIInput* mServerName = nullptr;
    // Created in Enter and lent to the server name input; Leave deletes it.
    GUIRenderFrame* mInputFrame = nullptr;
    GUIText* mServerNameText = nullptr;
    GUIButton* mHost = nullptr;
    GUIButton* mBack = nullptr;
};
HostScreenState gState;

// Each element owns a copy of its level folder's path.
void ClearList(GUIListBox* list)
{
    if (list == nullptr)
        return;
    // The list stores the paths as untyped pointers, so they are cast back and deleted here,
    // before ClearElements drops the entries that lead to them.
    for (unsigned i = 0; i < list->GetElementCount(); ++i)
        delete static_cast<std::string*>(list->GetElement(i)->GetData());
    list->ClearElements();
}

void UpdateScrollbar(LevelWindow& window)
{
    // A bar whose style file failed to load is left alone, so callers can update after any change
    // to a list without asking first.
    if (window.mScrollbar == nullptr || !window.mScrollbar->IsLoaded())
        return;
    window.mScrollbar->SetParameters(window.mList->GetViewSize(), window.mList->GetScrollSize(),
                                     window.mList->GetItemSize());
    window.mScrollbar->OnUpdate();
}

LevelWindow MakeLevelWindow(GUIManager2* gui, const char* name, const char* title, const char* scrollbarName)
{
    LevelWindow window;
    window.mWindow = new GUIWindow(gui, name, Rect(0.0f, 0.0f, 200.0f, 145.0f), nullptr);
    window.mWindow->LoadWindowStyle("system/window.xml", gApplication.mDevice);
    window.mTitle =
        new GUIText(gui, (std::string(name) + "Text").c_str(), Rect(0.0f, 0.0f, 0.0f, 0.0f), window.mWindow);
    window.mTitle->SetFont(gClientFonts.mFont);
    window.mTitle->SetText((std::string("|cFFFFCC00") + title).c_str());
    window.mTitle->MoveBy(15.0f, 10.0f);
    window.mList = new GUIListBox(gui, "objectListBox", Rect(0.0f, 0.0f, 150.0f, 90.0f), window.mWindow);
    window.mList->mFont = gClientFonts.mFont;
    window.mList->UseMenuColours();
    Texture* sheet = nullptr;
    if (Device3D* device = gApplication.mDevice)
        sheet = device->GetTexture("system/textures/window.dds", 4);
    // The three looks lie side by side on the sheet, 16 pixels apart: x 0, 16 and 32 at y 191.
    window.mList->AddElementType("directory", sheet, "0,191,16,16", "16,191,16,16", "32,191,16,16");
    if (sheet != nullptr)
        gApplication.mDevice->Release(sheet);
    window.mList->MoveBy(20.0f, 35.0f);
    window.mScrollbar = new GUIScrollbar(gui, scrollbarName, Rect(0.0f, 0.0f, 13.0f, 105.0f), window.mWindow);
    // Only a bar that loaded is moved into place and wired to the list; otherwise the window still
    // works as a plain list.
    if (window.mScrollbar->Load("system/scrollBar.xml", gApplication.mDevice))
    {
        window.mScrollbar->MoveBy(176.0f, 27.0f);
        GUIListBox* list = window.mList;
        // Captures the list pointer and not the LevelWindow, which is a local returned by value.
        // The list therefore has to stay alive as long as the bar can scroll.
        window.mScrollbar->mOnScroll = [list](GUIElement2*, float position) { list->SetPosition(position); };
        UpdateScrollbar(window);
    }
    return window;
}

void DestroyLevelWindow(LevelWindow& window)
{
    // The paths go first, while the list's entries can still be walked. Bar, list and title are
    // then destroyed before the window they were created in.
    ClearList(window.mList);
    DestroyElement(window.mScrollbar);
    DestroyElement(window.mList);
    DestroyElement(window.mTitle);
    DestroyElement(window.mWindow);
}

void Layout()
{
    // Positions count from the window's centre. At 1024 x 768 the available window stands at 312,
    // 404 and, being 200 wide, ends at 512; the selected one starts at 532, which leaves a gap of
    // 20. The back button, 150 wide, starts at 437 and so is centred, 50 above the bottom edge.
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    if (gState.mAvailable.mWindow != nullptr)
        gState.mAvailable.mWindow->MoveTo(w / 2.0f - 200.0f, h / 2.0f + 20.0f);
    if (gState.mSelected.mWindow != nullptr)
        gState.mSelected.mWindow->MoveTo(w / 2.0f + 20.0f, h / 2.0f + 20.0f);
    if (gState.mServerNameText != nullptr)
        gState.mServerNameText->MoveTo(w / 2.0f - 390.0f, h / 2.0f + 30.0f);
    if (gState.mServerName != nullptr)
        gState.mServerName->MoveTo(w / 2.0f - 390.0f, h / 2.0f + 48.0f);
    if (gState.mAdvertise != nullptr)
        gState.mAdvertise->MoveTo(w / 2.0f - 390.0f, h / 2.0f + 78.0f);
    if (gState.mAdvertiseText != nullptr)
        gState.mAdvertiseText->MoveTo(w / 2.0f - 375.0f, h / 2.0f + 77.0f);
    if (gState.mBack != nullptr)
        gState.mBack->MoveTo(w / 2.0f - 75.0f, h - 50.0f);
}

void Draw()
{
    if (!BeginFrontEndScene())
        return;
    gFrontEndBackground.Draw();
    FrontEndMessageBox::Show(true, gState.mStatusText.c_str());
    FrontEndBottomBar::Show(true);
    // The logo comes after the background and before the GUI, so widgets cover it where they meet.
    DrawTitleLogo();
    RenderFrontEndGui();
    PresentFrontEndScene();
}
} // namespace

namespace HostScreen
{
void Enter()
{
    gState.mStatusText = Language::Translate("hostScreen.top");
    EnterFrontEndScreen();
    GUIManager2* gui = gGlobalState.guiManager;
    // Without a GUI manager the background and music are already on, but no widgets are built.
    if (gui == nullptr)
        return;
    gState.mAvailable =
        MakeLevelWindow(gui, "hostScreenLevelListWindow", "Available Levels", "hostScreenLevelListScrollbar");
    gState.mAvailable.mList->mOnDoubleClick = OnAddLevel;
    gState.mSelected = MakeLevelWindow(gui, "hostScreenSelectedLevelListWindow", "Selected Levels",
                                       "hostScreenSelectedLevelListScrollbar");
    gState.mSelected.mList->mOnDoubleClick = OnRemoveLevel;
    // Needs the available window made above, because the entries go straight into its list and its
    // scroll bar is updated.
    FillLevelList("levels/");

    gState.mAdvertise = CreateCheckBox("hostScreenAdvertiseServerCheckBox", nullptr);
    // The stored choice is set before the change handler is attached, so showing it cannot write
    // back to the settings.
    gState.mAdvertise->SetChecked(gSettings.mAdvertiseServer);
    gState.mAdvertise->mOnChange = [](GUICheckBox*, bool checked) { gSettings.mAdvertiseServer = checked; };
    gState.mAdvertiseText =
        new GUIText(gui, "hostScreenAdvertiseServerCheckBoxText", Rect(0.0f, 0.0f, 0.0f, 0.0f), nullptr);
    gState.mAdvertiseText->SetFont(gClientFonts.mFont);
    gState.mAdvertiseText->SetText("Advertise Server");

    Rect rect(0.0f, 0.0f, 150.0f, 0.0f);
    // A child of the selected window, so it moves along with it and Layout does not place it. The
    // offset of 210 puts it 10 pixels right of that window's 200.
    gState.mHost = CreateButton("Host", rect, gState.mSelected.mWindow);
    gState.mHost->MoveBy(210.0f, 0.0f);
    gState.mHost->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnHost(); });
    // Filled in again so that the second button starts from the same size, whatever CreateButton
    // did to the rect.
    rect = Rect(0.0f, 0.0f, 150.0f, 0.0f);
    gState.mBack = CreateButton("Back", rect, nullptr);
    gState.mBack->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnBack(); });

    gState.mInputFrame = new GUIRenderFrame(gApplication.mDevice);
    gState.mInputFrame->FromFile("system/input.xml");
    gState.mServerName = new GUIInput(gui, "hostScreenServerNameInput", Rect(0.0f, 0.0f, 210.0f, 20.0f), nullptr);
    gState.mServerName->mFrame = gState.mInputFrame;
    gState.mServerName->mFont = gClientFonts.mFont;
    gState.mServerName->mKeyboard = gApplication.mKeyboard;
    gState.mServerName->SetMaxLength(255);
    gState.mServerName->mTextOffsetX = 2.0f;
    gState.mServerName->mTextOffsetY = 2.0f;
    gState.mServerNameText = new GUIText(gui, "hostScreenServerNameText", Rect(0.0f, 0.0f, 0.0f, 0.0f), nullptr);
    gState.mServerNameText->SetFont(gClientFonts.mFont);
    gState.mServerNameText->SetText("Server Name");
    Layout();
}

void Frame()
{
    // Placed anew every frame, so the widgets follow a change of the window's size.
    Layout();
    FrontEndGuiInput();
    // Input comes first and may already have run OnBack; once a screen is pending, Escape is no
    // longer read here. The null argument means F10 does nothing on this screen.
    if (gPendingScreen == nullptr && FrontEndQuitAndBackKeys(nullptr))
        return;
    if (!FrontEndFrameCanDraw())
        return;
    FrontEndScreenshotKey();
    Draw();
}

void Leave()
{
    // Read from the check box before it is destroyed below.
    if (gState.mAdvertise != nullptr)
        gSettings.mAdvertiseServer = gState.mAdvertise->IsChecked();
    DestroyLevelWindow(gState.mAvailable);
    DestroyLevelWindow(gState.mSelected);
    DestroyElement(gState.mHost);
    DestroyElement(gState.mBack);
    DestroyElement(gState.mAdvertise);
    DestroyElement(gState.mAdvertiseText);
    DestroyElement(gState.mServerName);
    DestroyElement(gState.mServerNameText);
    // Deleted only after the input that was given this frame has been destroyed.
    delete gState.mInputFrame;
    gState.mInputFrame = nullptr;
}

void FillLevelList(const char* folder)
{
    GUIListBox* list = gState.mAvailable.mList;
    if (list == nullptr)
        return;
    // Frees the old entries with their paths, so the list can be filled again for another folder
    // without doubling.
    ClearList(list);
    std::unique_ptr<FileNameCollection> names(GetStorage()->OpenDirectory(folder));
    // A folder that cannot be opened gives null names and simply leaves the list empty.
    for (unsigned i = 0; names != nullptr && i < names->GetCount(); ++i)
    {
        const char* name = names->GetName(i);
        if (String::TextEqualsNoCase(name, ".svn") || !names->IsDirectory(i))
            continue;
        // The path is built by joining, so folder must end in a slash: "levels/" and "castle" give
        // "levels/castle/". The list entry owns the new string.
        list->AddElement("directory", name, new std::string(std::string(folder) + name + "/"));
    }
    UpdateScrollbar(gState.mAvailable);
    list->SetPosition(0.0f);
}

void OnAddLevel(GUIListBox&, GUIListBoxElement& element)
{
    if (gState.mSelected.mList == nullptr)
        return;
    const std::string* path = static_cast<std::string*>(element.GetData());
    // The selected entry gets its own copy of the path, because each list deletes the paths of its
    // own entries. Nothing looks for duplicates, so double-clicking a level twice adds it twice.
    gState.mSelected.mList->AddElement(element.GetType(), element.GetText(),
                                       new std::string(path != nullptr ? *path : ""));
    UpdateScrollbar(gState.mSelected);
}

void OnRemoveLevel(GUIListBox& list, GUIListBoxElement& element)
{
    // The path has to go before RemoveElement, after which the element must not be used. Clearing
    // mData leaves no pointer to the deleted string while the list removes the entry.
    delete static_cast<std::string*>(element.GetData());
    element.mData = nullptr;
    list.RemoveElement(&element);
    UpdateScrollbar(gState.mSelected);
}

void OnBack()
{
    // Only notes the wish to change. This runs from the button's own callback, so the widgets must
    // not be destroyed here; that is left to Leave.
    gPendingScreen = gStartScreen;
}

void OnHost() {}

GUIListBox* GetAvailableList()
{
    // Null until Enter has built the windows; the list still belongs to this screen.
    return gState.mAvailable.mList;
}

GUIListBox* GetSelectedList()
{
    return gState.mSelected.mList;
}
} // namespace HostScreen
