#pragma once

#include <string>
#include <vector>

class Device3D;
class FontDescription2;
class GUIButton;
class GUIEditorBottom;
class GUIHeightBrush;
class GUIListBox;
class GUIManager2;
class GUIMaterial;
class GUIPalette;
class GUIScrollbar;
class GUIText;
class GUIWindow;
class Texture;
struct GUIListBoxElement;

// One file browser of the editor: a window with a list of folders and
// files and its scroll bar. Every entry carries an owned copy of its path
// (a folder path ending in '\\', or a file path).
struct EditorBrowser
{
    GUIWindow* mWindow = nullptr;
    GUIText* mTitle = nullptr;
    GUIListBox* mList = nullptr;
    GUIScrollbar* mScrollbar = nullptr;
    // The file pattern of the listed files ("*.cmp", "*.xml").
    std::string mFilter;
};

// The windows and buttons the level editor shows over the 3D view while a
// level is edited: the bottom bar of eight buttons (the modes, Select/Place
// and Save), the palette, the material and the height-brush windows and the
// object and creature browsers. They change the level editor's state.
struct EditorGUIElements
{
    GUIManager2* mManager = nullptr;
    Device3D* mDevice = nullptr;
    FontDescription2* mFont = nullptr;
    Texture* mBarTexture = nullptr;
    GUIEditorBottom* mBottom = nullptr;
    GUIButton* mSave = nullptr;
    GUIButton* mMaterial = nullptr;
    GUIButton* mHeight = nullptr;
    GUIButton* mColour = nullptr;
    GUIButton* mObjects = nullptr;
    GUIButton* mCreatures = nullptr;
    GUIButton* mWalkable = nullptr;
    GUIButton* mSelectPlace = nullptr;
    // The eight in creation order.
    std::vector<GUIButton*> mBarButtons;
    GUIWindow* mPaletteWindow = nullptr;
    GUIText* mPaletteTitle = nullptr;
    GUIPalette* mPalette = nullptr;
    GUIWindow* mMaterialWindow = nullptr;
    GUIText* mMaterialTitle = nullptr;
    GUIMaterial* mMaterialPicker = nullptr;
    GUIWindow* mHeightWindow = nullptr;
    GUIText* mHeightTitle = nullptr;
    GUIHeightBrush* mBrushPicker = nullptr;
    EditorBrowser mObjectBrowser;
    EditorBrowser mCreatureBrowser;
};
extern EditorGUIElements gEditorGUI;

class EditorGUI
{
public:
    // The folders the browsers start in.
    static constexpr const char* kObjectFolder = "data\\objects\\";
    static constexpr const char* kCreatureFolder = "data\\creatures\\";

    // Builds everything on the manager and starts in height mode; the
    // editor's buttons and keys then go through the bar.
    static void Create(GUIManager2* manager, Device3D* device, FontDescription2* font);
    // Takes everything down again, with the ghosts waiting to be placed.
    static void Destroy();
    static bool IsCreated() { return gEditorGUI.mSelectPlace != nullptr; }

    // A bar button's click (also what the editor's keys press): the mode,
    // Select/Place or Save, then which windows show and which buttons light.
    static void OnButton(GUIButton* button);
    // The same by the button's name; false when there is no such button.
    static bool PressButton(const char* caption);
    // Keeps the bar along the bottom of the viewport.
    static void OnResize();

    static GUIButton* CreateBarButton(const char* name, float u, float v);
    static GUIButton* FindButton(const char* caption);
};

// Fills a browser's list from a folder of the game: its sub-folders (with
// ".." leading one folder up, never above the game folder; "." and ".svn"
// left out), then its files matching the filter. Scrolls back to the top.
void FillFileList(EditorBrowser& browser, const char* folder);
// The folder one up from a folder path ending in '\\' ("" from a top folder).
std::string ParentFolder(const char* folder);
// Frees the entries' path copies and empties the list.
void ClearFileList(GUIListBox* list);

// The browsers' list callbacks: a double click on a folder opens it; a click
// on an object file makes it the object waiting to be placed, on a creature
// file the creature waiting to be placed.
void OnObjectListClick(GUIListBox& list, GUIListBoxElement& element);
void OnObjectListDoubleClick(GUIListBox& list, GUIListBoxElement& element);
void OnCreatureListClick(GUIListBox& list, GUIListBoxElement& element);
void OnCreatureListDoubleClick(GUIListBox& list, GUIListBoxElement& element);
// The palette's pick in objects mode: the selected objects take the colour,
// undoably.
void ApplySelectionColour();
