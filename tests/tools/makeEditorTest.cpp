/*
 * Checks the generated editor content: first the generator against itself and the committed files,
 * then the committed files through the editor's own loader. Stamp strengths read back from the
 * texture are compared cell by cell with those the generator computes, so a loss in writing or
 * decoding shows up as well as a wrong shape. The storage root set at the start also serves the
 * camera, which is loaded after the device and window are gone.
 */
#include "tools/content/editorSet.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "support/committedContent.h"
#include "support/testPaths.h"
#include "world/camera.h"
#include "world/levelEditor.h"

#include <gtest/gtest.h>

TEST(MakeEditor, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentEditor::MakeAll, "makeEditor");
}

// The editor loads all 64 shipped stamps; each is strongest at the stroke's
// centre, reaches further in every larger size and is zero at its cell's
// edge, so that a stroke leaves no step at the rim.
TEST(MakeEditor, TheShippedStampsLoadAndGrowWithTheirSize)
{
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    Window* window = CreateProgramWindow("editorContent", 0, 0, 32, 32, true);
    ASSERT_NE(window, nullptr);
    {
        // The device has to go before its window, hence the inner scope; the textures are released
        // inside it.
        Device3D device(window, true);
        LevelEditor editor;
        ASSERT_TRUE(editor.LoadBrushes(&device, "system/textures/hmBrushes.dds", "system/hmBrushes.xml"));
        ASSERT_EQ(editor.mStampCount, ContentEditor::kStampCount);
        for (uint32_t i = 0; i < editor.mStampCount; ++i)
        {
            SCOPED_TRACE(editor.mStamps[i].mName);
            // Starts again at 0 for each stamp, so even the smallest size must cover at least one
            // cell. Coverage has to grow strictly: 12, 40, 40 cells would fail at the third size.
            unsigned previousReach = 0;
            for (unsigned size = 0; size < 4; ++size)
            {
                unsigned reach = 0, total = 0;
                for (unsigned r = 0; r < 32; ++r)
                    for (unsigned c = 0; c < 32; ++c)
                    {
                        const uint8_t s = editor.mStamps[i].mLevels[size][r][c];
                        EXPECT_EQ(s, ContentEditor::StampStrength(i, size, r, c));
                        total += s;
                        if (s > 0)
                            reach += 1;
                    }
                EXPECT_GT(total, 0u) << "size " << size;
                EXPECT_GT(reach, previousReach) << "size " << size;
                previousReach = reach;
                // Row 0, column 15 and row 15, column 31 lie midway along two edges of the cell,
                // where a round shape would touch the rim first.
                EXPECT_EQ(editor.mStamps[i].mLevels[size][0][15], 0) << "size " << size;
                EXPECT_EQ(editor.mStamps[i].mLevels[size][15][31], 0) << "size " << size;
            }
        }
        // The window pictures are there at the sizes the windows draw them.
        for (const char* file : {"system/textures/hmBrushesGUI.dds", "system/textures/material.dds"})
        {
            Texture* texture = device.GetTexture(file, 4);
            ASSERT_NE(texture, nullptr) << file;
            EXPECT_EQ(texture->GetWidth(), 128u) << file;
            device.Release(texture);
        }
        Texture* bar = device.GetTexture("system/textures/gui.dds", 0);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetHeight(), 256u);
        device.Release(bar);
    }
    DestroyProgramWindow(window);

    Camera* editCamera = LoadCamera("system/cameraEdit.xml", Vector3(0, 0, 0));
    ASSERT_NE(editCamera, nullptr);
    EXPECT_GT(editCamera->mMaxDistance, editCamera->mMinDistance);
    EXPECT_GE(editCamera->mDistance, editCamera->mMinDistance);
    EXPECT_LE(editCamera->mDistance, editCamera->mMaxDistance);
    delete editCamera;
    GetStorage()->SetRoot("");
}
