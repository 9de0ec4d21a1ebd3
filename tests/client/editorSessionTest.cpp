#include "client/editorScreen.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/clientInit.h"
#include "client/clientMain.h"
#include "client/clientTextures.h"
#include "client/editorLevelList.h"
#include "client/editorNewLevel.h"
#include "client/frameDebugModes.h"
#include "client/gameFrameRender.h"
#include "client/gameScreen.h"
#include "client/minimapRender.h"
#include "client/renderer.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/graphics/texture.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiWindow.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/storage/storage.h"
#include "server/netLocalClient.h"
#include "server/registeredServer.h"
#include "support/testPaths.h"
#include "util/gameClock.h"
#include "world/camera.h"
#include "world/compoundObject.h"
#include "world/editorGUI.h"
#include "world/editorGUIElements.h"
#include "world/globalState.h"
#include "world/levelEditor.h"
#include "world/particleSystemManager.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/textureMerger.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
constexpr int kKeySpace = 0x39, kKeyDelete = 0xD3, kKeyCtrl = 0x1D, kKeyShift = 0x2A, kKeyS = 0x1F, kKeyZ = 0x2C,
              kKey4 = 0x05, kKeyM = 0x32, kKeyF10 = 68, kKeyV = 47;

// A program started for editing on a real window, over a game folder of the
// test's own: the shipped data and system folders and an empty levels
// folder. Everything is driven by mouse and key events, frame by frame, as
// the application's loop drives the screens.
class EditorSession : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mScreen.Open(true, kWidth, kHeight))
            GTEST_SKIP() << "no display";
        mPrevious = fs::current_path();
        mFolder = mPrevious / (std::string("edit_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "levels");
        fs::create_directories(mFolder / "localCharacters");
        for (const char* sub : {"data", "system"})
            fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, mFolder / sub);
        std::ofstream(mFolder / "localCharacters" / "aldric.xml")
            << "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n";
        fs::current_path(mFolder);
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(mFolder.c_str());

        gApplication.mDevice = mScreen.mDevice.get();
        gApplication.mClientWidth = kWidth;
        gApplication.mClientHeight = kHeight;
        gApplication.mActive = true;
        gApplication.mLastFrameTime = 0.02f;
        gApplication.mMouse = &mMouse;
        gApplication.mKeyboard = &mKeyboard;
        ASSERT_TRUE(mFont.Load("system/font.xml", gApplication.mDevice));
        gClientFonts.mFont = &mFont;
        gClient.mMessageLog.Init(5);
        gGlobalState.guiManager = new GUIManager2();
        ASSERT_TRUE(
            gLevelEditor.LoadBrushes(gApplication.mDevice, "system/textures/hmBrushes.dds", "system/hmBrushes.xml"));
        StartGameFrameRender(gApplication.mDevice);
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
    }
    void TearDown() override
    {
        if (gApplication.mDevice == nullptr)
            return;
        if (gCurrentScreen != nullptr && gCurrentScreen->mLeave != nullptr)
            gCurrentScreen->mLeave();
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        gEditorHomeScreen = nullptr;
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        mServer.StopThread();
        mClock.reset();
        delete gCamera;
        gCamera = nullptr;
        StopGameFrameRender();
        gParticleSystemManager.Clear();
        delete gGlobalState.guiManager;
        gGlobalState.guiManager = nullptr;
        gClientFonts.mFont = nullptr;
        gSettings.mEditMode = false;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        gApplication.mMouse = nullptr;
        gApplication.mKeyboard = nullptr;
        gApplication.mActive = false;
        gApplication.mDevice = nullptr;
        LocalMasterServerConnection::ResetConfiguration();
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
    }

    // As the application's loop does: a step of the test's clock when it
    // owns one (the local game's server ticks in it), this frame's input,
    // then the screens.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (mClock)
            {
                EXPECT_TRUE(mClock->Step()) << "the server thread did not finish a tick";
            }
            mMouse.Update();
            mKeyboard.Update();
            TickScreens();
        }
    }
    void MoveTo(float x, float y)
    {
        gApplication.mMouseX = int(x);
        gApplication.mMouseY = int(y);
        Frames(1);
    }
    void Click(float x, float y)
    {
        MoveTo(x, y);
        mMouse.OnButton(0, true);
        Frames(1);
        mMouse.OnButton(0, false);
        Frames(1);
    }
    void DoubleClick(float x, float y)
    {
        Click(x, y);
        mMouse.OnButton(0, true);
        Frames(1);
        mMouse.OnButton(0, false);
        Frames(1);
    }
    // Holds the left button over a point for some frames.
    void Hold(float x, float y, int frames)
    {
        MoveTo(x, y);
        mMouse.OnButton(0, true);
        Frames(frames);
        mMouse.OnButton(0, false);
        Frames(1);
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c)
            OnAppChar(*c);
        Frames(1);
    }
    void Tap(int key, std::initializer_list<int> held = {})
    {
        for (int h : held)
            mKeyboard.OnKeyEvent(h, true, false);
        mKeyboard.OnKeyEvent(key, true, false);
        Frames(1);
        mKeyboard.OnKeyEvent(key, false, false);
        for (int h : held)
            mKeyboard.OnKeyEvent(h, false, false);
        Frames(1);
    }
    static void ClickElement(EditorSession* self, GUIElement2* element, float dx = 0.5f, float dy = 0.5f)
    {
        const Rect& r = element->GetRect();
        self->Click(r.left + r.GetWidth() * dx, r.top + r.GetHeight() * dy);
    }
    void ClickBarButton(const char* caption)
    {
        GUIButton* button = EditorGUI::FindButton(caption);
        ASSERT_NE(button, nullptr) << caption;
        ClickElement(this, button);
    }
    // The screen point of a list row, scrolled into view.
    bool RowPoint(GUIListBox* list, const char* text, float* x, float* y)
    {
        for (unsigned i = 0; i < list->GetElementCount(); ++i)
        {
            if (strcmp(list->GetElement(i)->GetText(), text) != 0)
                continue;
            const float rowTop = float(i) * list->GetItemSize();
            if (rowTop + list->GetItemSize() > list->GetPosition() + list->GetViewSize())
                list->SetPosition(rowTop);
            *x = list->GetRect().left + 40.0f;
            *y = list->GetRect().top + rowTop - list->GetPosition() + list->GetItemSize() / 2.0f;
            return true;
        }
        return false;
    }

    std::vector<uint32_t> Screenshot(const char* name)
    {
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(gApplication.mDevice->ReadPixels(pixels, width, height));
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        if (const char* gallery = std::getenv("MIRELUNE_GALLERY"))
            WriteBmpFile((std::string(gallery) + "/" + name + ".bmp").c_str(), pixels.data(), width, height);
        return pixels;
    }
    // Mean absolute channel difference of two pictures over a rectangle.
    static float Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& r)
    {
        double sum = 0.0;
        unsigned n = 0;
        for (unsigned y = unsigned(r.top); y < unsigned(r.bottom) && y < kHeight; ++y)
            for (unsigned x = unsigned(r.left); x < unsigned(r.right) && x < kWidth; ++x, ++n)
            {
                const uint32_t p = a[size_t(y) * kWidth + x], q = b[size_t(y) * kWidth + x];
                for (int s = 0; s < 24; s += 8)
                    sum += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
            }
        return n != 0 ? float(sum / n) : 0.0f;
    }

    unsigned CompoundObjects() const
    {
        unsigned count = 0;
        for (WorldObject* object : gClient.mWorld->mObjects)
            count += object->mWorldId.GetType() == WorldId::COMPOUND_OBJECT ? 1 : 0;
        return count;
    }

    DeviceOnWindow mScreen;
    Mouse mMouse;
    Keyboard mKeyboard;
    FontDescription2 mFont;
    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
    // The local game's clock, from just before its server starts.
    std::optional<GameClock> mClock;
    RegisteredServer mServer;
};

uint32_t MapPixel(const TextureData& data, const Vector3& world)
{
    return GetTexturePixel(data, uint32_t(world.x), uint32_t(-world.z));
}

int ColourDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    return d;
}
} // namespace

// The new-level window stands on the title picture and the publisher's
// logo; a refused request shows its reason in a line under the window.
TEST_F(EditorSession, TheNewLevelWindowShowsItsPicturesAndTheReasonForARefusal)
{
    gClientTextures.mTitle = gApplication.mDevice->GetTexture("system/textures/start.dds", 4);
    gClientTextures.mPublisherLogo = gApplication.mDevice->GetTexture(PublisherLogoFile(""), 4);
    gPendingScreen = &kNewLevelScreen;
    Frames(2);
    ASSERT_EQ(gCurrentScreen, &kNewLevelScreen);
    const std::vector<uint32_t> black(size_t(kWidth) * kHeight, 0xFF000000u);
    const std::vector<uint32_t> open = Screenshot("editorNewLevelOpen");
    EXPECT_GT(Difference(open, black, Rect(200, 120, 600, 240)), 20.0f) << "the title picture";
    const Rect& ok = NewLevelWindow::GetOkButton()->GetRect();
    const Rect window(ok.left - 20.0f, ok.top - 105.0f, ok.left + 180.0f, ok.top + 40.0f);
    // The title's letters on the window's top.
    const Rect title(window.left + 15.0f, window.top + 10.0f, window.left + 95.0f, window.top + 26.0f);
    const Rect bare(window.left + 110.0f, window.top + 10.0f, window.left + 190.0f, window.top + 26.0f);
    EXPECT_GT(std::abs(Difference(open, black, title) - Difference(open, black, bare)), 3.0f) << "the title";

    // OK with the name left empty.
    ClickElement(this, NewLevelWindow::GetNameInput());
    ClickElement(this, NewLevelWindow::GetOkButton());
    Frames(1);
    ASSERT_NE(std::string(NewLevelWindow::GetErrorText()).find("Invalid name"), std::string::npos);
    EXPECT_EQ(gCurrentScreen, &kNewLevelScreen);
    const std::vector<uint32_t> refused = Screenshot("editorNewLevelRefused");
    const Rect reason(window.left - 120.0f, window.top + 158.0f, window.right + 120.0f, window.top + 178.0f);
    EXPECT_GT(Difference(refused, open, reason), 2.0f) << "the reason is drawn";
    EXPECT_LT(Difference(refused, open, Rect(200, 120, 600, 240)), 1.0f) << "the rest stays";
    gApplication.mDevice->Release(gClientTextures.mTitle);
    gApplication.mDevice->Release(gClientTextures.mPublisherLogo);
}

// The level designer's path: the program started for editing opens the
// editor's level list; a new level is made in the new-level window and
// opened; the terrain is raised with a brush and painted with a material,
// an object and a creature are placed from the browsers, the placing is
// undone and redone, the level is saved and its map rendered. The saved
// level then loads in a server world and is played in a local game.
TEST_F(EditorSession, ALevelIsMadeEditedSavedAndPlayed)
{
    // "Mirelune edit" runs the game program and opens the editor's list.
    const ClientStartPlan plan = PrepareClientStart("Mirelune edit");
    ASSERT_TRUE(plan.mEdit);
    ASSERT_TRUE(plan.mRunApplication);
    gSettings.mEditMode = plan.mEdit;
    gPendingScreen = FirstClientScreen();
    Frames(2);
    ASSERT_EQ(gCurrentScreen, &kEditorLevelListScreen);
    GUIListBox* levels = EditorLevelList::GetList();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->GetElementCount(), 1u) << "only the new-level entry in an empty levels folder";
    Screenshot("editorLevelList");

    // Cancel in the new-level window writes nothing.
    float x = 0, y = 0;
    ASSERT_TRUE(RowPoint(levels, "New level...", &x, &y));
    DoubleClick(x, y);
    Frames(1);
    ASSERT_EQ(gCurrentScreen, &kNewLevelScreen);
    ClickElement(this, NewLevelWindow::GetCancelButton());
    Frames(1);
    ASSERT_EQ(gCurrentScreen, &kEditorLevelListScreen);
    EXPECT_TRUE(fs::is_empty("levels"));

    // New level: a name and sizes typed into the window, then OK.
    levels = EditorLevelList::GetList();
    ASSERT_TRUE(RowPoint(levels, "New level...", &x, &y));
    DoubleClick(x, y);
    Frames(1);
    ASSERT_EQ(gCurrentScreen, &kNewLevelScreen);
    ClickElement(this, NewLevelWindow::GetNameInput());
    EXPECT_STREQ(NewLevelWindow::GetNameInput()->GetText(), "") << "the placeholder goes on focus";
    Type("Meadow 2");
    Screenshot("editorNewLevelWindow");
    ClickElement(this, NewLevelWindow::GetSizeXInput());
    Type("256");
    ClickElement(this, NewLevelWindow::GetSizeZInput());
    Type("250");
    ClickElement(this, NewLevelWindow::GetOkButton());
    EXPECT_NE(std::string(NewLevelWindow::GetErrorText()).find("Z size"), std::string::npos);
    EXPECT_EQ(gCurrentScreen, &kNewLevelScreen);
    ClickElement(this, NewLevelWindow::GetSizeZInput());
    for (int i = 0; i < 3; ++i)
        Tap(0x0E); // Backspace
    Type("256");
    ClickElement(this, NewLevelWindow::GetOkButton());
    Frames(1);
    ASSERT_EQ(gCurrentScreen, &kEditorLevelListScreen);
    ASSERT_TRUE(fs::exists("levels/Meadow 2/heightMap.hm"));

    // Editing it.
    levels = EditorLevelList::GetList();
    ASSERT_TRUE(RowPoint(levels, "Meadow 2", &x, &y));
    DoubleClick(x, y);
    Frames(2);
    ASSERT_EQ(gCurrentScreen, &kEditorScreen);
    ASSERT_NE(gClient.mWorld, nullptr);
    ASSERT_EQ(gLevelEditor.mWorld, gClient.mWorld);
    ASSERT_TRUE(EditorGUI::IsCreated());
    Terrain* terrain = gClient.mWorld->mTerrain;
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->mPatchesX, 16u);
    ASSERT_NE(GetGameCamera(), nullptr);
    EXPECT_NEAR(GetGameCamera()->GetTarget().x, 128.0f, 1e-3f) << "the camera looks at the level's middle";
    EXPECT_EQ(gLevelEditor.mMode, LevelEditor::kModeHeight);
    Frames(3);
    const std::vector<uint32_t> heightShot = Screenshot("editorHeightMode");
    // V shows the debug text over the view: the frame rate and the point
    // under the cursor; V twice more hides it again.
    const int infoMode = gRenderInfoMode;
    gRenderInfoMode = 2;
    Tap(kKeyV);
    EXPECT_EQ(gRenderInfoMode, 0);
    const std::vector<uint32_t> debugShot = Screenshot("editorDebugText");
    EXPECT_GT(Difference(debugShot, heightShot, Rect(kWidth / 2, 8, kWidth / 2 + 200, 40)), 4.0f)
        << "the frame rate and the cursor's x, y and z";
    // V once more: the extended figures, some thirty lines under the first.
    Tap(kKeyV);
    EXPECT_EQ(gRenderInfoMode, 1);
    const std::vector<uint32_t> statisticsShot = Screenshot("editorDebugStatistics");
    EXPECT_GT(Difference(statisticsShot, heightShot, Rect(kWidth / 2, 60, kWidth / 2 + 200, 400)), 4.0f)
        << "the renderer's, the device's and the world's figures";
    EXPECT_LT(Difference(debugShot, heightShot, Rect(kWidth / 2, 60, kWidth / 2 + 200, 400)), 1.0f)
        << "the short text ends above them";
    gRenderInfoMode = infoMode;
    Frames(1);

    // Raise: the strongest round stamp at its largest size, held down over
    // the middle of the view.
    const float cx = kWidth / 2.0f, cy = kHeight / 2.0f;
    GUIHeightBrush* brushes = gEditorGUI.mBrushPicker;
    Click(brushes->GetRect().left + 7 * 16 + 8, brushes->GetRect().top + 100);
    EXPECT_EQ(gLevelEditor.mStampIndex, 7u);
    Tap(kKey4);
    EXPECT_EQ(gLevelEditor.mStampSize, 3u);
    Hold(cx, cy, 30);
    const Vector3 raised = gLevelEditor.mCursorPoint;
    uint32_t sx = 0, sz = 0;
    ASSERT_TRUE(terrain->WorldToSample(raised, &sx, &sz)) << "the middle of the view is on the terrain";
    const int16_t peak = terrain->RawHeight(sx, sz);
    EXPECT_GT(peak, 500) << "several strokes of up to 2.48 units";

    // Paint: a material and a palette colour, then the brush held away
    // from the raised spot.
    ClickBarButton("Material");
    EXPECT_EQ(gLevelEditor.mMode, LevelEditor::kModeMaterial);
    ClickElement(this, gEditorGUI.mMaterialPicker, 1.5f / 4.0f, 1.5f / 4.0f);
    EXPECT_EQ(gLevelEditor.mMaterial, 5);
    ClickElement(this, gEditorGUI.mPalette, 5.5f / 16.0f, 3.5f / 16.0f);
    EXPECT_EQ(gLevelEditor.mColourIndex, 53);
    Hold(cx - 150.0f, cy - 60.0f, 10);
    const Vector3 painted = gLevelEditor.mCursorPoint;
    ASSERT_TRUE(terrain->WorldToSample(painted, &sx, &sz));
    EXPECT_EQ(terrain->mMaterials[terrain->SampleIndex(sx, sz)], 5);
    EXPECT_EQ(terrain->mColors[terrain->SampleIndex(sx, sz)], 53);
    Frames(2);
    const std::vector<uint32_t> materialShot = Screenshot("editorMaterialMode");

    // An object from the object browser, placed with a click.
    ClickBarButton("Objects");
    ASSERT_TRUE(RowPoint(gEditorGUI.mObjectBrowser.mList, "bush.cmp", &x, &y));
    Click(x, y);
    ASSERT_EQ(gLevelEditor.mGhosts.Size(), 1u);
    const unsigned objectsBefore = CompoundObjects();
    Click(cx + 80.0f, cy - 80.0f);
    EXPECT_EQ(CompoundObjects(), objectsBefore + 1);
    Frames(2);
    const std::vector<uint32_t> objectShot = Screenshot("editorObjectsMode");

    // A creature from the creature browser.
    ClickBarButton("Creatures");
    ASSERT_TRUE(RowPoint(gEditorGUI.mCreatureBrowser.mList, "prowler.xml", &x, &y));
    Click(x, y);
    ASSERT_NE(gLevelEditor.mCreatureGhost, nullptr);
    Click(cx - 80.0f, cy + 40.0f);
    ASSERT_EQ(gClient.mWorld->mCreatures.Size(), 1u);
    Frames(2);
    const std::vector<uint32_t> creatureShot = Screenshot("editorCreaturesMode");

    // Undo takes the placed object away again, redo brings it back.
    Tap(kKeyZ, {kKeyCtrl});
    EXPECT_EQ(CompoundObjects(), objectsBefore);
    Tap(kKeyZ, {kKeyCtrl, kKeyShift});
    EXPECT_EQ(CompoundObjects(), objectsBefore + 1);

    // In select mode a rectangle dragged over the view selects the bush;
    // Delete takes it away, undoably.
    ClickBarButton("Objects");
    Tap(kKeySpace);
    ASSERT_FALSE(gLevelEditor.mPlacing);
    MoveTo(20.0f, 20.0f);
    mMouse.OnButton(0, true);
    Frames(1);
    for (float t = 0.25f; t <= 1.0f; t += 0.25f)
        MoveTo(20.0f + 520.0f * t, 20.0f + 330.0f * t);
    EXPECT_TRUE(gLevelEditor.mDragging);
    mMouse.OnButton(0, false);
    Frames(1);
    ASSERT_EQ(gLevelEditor.mSelection.Size(), 1u);
    EXPECT_STREQ(gLevelEditor.mSelection[0]->mFileName, "data\\objects\\bush.cmp");
    Tap(kKeyDelete);
    EXPECT_EQ(CompoundObjects(), objectsBefore);
    Tap(kKeyZ, {kKeyCtrl});
    EXPECT_EQ(CompoundObjects(), objectsBefore + 1);

    // Every mode drew its own windows over the view: the material window's
    // place differs between material and creatures mode, the browser's
    // between objects and height mode.
    const GUIWindow* materialWindow = gEditorGUI.mMaterialWindow;
    EXPECT_GT(Difference(materialShot, creatureShot, materialWindow->GetRect()), 20.0f);
    const Rect browser(float(kWidth) - 200.0f, float(kHeight) - 220.0f, float(kWidth), float(kHeight) - 60.0f);
    EXPECT_GT(Difference(objectShot, heightShot, browser), 20.0f);

    // Ctrl+S saves the level.
    Tap(kKeyS, {kKeyCtrl});
    EXPECT_STREQ(gLevelEditor.mLastMessage.GetText(), "Saved world");

    // M renders the map: 4 x 4 tiles of 64 pixels with a full chain; the
    // painted spot and the hill stand out from the flat ground.
    Tap(kKeyM);
    ASSERT_TRUE(fs::exists("levels/Meadow 2/map.dds"));
    EXPECT_FALSE(gRendererState.mOrthographicView);
    if (const char* gallery = std::getenv("MIRELUNE_GALLERY"))
        fs::copy_file("levels/Meadow 2/map.dds", fs::path(gallery) / "editorMap.dds",
                      fs::copy_options::overwrite_existing);
    std::string error;
    Texture* map = Texture::Load(gApplication.mDevice, "levels/Meadow 2/map.dds", 1, error);
    ASSERT_NE(map, nullptr) << error;
    EXPECT_EQ(map->GetWidth(), 256u);
    EXPECT_EQ(map->GetHeight(), 256u);
    EXPECT_EQ(map->GetLevelCount(), 9u);
    TextureData data;
    ASSERT_TRUE(map->Lock(data, 0));
    // Two spots of the untouched flat ground look alike; the painted spot
    // and the hill's flank do not look like them.
    const Vector3 flat(230.0f, 0.0f, -230.0f);
    const Vector3 otherFlat(30.0f, 0.0f, -200.0f);
    EXPECT_LT(ColourDistance(MapPixel(data, flat), MapPixel(data, otherFlat)), 30)
        << std::hex << MapPixel(data, flat) << " " << MapPixel(data, otherFlat);
    // The untouched ground is grass, material 0: green, lit.
    const uint32_t ground = MapPixel(data, flat);
    const int red = int((ground >> 16) & 0xFF), green = int((ground >> 8) & 0xFF), blue = int(ground & 0xFF);
    EXPECT_GT(green, red) << std::hex << ground;
    EXPECT_GT(green, blue) << std::hex << ground;
    EXPECT_GT(green, 60) << std::hex << ground;
    EXPECT_GT(ColourDistance(MapPixel(data, painted), MapPixel(data, flat)), 40)
        << std::hex << MapPixel(data, painted) << " " << MapPixel(data, flat);
    const Vector3 slope(raised.x + 8.0f, 0.0f, raised.z);
    EXPECT_GT(ColourDistance(MapPixel(data, slope), MapPixel(data, flat)), 15)
        << std::hex << MapPixel(data, slope) << " " << MapPixel(data, flat);
    map->UnLock();
    delete map;
    Frames(2);
    const std::vector<uint32_t> afterMap = Screenshot("editorAfterMap");
    EXPECT_LT(Difference(afterMap, creatureShot, Rect(0, 0, 300, 200)), 30.0f) << "the view is back as it was";

    // Leaving goes back to the list; the saved level loads in a server world.
    const uint32_t samples = terrain->sizeX * terrain->sizeZ;
    const std::vector<int16_t> edited(terrain->mHeights, terrain->mHeights + samples);
    Tap(kKeyF10);
    Frames(1);
    EXPECT_EQ(gCurrentScreen, &kEditorLevelListScreen);
    EXPECT_EQ(gClient.mWorld, nullptr);
    {
        World server(World::kServer);
        ASSERT_TRUE(server.Load("Meadow 2", nullptr));
        ASSERT_EQ(server.mTerrain->sizeX * server.mTerrain->sizeZ, samples);
        EXPECT_TRUE(std::equal(edited.begin(), edited.end(), server.mTerrain->mHeights)) << "the edited heights";
        unsigned bushes = 0;
        for (WorldObject* object : server.mObjects)
            if (object->mWorldId.GetType() == WorldId::COMPOUND_OBJECT)
                bushes += 1;
        EXPECT_EQ(bushes, 1u);
        EXPECT_EQ(server.mCreatures.Size(), 1u);
    }

    // And it is played: a local game on it, the client's world loaded from
    // the game server's level.
    gCurrentScreen->mLeave();
    gCurrentScreen = &kGameScreen;
    gSettings.mEditMode = false;
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    LocalMasterServerConnection::ResetConfiguration();
    LocalMasterServerConnection::SetMapCycle("Meadow 2");
    mServer.mLocalMode = true;
    mServer.mServerId = 0;
    gClient.mPlayer = new SessionAccount{7, "abc123"};
    mClock.emplace();
    mServer.StartThread();
    gClient.mNet = new NetLocalClient();
    // The server registers, loads the level and opens its end in its first
    // ticks, one a frame.
    bool connected = false;
    for (int frame = 0; frame < 30 && !connected; ++frame)
    {
        Frames(1);
        connected = gClient.mNet->Connect("", 0, 0);
    }
    ASSERT_TRUE(connected);
    for (int frame = 0; frame < 300 && !(gClient.mWorld != nullptr && gClient.mWorld->mTerrain != nullptr); ++frame)
        Frames(1);
    ASSERT_NE(gClient.mWorld, nullptr) << "the client never loaded the level";
    EXPECT_STREQ(gClient.mWorld->mLevelName, "Meadow 2");
    EXPECT_EQ(gClient.mWorld->mTerrain->mPatchesX, 16u);
}

// A tile takes the centred square of a wide screen, every tile pixel the
// mean of the screen pixels it covers.
TEST(MinimapTile, SamplesTheCentredSquareOfAWideScreen)
{
    const unsigned w = 256, h = 128;
    std::vector<uint32_t> screen(size_t(w) * h, 0xFFFF0000u);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 64; x < 192; ++x)
            screen[size_t(y) * w + x] = (x + y) % 2 == 0 ? 0xFF0000FFu : 0xFF00FF00u;
    std::vector<uint32_t> tile;
    ShrinkScreenToTile(screen, w, h, tile);
    ASSERT_EQ(tile.size(), size_t(64) * 64);
    for (uint32_t pixel : tile)
        ASSERT_EQ(pixel, 0xFF007F7Fu) << std::hex << pixel;
    // A screen lower than a tile still fills every tile pixel.
    std::vector<uint32_t> small(size_t(40) * 30, 0xFF123456u);
    ShrinkScreenToTile(small, 40, 30, tile);
    for (uint32_t pixel : tile)
        ASSERT_EQ(pixel, 0xFF123456u);
}
