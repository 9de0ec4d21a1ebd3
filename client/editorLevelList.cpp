/*
 * Lets the player pick a level folder to edit, or start a new level, from a list in a centred
 * window. Enter builds the elements into gLevelList, Frame feeds them input and draws them, and
 * Leave destroys them; kEditorLevelListScreen holds the three as callbacks. A double click and a
 * call to Choose both end in OnChoose, which either requests the new-level screen or starts an
 * edit session.
 */
#include "client/editorLevelList.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientCursors.h"
#include "client/clientFonts.h"
#include "client/editorNewLevel.h"
#include "client/editorScreen.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiScrollbar.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "platform/input/keyboard.h"
#include "platform/system/time.h"
#include "util/file.h"
#include "util/log.h"
#include "util/string.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cstring>
#include <string>

const Screen kEditorLevelListScreen = {EditorLevelList::Enter, EditorLevelList::Frame, EditorLevelList::Leave, nullptr,
                                       nullptr};

namespace
{
constexpr int kKeyEscape = 1;

struct LevelListElements
{
    GUIWindow* mWindow = nullptr;
    GUIText* mTitle = nullptr;
    GUIListBox* mList = nullptr;
    GUIScrollbar* mScrollbar = nullptr;
};
// Null before the first Enter, and still null after it when there is no GUI manager, which is why
// Choose tests the list.
LevelListElements gLevelList;

void OnChoose(GUIListBox&, GUIListBoxElement& element)
{
    // The element's type decides, not its text, because the label of the new-level entry is
    // translated.
    if (strcmp(element.GetType(), "new") == 0)
    {
        gPendingScreen = &kNewLevelScreen;
        return;
    }
    // Copied, so that the name does not depend on the list element while the session starts.
    const std::string level = element.GetText();
    // Set before the session starts, so that AddMessage already writes to the editor's message log
    // and not to the chat window.
    gGlobalState.clientMode = GlobalState::kEditing;
    StartEditSession(level.c_str());
}

} // namespace

namespace EditorLevelList
{
void Enter()
{
    GUIManager2* gui = gGlobalState.guiManager;
    Device3D* device = gApplication.mDevice;
    if (gui == nullptr)
        return;
    gEditorHomeScreen = &kEditorLevelListScreen;
    LevelListElements& g = gLevelList;
    g.mWindow = new GUIWindow(gui, "levelListWindow", Rect(0.0f, 0.0f, 240.0f, 250.0f), nullptr);
    g.mWindow->LoadWindowStyle("system/window.xml", device);
    g.mTitle = new GUIText(gui, "levelListWindowText", Rect(0.0f, 0.0f, 240.0f, 250.0f), g.mWindow);
    g.mTitle->SetFont(gClientFonts.mFont);
    g.mTitle->SetText(Language::Translate("editor.ui.levels"));
    g.mTitle->MoveBy(15.0f, 10.0f);
    g.mList = new GUIListBox(gui, "levelList", Rect(0.0f, 0.0f, 190.0f, 200.0f), g.mWindow);
    g.mList->MoveBy(20.0f, 35.0f);
    g.mList->mFont = gClientFonts.mFont;
    g.mList->UseMenuColours();
    // Rows are 20 high, so the list's height of 200 shows ten. The text starts 22 in, which leaves
    // room for the icon.
    g.mList->mItemRect = Rect(0.0f, 0.0f, 190.0f, 20.0f);
    g.mList->mTextRect = Rect(22.0f, 3.0f, 188.0f, 19.0f);
    Texture* icons =
        device != nullptr ? device->GetTexture("system/textures/window.dds", TextureFlags::SingleLevel) : nullptr;
    g.mList->AddElementType("directory", icons, "0,191,16,16", "16,191,16,16", "32,191,16,16");
    g.mList->AddElementType("new", icons, "0,207,16,16", "16,207,16,16", "32,207,16,16");
    // Gives back the reference from GetTexture once both element types have been added; icons is
    // not used after this.
    if (icons != nullptr)
        device->Release(icons);
    g.mList->mOnDoubleClick = OnChoose;
    // Added before the levels, so it heads the list and is there even when no level is found.
    g.mList->AddElement("new", Language::Translate("editor.ui.newLevelEntry"), nullptr);
    DirectoryListing levels("levels/*.");
    for (unsigned i = 0; i < levels.GetNumDirectories(); ++i)
    {
        const char* name = levels.GetDirectory(i);
        // Folders with a name World does not accept are left out, so they cannot be chosen.
        if (World::IsValidLevelName(name))
            g.mList->AddElement("directory", name, nullptr);
    }
    // The new-level entry is not counted: with three levels the list has four elements and the log
    // says 3.
    LogInfo("The editor lists %u levels", g.mList->GetElementCount() - 1);
    g.mScrollbar = new GUIScrollbar(gui, "levelListScrollbar", Rect(0.0f, 0.0f, 13.0f, 210.0f), g.mWindow);
    if (g.mScrollbar->Load("system/scrollBar.xml", device))
    {
        g.mScrollbar->MoveBy(214.0f, 30.0f);
        // Done after the list is filled, because the scroll size has to cover its entries.
        g.mScrollbar->SetParameters(g.mList->GetViewSize(), g.mList->GetScrollSize(), g.mList->GetItemSize());
        GUIListBox* list = g.mList;
        // The handler keeps a bare pointer to the list, so it must not run after Leave has
        // destroyed the list.
        g.mScrollbar->mOnScroll = [list](GUIElement2*, float position) { list->SetPosition(position); };
        g.mScrollbar->OnUpdate();
    }
    const float w = device != nullptr ? float(device->GetViewportWidth()) : float(gApplication.mClientWidth);
    const float h = device != nullptr ? float(device->GetViewportHeight()) : float(gApplication.mClientHeight);
    // Takes off half the window's 240 by 250: on a 1024 by 768 viewport it moves to 392, 259.
    g.mWindow->MoveBy(w / 2.0f - 120.0f, h / 2.0f - 125.0f);
    gui->Focus(g.mWindow);
}

void Leave()
{
    LevelListElements& g = gLevelList;
    DestroyElement(g.mWindow);
    DestroyElement(g.mTitle);
    DestroyElement(g.mList);
    DestroyElement(g.mScrollbar);
}

void Frame()
{
    Device3D* device = gApplication.mDevice;
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui != nullptr)
    {
        gui->GetInput().FromMouse(gApplication.mMouse);
        gui->SetMousePosition(float(gApplication.mMouseX), float(gApplication.mMouseY));
        // Input comes before the drawing tests, so a choice made here can set gPendingScreen and
        // this frame is then not drawn.
        gui->UpdateInput();
    }
    if (gApplication.mKeyboard != nullptr && gApplication.mKeyboard->WasKeyPressed(kKeyEscape))
    {
        RequestQuit();
        return;
    }
    // SceneBegin stands last so that it runs only when the other tests allow drawing; once it
    // succeeds, the code below reaches SceneEnd. The short sleep keeps the loop from spinning
    // while nothing is drawn.
    if (gPendingScreen != nullptr || device == nullptr || !gApplication.mActive || !device->HasDeviceAccess() ||
        !device->SceneBegin())
    {
        SleepMs(10);
        return;
    }
    device->SceneClear(0xFF101418, true, true, true);
    if (gui != nullptr)
    {
        gui->Update(gApplication.mLastFrameTime, nullptr);
        gui->Render(device);
    }
    ApplyMouseCursor(false);
    device->SceneEnd();
    device->ScenePresent();
}

GUIListBox* GetList()
{
    return gLevelList.mList;
}

// Chooses the first entry whose shown text matches exactly, so the new-level entry is found by its
// translated label. False when there is no list, the text is null or nothing matches.
bool Choose(const char* text)
{
    GUIListBox* list = gLevelList.mList;
    if (list == nullptr || text == nullptr)
        return false;
    for (unsigned i = 0; i < list->GetElementCount(); ++i)
    {
        GUIListBoxElement* element = list->GetElement(i);
        if (strcmp(element->GetText(), text) == 0)
        {
            OnChoose(*list, *element);
            // Returns at once, since the choice may lead to the list being destroyed and the loop
            // must not touch it again.
            return true;
        }
    }
    return false;
}
} // namespace EditorLevelList
