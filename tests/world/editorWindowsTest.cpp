#include "world/editorGUI.h"

#include "editorScene.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiWindow.h"
#include "platform/storage/storage.h"
#include "util/string.h"
#include "world/editorGUIElements.h"
#include "world/editorLevelFiles.h"
#include "world/terrainPatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The editor's windows over an editor world, on a manager without a device.
class EditorWindows : public EditorScene
{
protected:
    void SetUp() override
    {
        EditorScene::SetUp();
        EditorGUI::Create(&mManager, nullptr, nullptr);
    }
    void TearDown() override
    {
        EditorGUI::Destroy();
        EditorScene::TearDown();
    }

    static void MouseUp(GUIElement2* element, float x, float y)
    {
        GUIEvent event;
        event.mType = GUIEventType::MouseUp;
        event.mX = x;
        event.mY = y;
        element->OnMouseUp(&event);
    }

    GUIManager2 mManager;
};

std::vector<std::string> Entries(GUIListBox* list)
{
    std::vector<std::string> entries;
    for (unsigned i = 0; i < list->GetElementCount(); ++i)
    {
        const GUIListBoxElement* e = list->GetElement(i);
        entries.push_back(std::string(e->GetType()) + ":" + e->GetText() + ">" +
                          static_cast<const char*>(e->GetData()));
    }
    return entries;
}
} // namespace

// Each button shows the windows of its mode and no others, and lights
// itself; the editor starts in height mode.
TEST_F(EditorWindows, EachModeButtonShowsItsWindowsAndLightsItself)
{
    const EditorGUIElements& g = gEditorGUI;
    EXPECT_EQ(gLevelEditor.mMode, LevelEditor::kModeHeight);
    const struct
    {
        const char* button;
        int mode;
        bool palette, material, height, objects, creatures;
    } kCases[] = {
        {"Material", LevelEditor::kModeMaterial, true, true, false, false, false},
        {"Color", LevelEditor::kModeColour, true, false, false, false, false},
        {"Objects", LevelEditor::kModeObjects, true, false, false, true, false},
        {"Creatures", LevelEditor::kModeCreatures, false, false, false, false, true},
        {"Walkable", LevelEditor::kModeWalkable, false, false, false, false, false},
        {"Height", LevelEditor::kModeHeight, false, false, true, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(EditorGUI::PressButton(c.button));
        EXPECT_EQ(gLevelEditor.mMode, c.mode);
        EXPECT_EQ(!g.mPaletteWindow->IsHidden(), c.palette);
        EXPECT_EQ(!g.mMaterialWindow->IsHidden(), c.material);
        EXPECT_EQ(!g.mHeightWindow->IsHidden(), c.height);
        EXPECT_EQ(!g.mObjectBrowser.mWindow->IsHidden(), c.objects);
        EXPECT_EQ(!g.mCreatureBrowser.mWindow->IsHidden(), c.creatures);
        for (GUIButton* button : g.mBarButtons)
        {
            const bool lit = button->mTextureRect.top > 0.0f && button != g.mColour;
            const bool colourLit = button == g.mColour && button->mTextureRect.top > 64.5f / 256.0f;
            const bool expected =
                strcmp(button->GetName(), c.button) == 0 || (button == g.mSelectPlace && gLevelEditor.mPlacing);
            EXPECT_EQ(lit || colourLit, expected) << button->GetName();
        }
    }
    // The keys press the same buttons.
    gLevelEditor.PressButton("Objects");
    EXPECT_EQ(gLevelEditor.mMode, LevelEditor::kModeObjects);
    EXPECT_FALSE(g.mObjectBrowser.mWindow->IsHidden());
}

// Leaving objects mode empties the selection; Select/Place toggles placing
// and says so, and entering place mode empties the selection.
TEST_F(EditorWindows, LeavingObjectsModeOrEnteringPlaceModeEmptiesTheSelection)
{
    auto* object = reinterpret_cast<CompoundObject*>(this);
    EditorGUI::PressButton("Objects");
    gLevelEditor.mSelection.Add(object);
    EditorGUI::PressButton("Height");
    EXPECT_TRUE(gLevelEditor.mSelection.IsEmpty());

    EditorGUI::PressButton("Objects");
    gLevelEditor.mPlacing = true;
    EditorGUI::PressButton("Select/Place");
    EXPECT_FALSE(gLevelEditor.mPlacing);
    EXPECT_STREQ(gLevelEditor.mLastMessage.GetText(), "Editor in select mode");
    gLevelEditor.mSelection.Add(object);
    EditorGUI::PressButton("Select/Place");
    EXPECT_TRUE(gLevelEditor.mPlacing);
    EXPECT_STREQ(gLevelEditor.mLastMessage.GetText(), "Editor in place mode");
    EXPECT_TRUE(gLevelEditor.mSelection.IsEmpty());
}

// A mode change builds every patch again: their slots are given back, and
// walkable mode draws walkability instead of the colours.
TEST_F(EditorWindows, AModeChangeRebuildsEveryPatchInTheColoursOfTheMode)
{
    for (const char* button : {"Walkable", "Material"})
    {
        SCOPED_TRACE(button);
        for (uint32_t i = 0; i < mTerrain->mPatches.Size(); ++i)
        {
            mTerrain->mPatches[i]->mVisibilityID = int(i);
            mTerrain->mSlots[i] = mTerrain->mPatches[i];
        }
        EditorGUI::PressButton(button);
        EXPECT_EQ(mTerrain->mShowWalkable, strcmp(button, "Walkable") == 0);
        for (TerrainPatch* patch : mTerrain->mPatches)
            EXPECT_EQ(patch->mVisibilityID, -1);
    }
}

// The palette picks the cell under the pointer; the material picker takes
// only the terrain's materials; the brush window picks tools, stamps and
// sizes within what is loaded.
TEST_F(EditorWindows, ThePickersTakeTheCellUnderThePointer)
{
    const EditorGUIElements& g = gEditorGUI;
    EXPECT_EQ(gLevelEditor.mColourIndex, 255);
    MouseUp(g.mPalette, 20.0f, 9.0f);
    EXPECT_EQ(gLevelEditor.mColourIndex, 18);
    MouseUp(g.mPalette, 127.0f, 127.0f);
    EXPECT_EQ(gLevelEditor.mColourIndex, 255);

    const struct
    {
        float x, y;
        int material;
    } kMaterialCases[] = {
        {3 * 32 + 5, 1 * 32 + 5, 7}, // row 1, column 3
        {2 * 32 + 5, 2 * 32 + 5, 7}, // row 2, column 2: no material, unchanged
        {0 * 32 + 5, 2 * 32 + 5, 8}, // row 2, column 0: the last material
        {1 * 32 + 5, 2 * 32 + 5, 8}, // row 2, column 1 is beyond the terrain's nine
        {0 * 32 + 5, 0 * 32 + 5, 0},
    };
    for (const auto& c : kMaterialCases)
    {
        MouseUp(g.mMaterialPicker, c.x, c.y);
        EXPECT_EQ(gLevelEditor.mMaterial, c.material) << c.x << ", " << c.y;
    }
    EXPECT_EQ(g.mMaterialPicker->mMarkerX, 0.0f);

    gLevelEditor.mStampCount = 3;
    MouseUp(g.mBrushPicker, 100.0f, 100.0f);
    EXPECT_EQ(gLevelEditor.mStampIndex, 2u);
    EXPECT_EQ(gLevelEditor.mCurrentStamp, &gLevelEditor.mStamps[2]);
    MouseUp(g.mBrushPicker, 40.0f, 120.0f);
    EXPECT_EQ(gLevelEditor.mStampSize, 2u);
    EXPECT_EQ(gLevelEditor.mStamps[2].mSize, 2u);
    MouseUp(g.mBrushPicker, 100.0f, 120.0f);
    EXPECT_EQ(gLevelEditor.mStampSize, 2u) << "the size row ends at 64";
    MouseUp(g.mBrushPicker, 40.0f, 10.0f);
    EXPECT_EQ(gLevelEditor.mBrushTool, uint32_t(LevelEditor::kToolFlatten));
    MouseUp(g.mBrushPicker, 70.0f, 10.0f);
    EXPECT_EQ(gLevelEditor.mBrushTool, uint32_t(LevelEditor::kToolSmooth));
    gLevelEditor.mStampCount = 0;
}

// The browsers list folders, then the files of their pattern; ".." leads
// one folder up and never above the game folder; "." and ".svn" are left out.
TEST_F(EditorWindows, TheBrowsersListFoldersThenFilesAndClimbOnlyToTheGameFolder)
{
    const fs::path previous = fs::current_path();
    const fs::path folder = previous / "browsedGame";
    fs::remove_all(folder);
    fs::create_directories(folder / "data/objects/rocks");
    fs::create_directories(folder / "data/objects/.svn");
    std::ofstream(folder / "data/objects/tree.cmp") << "<compoundObject/>";
    std::ofstream(folder / "data/objects/notes.txt") << "x";
    std::ofstream(folder / "data/objects/rocks/stone.cmp") << "<compoundObject/>";
    fs::current_path(folder);
    EditorBrowser& browser = gEditorGUI.mObjectBrowser;

    FillFileList(browser, "data\\objects\\rocks\\");
    EXPECT_EQ(Entries(browser.mList), (std::vector<std::string>{"directory:..>data\\objects\\",
                                                                "file:stone.cmp>data\\objects\\rocks\\stone.cmp"}));
    FillFileList(browser, "data\\objects\\");
    EXPECT_EQ(Entries(browser.mList),
              (std::vector<std::string>{"directory:..>data\\", "directory:rocks>data\\objects\\rocks\\",
                                        "file:tree.cmp>data\\objects\\tree.cmp"}));
    // The double click on ".." goes up; at the game folder there is no way higher.
    OnObjectListDoubleClick(*browser.mList, *browser.mList->GetElement(0));
    EXPECT_EQ(Entries(browser.mList)[0], "directory:..>");
    OnObjectListDoubleClick(*browser.mList, *browser.mList->GetElement(0));
    for (const std::string& entry : Entries(browser.mList))
        EXPECT_EQ(entry.find(".."), std::string::npos) << entry;
    fs::current_path(previous);
}

// A click on an object file that does not load says so and leaves nothing
// to place; the ghosts go with the windows.
TEST_F(EditorWindows, AnObjectThatDoesNotLoadIsReportedAndNotPlaced)
{
    GUIListBox* list = gEditorGUI.mObjectBrowser.mList;
    ClearFileList(list);
    list->AddElement("file", "missing.cmp", StringDuplicate("data\\objects\\missing.cmp"));
    OnObjectListClick(*list, *list->GetElement(0));
    EXPECT_STREQ(gLevelEditor.mLastMessage.GetText(), "Failed to Load CompoundObject");
    EXPECT_TRUE(gLevelEditor.mGhosts.IsEmpty());
    list->AddElement("file", "missing.xml", StringDuplicate("data\\creatures\\missing.xml"));
    OnCreatureListClick(*list, *list->GetElement(1));
    EXPECT_EQ(gLevelEditor.mCreatureGhost, nullptr);
}

// Save writes the level and says whether it could.
TEST_F(EditorWindows, SaveWritesTheLevelOrSaysItCouldNot)
{
    EditorGUI::PressButton("Save");
    EXPECT_STREQ(gLevelEditor.mLastMessage.GetText(), "ERROR: Could not save world, files may be write protected");
    delete[] mWorld->mLevelName;
    mWorld->mLevelName = StringDuplicate("barSave");
    fs::create_directories("levels/barSave");
    delete[] mTerrain->mLevelPath;
    mTerrain->mLevelPath = StringDuplicate("levels/barSave");
    EditorGUI::PressButton("Save");
    EXPECT_STREQ(gLevelEditor.mLastMessage.GetText(), "Saved world");
    EXPECT_TRUE(fs::exists("levels/barSave/world.xml"));
    EXPECT_TRUE(fs::exists("levels/barSave/heightMap.hm"));
    // Nothing half-written is left beside them.
    for (const auto& entry : fs::directory_iterator("levels/barSave"))
        EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();
}

// What the new-level window accepts: a plain name that no level has yet,
// and sizes of 256 to 2048 in steps of 16 (leading zeros read as the number).
TEST(NewLevelRequest, AcceptsPlainNewNamesAndSizesInSteps)
{
    fs::create_directories("levels/taken");
    const struct
    {
        const char *name, *x, *z;
        bool accepted;
        const char* error;
        uint32_t patchesX, patchesZ;
    } kCases[] = {
        {"Green Hills", "2048", "2048", true, "", 128, 128},
        {"ford-2_b", "256", "0272", true, "", 16, 17},
        {"hills", "2064", "256", false, "X size", 0, 0},
        {"hills", "256", "2064", false, "Z size", 0, 0},
        {"hills", "250", "256", false, "X size", 0, 0},
        {"hills", "256", "300", false, "Z size", 0, 0},
        {"hills", "|c77FFFFFFSizeX", "256", false, "X size", 0, 0},
        {"|c77FFFFFFName", "256", "256", false, "name", 0, 0},
        {"", "256", "256", false, "name", 0, 0},
        {"..", "256", "256", false, "name", 0, 0},
        {"a/b", "256", "256", false, "name", 0, 0},
        {"a\\b", "256", "256", false, "name", 0, 0},
        {" lead", "256", "256", false, "name", 0, 0},
        {"nineteen characters", "256", "256", false, "name", 0, 0},
        {"taken", "256", "256", false, "exists", 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.x + " " + c.z);
        NewLevelRequest request;
        EXPECT_EQ(request.Check(c.name, c.x, c.z), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(request.mPatchesX, c.patchesX);
            EXPECT_EQ(request.mPatchesZ, c.patchesZ);
        }
        else
        {
            EXPECT_NE(request.mError.find(c.error), std::string::npos) << request.mError;
        }
    }
}

// A new level of 16 x 16 patches is the older height-map layout of 1036 +
// 400 x 256 bytes and a world with nothing placed under a lit sky; it loads
// as a flat terrain at height 0 of material 0 and colour 255.
TEST(NewLevel, IsAFlatTerrainAndAnEmptyWorldThatLoads)
{
    const fs::path previous = fs::current_path();
    const fs::path folder = previous / "newLevelGame";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    const std::string root = GetStorage()->GetRoot();
    GetStorage()->SetRoot(folder.c_str());

    ASSERT_TRUE(CreateNewLevel("flat one", 16, 16));
    EXPECT_EQ(fs::file_size("levels/flat one/heightMap.hm"), 1036u + 400u * 256u);

    EXPECT_FALSE(CreateNewLevel("../outside", 16, 16));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside"));
    {
        World loaded(World::kServer);
        ASSERT_TRUE(loaded.Load("flat one", nullptr));
        EXPECT_TRUE(loaded.mObjects.IsEmpty());
        EXPECT_TRUE(loaded.mCreatures.IsEmpty());
        EXPECT_TRUE(loaded.mSkyDome.mNoWater) << "the flat ground is not under water";
        EXPECT_GT(loaded.mSkyDome.mFogEnd, loaded.mSkyDome.mFogStart);
        const Terrain& terrain = *loaded.mTerrain;
        ASSERT_EQ(terrain.sizeX, 128u);
        ASSERT_EQ(terrain.sizeZ, 128u);
        for (uint32_t i = 0; i < terrain.sizeX * terrain.sizeZ; ++i)
        {
            ASSERT_EQ(terrain.mHeights[i], 0) << i;
            ASSERT_EQ(terrain.mMaterials[i], 0) << i;
            ASSERT_EQ(terrain.mColors[i], 255) << i;
        }
    }
    GetStorage()->SetRoot(root.c_str());
    fs::current_path(previous);
}

// A level file is replaced whole or not at all: a write that cannot finish
// leaves the old file as it was and nothing beside it.
TEST(LevelFiles, AreReplacedWholeOrNotAtAll)
{
    fs::remove_all("safeWrite");
    fs::create_directories("safeWrite");
    std::ofstream("safeWrite/world.xml") << "<world>old</world>";
    const std::string text = "<world>new</world>";
    ASSERT_TRUE(WriteLevelFileSafely("safeWrite/world.xml", text.data(), text.size()));
    std::ifstream replaced("safeWrite/world.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), text);

    // The temporary file's name is taken by a folder: the write fails.
    fs::create_directories("safeWrite/world.xml.saving");
    EXPECT_FALSE(WriteLevelFileSafely("safeWrite/world.xml", "x", 1));
    std::ifstream kept("safeWrite/world.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
    EXPECT_FALSE(WriteLevelFileSafely("noSuchFolder/world.xml", "x", 1));
    EXPECT_FALSE(fs::exists("noSuchFolder"));
}
