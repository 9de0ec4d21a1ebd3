/*
 * Drives the whole program in its "edit" mode through a queue of steps, each a lambda that returns
 * false while it still waits and true once it is through. The steps open a level, raise its ground
 * with the mouse, save it and leave. They capture nothing, so what one step measures reaches later
 * steps and the final checks through gSeen. The test queues the steps before running the program,
 * then loads the saved level itself and compares one height sample with the value seen in the
 * editor.
 */
#include "endToEnd/programDriver.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/editorLevelList.h"
#include "client/editorScreen.h"
#include "client/screen.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiListBox.h"
#include "world/editorGUI.h"
#include "world/editorGUIElements.h"
#include "world/levelEditor.h"
#include "world/terrain.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace ProgramDriver;

constexpr int kKeyEscape = 1;
constexpr int kKey4 = 5;
constexpr int kKeyF10 = 68;
// One name serves three uses: the row's text in the list, the open world's level name and the path
// under levels/ that the test loads at the end.
const char* const kLevel = "crossing";

// What the route saw, for the checks after the program has ended.
struct Seen
{
    // The picture from just before the stroke, compared with the one taken after it.
    std::vector<uint32_t> mBeforeStroke;
    // Terrain sample under the middle of the view, fixed before the stroke so that both heights
    // and the saved level's are read at the same spot.
    uint32_t mSampleX = 0;
    uint32_t mSampleZ = 0;
    int mHeightBefore = 0;
    int mHeightAfter = 0;
    bool mSaved = false;
};
Seen gSeen;

float CentreX()
{
    return float(ScreenWidth()) / 2.0f;
}

float CentreY()
{
    return float(ScreenHeight()) / 2.0f;
}

// The screen point of a list row, when it is in view.
bool RowPoint(GUIListBox* list, const char* text, float* x, float* y)
{
    for (unsigned i = 0; i < list->GetElementCount(); ++i)
    {
        // The first row with exactly this text decides; a false result means either no such row or
        // one not wholly in view.
        if (std::strcmp(list->GetElement(i)->GetText(), text) != 0)
            continue;
        // Scrolling moves rows up: with rows 20 high and a position of 50, row 3 starts at 10,
        // while row 2 starts at -10 and is refused.
        const float rowTop = float(i) * list->GetItemSize() - list->GetPosition();
        if (rowTop < 0.0f || rowTop + list->GetItemSize() > list->GetViewSize())
            return false;
        *x = list->GetRect().left + 40.0f;
        *y = list->GetRect().top + rowTop + list->GetItemSize() / 2.0f;
        return true;
    }
    return false;
}

Terrain* EditedTerrain()
{
    // Null until a world exists, which the opening step uses to wait for the load.
    return gClient.mWorld != nullptr ? gClient.mWorld->mTerrain : nullptr;
}

void AddEditorSteps()
{
    AddStep("the editor's level list comes first",
            []
            {
                if (gCurrentScreen != &kEditorLevelListScreen || EditorLevelList::GetList() == nullptr)
                    return false;
                // A frame for the list to be drawn.
                static int frames = 0;
                // Counts only calls that found the list ready, so the third such call goes on.
                if (++frames < 3)
                    return false;
                ReadScreen("editorLevelList");
                EXPECT_TRUE(DrewTextContaining(Language::Translate("editor.ui.levels")));
                EXPECT_TRUE(DrewTextContaining(kLevel)) << "the shipped level is listed";
                float x = 0.0f, y = 0.0f;
                if (!RowPoint(EditorLevelList::GetList(), kLevel, &x, &y))
                {
                    Fail("the shipped level is not in view in the list");
                    return true;
                }
                DoubleClick(x, y);
                return true;
            });
    AddStep(
        "the level opens in the editor",
        []
        {
            // The brush picker is part of the wait because the next step reads its rectangle
            // without a check.
            if (gCurrentScreen != &kEditorScreen || EditedTerrain() == nullptr || !EditorGUI::IsCreated() ||
                gEditorGUI.mBrushPicker == nullptr)
                return false;
            EXPECT_STREQ(gClient.mWorld->mLevelName, kLevel);
            EXPECT_EQ(gLevelEditor.mMode, LevelEditor::kModeHeight);
            return true;
        },
        // A minute of game time, far more than the level's load takes.
        1800);
    AddStep("the strongest brush is chosen at its largest size",
            []
            {
                const Rect brushes = gEditorGUI.mBrushPicker->GetRect();
                // Brush columns are taken as 16 wide: 7 * 16 + 8 = 120 is the middle of the column
                // with index 7, the stamp index the next step expects.
                Click(brushes.left + 7 * 16 + 8, brushes.top + 100);
                PressKey(kKey4);
                MovePointer(CentreX(), CentreY());
                Wait(3);
                return true;
            });
    AddStep("a brush stroke raises the terrain",
            []
            {
                if (gLevelEditor.mStampIndex != 7u || gLevelEditor.mStampSize != 3u)
                {
                    Fail("the brush picker or the size key did not take");
                    return true;
                }
                Terrain* terrain = EditedTerrain();
                // The pointer was moved to the middle of the view a step earlier, so the cursor
                // point lies where the stroke will land.
                if (!terrain->WorldToSample(gLevelEditor.mCursorPoint, &gSeen.mSampleX, &gSeen.mSampleZ))
                {
                    Fail("the middle of the view is not on the terrain");
                    return true;
                }
                gSeen.mHeightBefore = terrain->RawHeight(gSeen.mSampleX, gSeen.mSampleZ);
                // Has to come before the stroke, or there would be no untouched view to compare
                // with.
                gSeen.mBeforeStroke = ReadScreen("editorBeforeStroke");
                Hold(CentreX(), CentreY(), 15);
                Wait(3);
                return true;
            });
    AddStep("the raised terrain is drawn",
            []
            {
                Terrain* terrain = EditedTerrain();
                gSeen.mHeightAfter = terrain->RawHeight(gSeen.mSampleX, gSeen.mSampleZ);
                // The rise must exceed 200 raw units: from 1000, a height of 1200 fails and 1201
                // passes.
                EXPECT_GT(gSeen.mHeightAfter, gSeen.mHeightBefore + 200) << "the stroke raised the ground under it";
                const std::vector<uint32_t> after = ReadScreen("editorAfterStroke");
                // On an 800 x 600 screen this spans 280 to 520 across and 180 to 380 down,
                // reaching further up than down from the middle.
                const Rect around(CentreX() - 120.0f, CentreY() - 120.0f, CentreX() + 120.0f, CentreY() + 80.0f);
                EXPECT_GT(Difference(after, gSeen.mBeforeStroke, around), 3.0f) << "the hill is not on the screen";
                ClickMiddleOf(EditorGUI::FindButton("Save"));
                return true;
            });
    AddStep("the level is saved",
            []
            {
                // Any message ends the wait, so a different one fails the text comparison below
                // instead of keeping the step waiting.
                if (gLevelEditor.mLastMessage.GetText() == nullptr ||
                    std::strlen(gLevelEditor.mLastMessage.GetText()) == 0)
                    return false;
                EXPECT_STREQ(gLevelEditor.mLastMessage.GetText(), "Saved world");
                gSeen.mSaved = true;
                // F10 goes back to the list, Escape there ends the program.
                PressKey(kKeyF10);
                return true;
            });
    AddStep("back at the list the program is left",
            []
            {
                // Escape is held back until the list is showing, since it is there that it ends
                // the program.
                if (gCurrentScreen != &kEditorLevelListScreen)
                    return false;
                PressKey(kKeyEscape);
                return true;
            });
}
} // namespace

// A level designer's visit: "Mirelune edit" on a game folder of its own
// opens a shipped level from the editor's list, raises its ground with a
// brush stroke of the mouse and saves it; the saved level then loads with
// the raised ground.
TEST(EndToEnd, ALevelIsOpenedRaisedAndSaved)
{
    const fs::path folder = EnterFreshGameFolder("editor_", true);
    AddEditorSteps();

    const int result = RunProgram("edit", folder);
    // The program's own lines; what the checks below load logs after them.
    const std::vector<std::string> errors = ErrorLines(folder / "application.log");

    // Stops here on a failed route, as the sample and heights below may then never have been
    // filled in.
    ASSERT_EQ(GetFailure(), "");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(gSeen.mSaved);
    // The level's ground as the game reads it from the saved file.
    Terrain saved(nullptr);
    ASSERT_TRUE(saved.Load((std::string("levels/") + kLevel).c_str()));
    EXPECT_EQ(saved.RawHeight(gSeen.mSampleX, gSeen.mSampleZ), gSeen.mHeightAfter)
        << "the saved level keeps the raised ground";
    // Comes after the load above, whose path is relative.
    LeaveGameFolder();
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << errors.front();
}
