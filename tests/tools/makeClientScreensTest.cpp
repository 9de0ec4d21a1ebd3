/*
 * Checks the generated start-up and loading content in two ways: the generator's output is
 * compared between runs and with the committed files, and the committed files are then opened
 * through the engine's own readers. The second test points the storage at the game folder, opens a
 * small window and a null device to load textures and frames, drops both, and goes on with the XML
 * files, which need no device. The storage root is shared state, so it stays set until the last
 * file is read.
 */
#include "tools/content/clientScreens.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/storage/storage.h"
#include "support/committedContent.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <memory>

TEST(MakeClientScreens, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentClientScreens::MakeAll, "makeClientScreens");
}

// What the client reads of the set at start-up and while loading: every
// picture loads, the bar's frames name their cells, the hints and the
// preload list name what the game has.
TEST(MakeClientScreens, TheClientCanUseWhatIsShipped)
{
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    Window* window = CreateProgramWindow("screens", 0, 0, 32, 32, true);
    ASSERT_NE(window, nullptr);
    {
        // The inner scope destroys the device before its window is destroyed below.
        Device3D device(window, true);
        for (const char* file : ContentClientScreens::kCursorFiles)
        {
            Texture* texture = device.GetTexture(file, 65);
            ASSERT_NE(texture, nullptr) << file;
            EXPECT_EQ(texture->GetWidth(), 32u) << file;
            device.Release(texture);
        }
        for (const char* file : {"system/textures/start.dds", "system/textures/logos_default.dds",
                                 "system/textures/logos_quillmark.dds", "system/textures/logos_ambervale.dds"})
        {
            Texture* texture = device.GetTexture(file, 4);
            ASSERT_NE(texture, nullptr) << file;
            device.Release(texture);
        }
        for (const char* file : {"system/loadingProgressBehind.xml", "system/loadingProgressBar.xml"})
        {
            // A fresh frame for each file, so pieces read from the first cannot satisfy the check
            // on the second.
            GUIRenderFrame frame(&device);
            EXPECT_TRUE(frame.FromFile(file)) << file;
            EXPECT_TRUE(frame.HasPiece(GUIRenderFrame::MiddleMiddle)) << file;
        }
    }
    DestroyProgramWindow(window);

    XMLDocument hints;
    ASSERT_TRUE(hints.Load("system/hints.xml"));
    EXPECT_GT(hints.GetChildren("hint")->Length(), 0);
    XMLDocument preload;
    ASSERT_TRUE(preload.Load("system/preload.xml"));
    for (const char* kind : {"creature", "particleSystem", "sound"})
    {
        XMLNodeList* list = preload.GetChildren(kind);
        // An empty list would let the loop below pass without checking a file, so each kind must
        // occur at least once.
        ASSERT_GT(list->Length(), 0) << kind;
        for (int i = 0; i < list->Length(); ++i)
            EXPECT_TRUE(GetStorage()->Exists(list->Get(i)->GetAttribute("src"))) << list->Get(i)->GetAttribute("src");
    }
    XMLDocument camera;
    ASSERT_TRUE(camera.Load("system/cameraGame.xml"));
    EXPECT_GT(camera.GetChildren("camera")->Get(0)->GetAttributeFloat("maxDistance"), 0.0f);
    GetStorage()->SetRoot("");
}
