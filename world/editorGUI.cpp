/*
 * Builds the level editor's button bar, tool windows and file browsers, and turns input on them
 * into changes of the level editor's state. The elements live in one global set that Create fills
 * and Destroy empties. Button clicks, presses by caption and the initial setup all go through
 * OnButton, which updates the mode and then derives window visibility and button highlights from
 * it. Clicking a file in a browser loads a ghost object or creature, while a double click on a
 * folder refills the list. Palette picks in object mode recolour the selection through the undo
 * stack.
 */
#include "world/editorGUI.h"

#include "app/language.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiScrollbar.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "util/file.h"
#include "util/log.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/editorAction.h"
#include "world/editorGUIElements.h"
#include "world/levelEditor.h"
#include "world/world.h"

#include <cstring>

EditorGUIElements gEditorGUI;

namespace
{
constexpr const char* kWindowStyle = "system\\window.xml";
constexpr const char* kScrollBarStyle = "system/scrollBar.xml";

// Without a device the layout assumes a viewport of 800 by 600.
float ViewportWidth()
{
    return gEditorGUI.mDevice != nullptr ? float(gEditorGUI.mDevice->GetViewportWidth()) : 800.0f;
}

float ViewportHeight()
{
    return gEditorGUI.mDevice != nullptr ? float(gEditorGUI.mDevice->GetViewportHeight()) : 600.0f;
}

GUIText* CreateTitle(GUIWindow* window, const char* name, const char* text)
{
    auto* title = new GUIText(gEditorGUI.mManager, name, window->GetRect(), window);
    title->SetFont(gEditorGUI.mFont);
    title->SetText(text);
    title->MoveBy(15.0f, 10.0f);
    return title;
}

// The window starts at the origin; callers add and offset its children first and move the window
// to its place last.
GUIWindow* CreateToolWindow(const char* name, float width, float height)
{
    auto* window = new GUIWindow(gEditorGUI.mManager, name, Rect(0.0f, 0.0f, width, height), nullptr);
    window->LoadWindowStyle(kWindowStyle, gEditorGUI.mDevice);
    window->mTitleBar = Rect(0.0f, 0.0f, width, 25.0f);
    return window;
}

// Accepts null, so callers need not check whether an element exists.
void Show(GUIElement2* element, bool shown)
{
    if (element == nullptr)
        return;
    if (shown)
        element->Show();
    else
        element->Hide();
}

// The order matters: the filter, list and scrollbar must be stored in the browser before
// FillFileList runs at the end, because it reads all three.
void CreateBrowser(EditorBrowser& browser, const char* prefix, const char* title, float width, const char* folder,
                   const char* filter, GUIListBox::Callback click, GUIListBox::Callback doubleClick)
{
    GUIManager2* manager = gEditorGUI.mManager;
    // Element names derive from the prefix: "object" gives "objectListWindow", "objectListBox" and
    // so on, which keeps the two browsers' names apart.
    const std::string base = prefix;
    browser.mFilter = filter;
    browser.mWindow = CreateToolWindow((base + "ListWindow").c_str(), width, 215.0f);
    browser.mWindow->mTitleBar = Rect(0.0f, 0.0f, 200.0f, 25.0f);
    browser.mTitle = CreateTitle(browser.mWindow, (base + "ListWindowText").c_str(), title);

    // The margin leaves room for the scrollbar: at width 400 the list is 350 wide and starts at
    // 20, so it ends at 370, and the bar begins at 376.
    const float listWidth = width - 50.0f;
    auto* list =
        new GUIListBox(manager, (base + "ListBox").c_str(), Rect(0.0f, 0.0f, listWidth, 160.0f), browser.mWindow);
    list->MoveBy(20.0f, 35.0f);
    list->mFont = gEditorGUI.mFont;
    list->UseMenuColours();
    list->mItemRect = Rect(0.0f, 0.0f, listWidth, 20.0f);
    list->mIconRect = Rect(2.0f, 2.0f, 18.0f, 18.0f);
    list->mTextRect = Rect(22.0f, 3.0f, 148.0f, 19.0f);
    list->mOnClick = std::move(click);
    list->mOnDoubleClick = std::move(doubleClick);
    Texture* icons = gEditorGUI.mDevice != nullptr
                         ? gEditorGUI.mDevice->GetTexture("system\\textures\\window.dds", TextureFlags::SingleLevel)
                         : nullptr;
    list->AddElementType("directory", icons, "0,191,16,16", "16,191,16,16", "32,191,16,16");
    list->AddElementType("file", icons, "0,207,16,16", "16,207,16,16", "32,207,16,16");
    // The list keeps its own use of the icons.
    if (icons != nullptr)
        gEditorGUI.mDevice->Release(icons);
    browser.mList = list;

    auto* scrollbar = new GUIScrollbar(manager, (base + "ListBoxScrollbar").c_str(), Rect(0.0f, 0.0f, 13.0f, 175.0f),
                                       browser.mWindow);
    browser.mScrollbar = scrollbar;
    if (scrollbar->Load(kScrollBarStyle, gEditorGUI.mDevice))
    {
        scrollbar->MoveBy(width - 24.0f, 27.0f);
        // The sizes here are those of the still empty list; FillFileList passes them again once
        // there are entries.
        scrollbar->SetParameters(list->GetViewSize(), list->GetScrollSize(), list->GetItemSize());
        scrollbar->mOnScroll = [list](GUIElement2*, float position) { list->SetPosition(position); };
        scrollbar->OnUpdate();
    }
    GUIWindow* window = browser.mWindow;
    // The wheel works anywhere over the window, not just over the scrollbar. The event is marked
    // handled only when the pointer is inside, so other receivers can still tell an unused one.
    window->SetCallback(GUIEventType::MouseWheel,
                        [window, scrollbar](GUIElement2*, GUIEvent* event)
                        {
                            if (event != nullptr && window->GetRect().Contains(event->mScreenX, event->mScreenY))
                            {
                                scrollbar->OnMouseWheel(event->mWheel);
                                event->mHandled = true;
                            }
                        });
    window->MoveBy(ViewportWidth() - 225.0f, ViewportHeight() - 225.0f);
    FillFileList(browser, folder);
}

// The path strings hang off the list elements as raw data, so they must be freed while the list
// still exists.
void DestroyBrowser(EditorBrowser& browser)
{
    ClearFileList(browser.mList);
    DestroyElement(browser.mWindow);
    DestroyElement(browser.mTitle);
    DestroyElement(browser.mList);
    DestroyElement(browser.mScrollbar);
}

// The inverse of the mode choice in OnButton; a new mode button has to be added in both places.
bool IsModeButton(GUIButton* button, int mode)
{
    const EditorGUIElements& g = gEditorGUI;
    switch (mode)
    {
    case LevelEditor::kModeHeight:
        return button == g.mHeight;
    case LevelEditor::kModeMaterial:
        return button == g.mMaterial;
    case LevelEditor::kModeColour:
        return button == g.mColour;
    case LevelEditor::kModeWalkable:
        return button == g.mWalkable;
    case LevelEditor::kModeObjects:
        return button == g.mObjects;
    case LevelEditor::kModeCreatures:
        return button == g.mCreatures;
    default:
        return false;
    }
}

// Select/Place is lit by the placing flag and the others by the mode, so two buttons can be lit
// together.
void HighlightButtons()
{
    const EditorGUIElements& g = gEditorGUI;
    const float h = g.mBarTexture != nullptr ? float(g.mBarTexture->GetHeight()) : 256.0f;
    for (GUIButton* button : g.mBarButtons)
    {
        const bool lit =
            IsModeButton(button, gLevelEditor.mMode) || (button == g.mSelectPlace && gLevelEditor.mPlacing);
        // The colour button's images lie 64 texels lower in the texture. At height 256 a lit
        // button spans texels 32 to 58, or 0.125 to about 0.227, and the lit colour button spans
        // 96 to 122.
        const float shift = button == g.mColour ? 64.0f : 0.0f;
        button->mTextureRect.top = ((lit ? 32.0f : 0.0f) + shift) / h;
        button->mTextureRect.bottom = ((lit ? 58.0f : 26.0f) + shift) / h;
    }
}

// Drops the reference held on each object ghost before the list forgets it. The creature ghost is
// kept separately and is not affected.
void ReleaseObjectGhosts()
{
    for (CompoundObject* ghost : gLevelEditor.mGhosts)
        ghost->Release();
    gLevelEditor.mGhosts.Clear();
}
} // namespace

GUIButton* EditorGUI::CreateBarButton(const char* name, float u, float v)
{
    auto* button = new GUIButton(gEditorGUI.mManager, name, Rect(0.0f, 0.0f, 25.0f, 26.0f), nullptr);
    button->mTexture = gEditorGUI.mBarTexture;
    button->mFont = gEditorGUI.mFont;
    button->mTextOffsetX = 0.0f;
    button->mTextOffsetY = -10.0f;
    button->mTextureRect = Rect(u / 256.0f, v / 256.0f, (u + 25.0f) / 256.0f, (v + 26.0f) / 256.0f);
    button->SetCallback(GUIEventType::Click, [button](GUIElement2*, GUIEvent*) { EditorGUI::OnButton(button); });
    // The caption shows only while the pointer is on the button.
    button->SetCallback(GUIEventType::MouseOver,
                        [button](GUIElement2*, GUIEvent*) { button->SetText(button->GetName()); });
    button->SetCallback(GUIEventType::MouseOut, [button](GUIElement2*, GUIEvent*) { button->SetText(""); });
    gEditorGUI.mBarButtons.push_back(button);
    return button;
}

// Compares the element name, which stays constant, and not the displayed text, which is empty
// unless the pointer is over the button. The match is case-sensitive, and a null caption finds
// nothing.
GUIButton* EditorGUI::FindButton(const char* caption)
{
    for (GUIButton* button : gEditorGUI.mBarButtons)
    {
        if (caption != nullptr && strcmp(button->GetName(), caption) == 0)
            return button;
    }
    return nullptr;
}

// Calling it again rebuilds the interface from nothing. A null device is accepted, but a null
// manager leaves everything as it was, including an interface already created.
void EditorGUI::Create(GUIManager2* manager, Device3D* device, FontDescription2* font)
{
    if (manager == nullptr)
        return;
    if (IsCreated())
        Destroy();
    EditorGUIElements& g = gEditorGUI;
    g.mManager = manager;
    g.mDevice = device;
    g.mFont = font;
    g.mBarTexture = device != nullptr ? device->GetTexture("system\\textures\\gui.dds", 0) : nullptr;
    g.mBottom =
        new GUIEditorBottom(manager, "editorBottom", Rect(0.0f, 0.0f, 16.0f, 16.0f), nullptr, device, g.mBarTexture);
    // These names are also the keys that PressButton searches for, so they are not translated as
    // the window titles are.
    g.mSave = CreateBarButton("Save", 64.0f, 0.0f);
    g.mMaterial = CreateBarButton("Material", 128.0f, 0.0f);
    g.mHeight = CreateBarButton("Height", 96.0f, 0.0f);
    g.mColour = CreateBarButton("Color", 0.0f, 64.0f);
    g.mObjects = CreateBarButton("Objects", 160.0f, 0.0f);
    g.mCreatures = CreateBarButton("Creatures", 224.0f, 0.0f);
    g.mWalkable = CreateBarButton("Walkable", 96.0f, 0.0f);
    g.mSelectPlace = CreateBarButton("Select/Place", 0.0f, 0.0f);

    const float w = ViewportWidth();
    const float h = ViewportHeight();
    g.mPaletteWindow = CreateToolWindow("paletteWindow", 160.0f, 175.0f);
    g.mPaletteTitle = CreateTitle(g.mPaletteWindow, "paletteWindowText", Language::Translate("editor.ui.palette"));
    g.mPalette = new GUIPalette(manager, "palette", Rect(0.0f, 0.0f, 128.0f, 128.0f), g.mPaletteWindow, device);
    g.mPalette->MoveBy(17.0f, 30.0f);
    // At 800 by 600 the palette lands at (415, 405) and the material and height windows both at
    // (615, 405). Those two can share a spot because they belong to different modes, while the
    // palette appears beside the material window.
    g.mPaletteWindow->MoveBy(w - 385.0f, h - 195.0f);

    g.mMaterialWindow = CreateToolWindow("materialWindow", 160.0f, 175.0f);
    g.mMaterialTitle = CreateTitle(g.mMaterialWindow, "materialWindowText", Language::Translate("editor.ui.material"));
    g.mMaterialPicker =
        new GUIMaterial(manager, "material", Rect(0.0f, 0.0f, 128.0f, 128.0f), g.mMaterialWindow, device);
    g.mMaterialPicker->MoveBy(17.0f, 30.0f);
    g.mMaterialWindow->MoveBy(w - 185.0f, h - 195.0f);

    g.mHeightWindow = CreateToolWindow("heightMapWindow", 160.0f, 175.0f);
    g.mHeightTitle = CreateTitle(g.mHeightWindow, "heightMapWindowText", Language::Translate("editor.ui.heightMap"));
    g.mBrushPicker = new GUIHeightBrush(manager, "height", Rect(0.0f, 0.0f, 128.0f, 128.0f), g.mHeightWindow, device);
    g.mBrushPicker->MoveBy(17.0f, 30.0f);
    g.mHeightWindow->MoveBy(w - 185.0f, h - 195.0f);

    CreateBrowser(g.mObjectBrowser, "object", Language::Translate("editor.ui.objects"), 400.0f, kObjectFolder, "*.cmp",
                  OnObjectListClick, OnObjectListDoubleClick);
    CreateBrowser(g.mCreatureBrowser, "creature", Language::Translate("editor.ui.creatures"), 200.0f, kCreatureFolder,
                  "*.xml", OnCreatureListClick, OnCreatureListDoubleClick);

    gLevelEditor.mGuiManager = manager;
    // Lets the level editor trigger buttons by caption; the result of PressButton is dropped, so
    // an unknown caption has no effect.
    gLevelEditor.mButtonHandler = [](const char* caption) { EditorGUI::PressButton(caption); };
    OnResize();
    // Comes last because OnButton uses the palette and both browsers without checking them all for
    // null. It also establishes the initial mode and hides the windows that do not belong to it.
    OnButton(g.mHeight);
}

// The texture has to be released while the device pointer is still set, so the manager, device and
// font are cleared at the end.
void EditorGUI::Destroy()
{
    EditorGUIElements& g = gEditorGUI;
    if (g.mDevice != nullptr && g.mBarTexture != nullptr)
        g.mDevice->Release(g.mBarTexture);
    g.mBarTexture = nullptr;
    gLevelEditor.ReleaseGhosts();
    DestroyElement(g.mBottom);
    DestroyElement(g.mSave);
    DestroyElement(g.mMaterial);
    DestroyElement(g.mHeight);
    DestroyElement(g.mColour);
    DestroyElement(g.mObjects);
    DestroyElement(g.mCreatures);
    DestroyElement(g.mWalkable);
    DestroyElement(g.mSelectPlace);
    DestroyElement(g.mPaletteWindow);
    DestroyElement(g.mPaletteTitle);
    DestroyElement(g.mPalette);
    DestroyElement(g.mMaterialWindow);
    DestroyElement(g.mMaterialTitle);
    DestroyElement(g.mMaterialPicker);
    DestroyElement(g.mHeightWindow);
    DestroyElement(g.mHeightTitle);
    DestroyElement(g.mBrushPicker);
    DestroyBrowser(g.mObjectBrowser);
    DestroyBrowser(g.mCreatureBrowser);
    g.mBarButtons.clear();
    // The level editor may have been given another manager in the meantime, and that one must be
    // kept.
    if (gLevelEditor.mGuiManager == g.mManager)
        gLevelEditor.mGuiManager = nullptr;
    gLevelEditor.mButtonHandler = nullptr;
    g.mManager = nullptr;
    g.mDevice = nullptr;
    g.mFont = nullptr;
}

// Takes the same path as a mouse click, and returns false when no button has that caption.
bool EditorGUI::PressButton(const char* caption)
{
    GUIButton* button = FindButton(caption);
    if (button == nullptr)
        return false;
    OnButton(button);
    return true;
}

// Save and Select/Place match none of the mode tests, so the mode stays and the window updates
// below simply repeat for it. Pressing Save in height mode leaves the height window showing.
void EditorGUI::OnButton(GUIButton* button)
{
    EditorGUIElements& g = gEditorGUI;
    LevelEditor& editor = gLevelEditor;
    if (button == nullptr)
        return;
    if (button == g.mWalkable)
        editor.mMode = LevelEditor::kModeWalkable;
    else if (button == g.mCreatures)
        editor.mMode = LevelEditor::kModeCreatures;
    else if (button == g.mHeight)
        editor.mMode = LevelEditor::kModeHeight;
    else if (button == g.mMaterial)
        editor.mMode = LevelEditor::kModeMaterial;
    else if (button == g.mColour)
        editor.mMode = LevelEditor::kModeColour;
    else if (button == g.mObjects)
        editor.mMode = LevelEditor::kModeObjects;
    // Every patch is built again, in the colours of the new mode.
    editor.RefreshTerrainColours();

    if (button == g.mSelectPlace)
    {
        editor.mPlacing = !editor.mPlacing;
        if (!editor.mPlacing)
        {
            editor.ShowMessage("Editor in select mode");
        }
        else
        {
            editor.ShowMessage("Editor in place mode");
            // Placing and selecting exclude each other, so entering place mode drops both kinds of
            // selection.
            editor.mSelection.Clear();
            editor.mSelectedCreature = nullptr;
        }
    }
    if (button == g.mSave)
    {
        // With no world the save is never attempted and the error message is shown.
        const bool saved = editor.mWorld != nullptr && editor.mWorld->SaveWorldXml();
        editor.ShowMessage(saved ? "Saved world" : "ERROR: Could not save world, files may be write protected");
    }

    const int mode = editor.mMode;
    if (mode == LevelEditor::kModeMaterial || mode == LevelEditor::kModeColour)
    {
        // One palette serves three modes. The pick callback must be cleared here, or choosing a
        // terrain colour would still run the object recolouring set by object mode.
        g.mPalette->mOnPick = nullptr;
        Show(g.mPaletteWindow, true);
    }
    else if (mode == LevelEditor::kModeObjects)
    {
        g.mPalette->mOnPick = ApplySelectionColour;
        Show(g.mPaletteWindow, true);
    }
    else
    {
        Show(g.mPaletteWindow, false);
    }
    if (mode == LevelEditor::kModeObjects)
    {
        Show(g.mObjectBrowser.mWindow, true);
        g.mObjectBrowser.mWindow->Focus();
    }
    else
    {
        Show(g.mObjectBrowser.mWindow, false);
        // Leaving object mode drops the selection, so no selected objects carry over into another
        // mode.
        editor.mSelection.Clear();
    }
    Show(g.mMaterialWindow, mode == LevelEditor::kModeMaterial);
    Show(g.mHeightWindow, mode == LevelEditor::kModeHeight);
    if (mode == LevelEditor::kModeCreatures)
    {
        Show(g.mCreatureBrowser.mWindow, true);
        g.mCreatureBrowser.mWindow->Focus();
    }
    else
    {
        Show(g.mCreatureBrowser.mWindow, false);
        editor.mSelectedCreature = nullptr;
    }
    // Runs after the mode and the placing flag have settled, since the highlights are computed
    // from both.
    HighlightButtons();
}

// Does nothing until the buttons exist. They stand 32 apart from x = 10, so the eighth is at 234,
// and at height 600 the row is at y = 565. The tool windows are not moved.
void EditorGUI::OnResize()
{
    const EditorGUIElements& g = gEditorGUI;
    if (g.mSelectPlace == nullptr)
        return;
    const float y = ViewportHeight() - 35.0f;
    GUIButton* const order[] = {g.mSelectPlace, g.mSave,    g.mHeight,    g.mMaterial,
                                g.mColour,      g.mObjects, g.mCreatures, g.mWalkable};
    float x = 10.0f;
    for (GUIButton* button : order)
    {
        button->MoveTo(x, y);
        x += 32.0f;
    }
}

// The trailing backslash is removed first; otherwise the search would find it and return the same
// folder. "a\b\" gives "a\", and "a\" gives the empty string, which stands for the game folder.
// Null is treated as empty.
std::string ParentFolder(const char* folder)
{
    std::string path = folder != nullptr ? folder : "";
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The elements carry their paths as untyped pointers, so the strings are freed here before
// ClearElements discards the pointers. Anything stored as element data in these lists must
// therefore be a char array from new[].
void ClearFileList(GUIListBox* list)
{
    if (list == nullptr)
        return;
    for (unsigned i = 0; i < list->GetElementCount(); ++i)
    {
        delete[] static_cast<char*>(list->GetElement(i)->GetData());
    }
    list->ClearElements();
}

// The folder must be empty or end in a backslash, because patterns and names are appended
// directly. It must not point at a string held by this list, since the old entries are freed
// before it is read.
void FillFileList(EditorBrowser& browser, const char* folder)
{
    GUIListBox* list = browser.mList;
    if (list == nullptr || folder == nullptr)
        return;
    ClearFileList(list);
    {
        DirectoryListing folders((std::string(folder) + "*.").c_str());
        for (unsigned i = 0; i < folders.GetNumDirectories(); ++i)
        {
            const char* name = folders.GetDirectory(i);
            String lower;
            lower.Set(name);
            // Skips the entry for the folder itself and version control data, the latter in any
            // letter case.
            if (strcmp(name, ".") == 0 || lower.EqualsNoCase(".svn"))
                continue;
            std::string path;
            if (strcmp(name, "..") == 0)
            {
                // The game folder is the top: nothing above it is listed.
                if (folder[0] == '\0')
                    continue;
                path = ParentFolder(folder);
            }
            else
            {
                // The added backslash keeps the path usable as the folder argument of a later
                // call.
                path = std::string(folder) + name + "\\";
            }
            list->AddElement("directory", name, StringDuplicate(path.c_str()));
        }
    }
    // The folder and filter are joined as they stand: "a\" with "*.cmp" searches "a\*.cmp". Files
    // follow the folders in the list.
    DirectoryListing files((std::string(folder) + browser.mFilter).c_str());
    for (unsigned i = 0; i < files.GetNumFiles(); ++i)
    {
        const char* name = files.GetFile(i);
        list->AddElement("file", name, StringDuplicate((std::string(folder) + name).c_str()));
    }
    if (GUIScrollbar* scrollbar = browser.mScrollbar)
    {
        // The number of entries has changed, so the scrollbar needs the new sizes before the list
        // returns to the top.
        scrollbar->SetParameters(list->GetViewSize(), list->GetScrollSize(), list->GetItemSize());
        scrollbar->OnUpdate();
    }
    list->SetPosition(0.0f);
}

void OnObjectListDoubleClick(GUIListBox&, GUIListBoxElement& element)
{
    if (strcmp(element.GetType(), "directory") == 0 && element.GetData() != nullptr)
    {
        // The path is copied because FillFileList frees the element's own string before it uses
        // its argument.
        const std::string folder = static_cast<const char*>(element.GetData());
        FillFileList(gEditorGUI.mObjectBrowser, folder.c_str());
    }
}

void OnCreatureListDoubleClick(GUIListBox&, GUIListBoxElement& element)
{
    if (strcmp(element.GetType(), "directory") == 0 && element.GetData() != nullptr)
    {
        // A copy is needed here for the same reason as in the object list.
        const std::string folder = static_cast<const char*>(element.GetData());
        FillFileList(gEditorGUI.mCreatureBrowser, folder.c_str());
    }
}

// Clicking a folder returns early and keeps the current ghosts.
void OnObjectListClick(GUIListBox&, GUIListBoxElement& element)
{
    const char* path = static_cast<const char*>(element.GetData());
    World* world = gLevelEditor.mWorld;
    if (strcmp(element.GetType(), "file") != 0 || path == nullptr || path[0] == '\0' || world == nullptr)
        return;
    // The old ghosts go before loading starts, so a file that fails to load leaves no ghost at
    // all.
    ReleaseObjectGhosts();
    auto* object = new CompoundObject(world);
    if (!object->LoadFile(path))
    {
        gLevelEditor.ShowMessage("Failed to Load CompoundObject");
        object->Release();
        return;
    }
    object->SetPosition(0.0f, 0.0f, 0.0f);
    object->mRotation.y = gLevelEditor.mLastRotation;
    // The rotation is written straight to the field after SetPosition, so the transform is brought
    // up to date explicitly.
    object->UpdateTransform();
    // The reference from creation passes to the ghost list and is dropped by ReleaseObjectGhosts.
    gLevelEditor.mGhosts.Add(object);
}

void OnCreatureListClick(GUIListBox&, GUIListBoxElement& element)
{
    const char* path = static_cast<const char*>(element.GetData());
    World* world = gLevelEditor.mWorld;
    if (path == nullptr || path[0] == '\0' || world == nullptr)
        return;
    // This comes before the type test, so clicking a folder also discards the current creature
    // ghost, unlike in the object list.
    LevelEditor::ReleaseCreature(gLevelEditor.mCreatureGhost);
    // Folders are tried as well and simply do not load.
    if (strcmp(element.GetType(), "file") != 0)
        return;
    auto* creature = new Creature(world);
    if (!creature->Load(path))
    {
        LevelEditor::ReleaseCreature(creature);
        return;
    }
    gLevelEditor.mCreatureGhost = creature;
}

// The true-colour display is switched on even when there is nothing to recolour. While placing, or
// with no selection or world, no action is created, so the undo history gains no empty step.
void ApplySelectionColour()
{
    LevelEditor& editor = gLevelEditor;
    editor.mShowTrueColours = true;
    if (editor.mPlacing || editor.mSelection.IsEmpty() || editor.mWorld == nullptr)
        return;
    auto* action = new ObjectColorAction(editor.mWorld);
    // The objects are added first so that their old colours are recorded before Redo overwrites
    // them. Redo applies the change here, and after Push the stack owns the action.
    for (CompoundObject* object : editor.mSelection)
        action->AddObject(object);
    action->SetColor(editor.mColourIndex);
    action->Redo();
    editor.mUndoStack.Push(action);
}
