/*
 * Drives the settings screen in two ways and checks the values left in gSettings.
 * SettingsScreenTest plays it on a real window: a test queues pointer or key events, Turn passes
 * them to the input objects and ticks the screens, and a change of screen goes through
 * gPendingScreen before it shows in gCurrentScreen. SettingsRows skips the input and calls Build
 * and Apply directly, setting controls or running their callbacks by hand. Both fixtures put their
 * own manager, window and device into the program's globals, so SetUp saves the settings that the
 * tests change and TearDown restores them and clears the pointers before the objects go.
 */
#include "frontend/settingsScreen.h"

#include "app/application.h"
#include "app/settings.h"
#include "audio/audioManager3.h"
#include "audio/audioSample.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/startScreen.h"
#include "interface/guiBindKeyDialog.h"
#include "interface/guiFrameBox.h"
#include "interface/guiTabWindow.h"
#include "interface/interfaceSounds.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/device3DResource.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiSelectBox.h"
#include "platform/gui/guiSlider.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/sound/soundDevice.h"
#include "platform/storage/storage.h"
#include "support/clientFontsFixture.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Key codes as OnKeyEvent takes them and as the bindings store them: binding Escape leaves 1 in
// the working keys, binding K leaves 37 in mDropItem.
constexpr int kEscape = 1;
constexpr int kKeyK = 37;

// Stands in for gApplication.mExitProcess while a test runs, so that a call through that pointer
// returns instead of ending the test program.
void NoExit(int) {}

std::string Decimal(unsigned value)
{
    return std::to_string(value);
}

// The settings screen on a real window over a scratch folder of the shipped
// game, driven by the pointer and the keyboard as a player drives it.
class SettingsScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The working directory and the storage root are read before the scratch folder is made,
        // so that TearDown can put back what was there before the test.
        mPrevious = fs::current_path();
        mPreviousRoot = GetStorage()->GetRoot();
        mFolder = MakeScratchFolderOverShippedGame("settings_");
        fs::current_path(mFolder);
        mSavedKeys = gSettings.mKeyMap;
        // The saved values are held by position: TearDown reads index 0 as music, 1 as effects and
        // 2 as interface. A value added here needs the same place there, and so do the flags and
        // the resolution below.
        mSaved = {gSettings.mMusicVolume, gSettings.mSoundEffectVolume, gSettings.mInterfaceVolume};
        mSavedFlags = {gSettings.mFullScreen, gSettings.mUseSmallChatFont, gSettings.mRenderGrass};
        mSavedResolution = {gSettings.mResolutionX, gSettings.mResolutionY};
        gSettings.mFullScreen = false;
        gSettings.mUseSmallChatFont = false;
        // A known start for the slider test, which first expects the slider at 0.2 and later that
        // the voice no longer has the volume that 0.2 gives.
        gSettings.mMusicVolume = 0.2f;

        // The globals point at members of this fixture, which are destroyed with it. TearDown must
        // set each of these pointers back to null, or the next test would find them dangling.
        gGlobalState.guiManager = &mManager;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        gApplication.mLastFrameTime = 0.05f;
        gApplication.mKeyboard = &mKeyboard;
        gApplication.mMouse = &mMouse;
        mSavedExit = gApplication.mExitProcess;
        gApplication.mExitProcess = NoExit;
        gStartScreen = &kStartScreen;
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        gSettings.mLocalMode = true;
        // Owned through the raw global pointers and deleted in TearDown. Both are made before the
        // display check, and TearDown runs after a skip as well, so they are freed on either path.
        gClient.mMasterServer = new LocalMasterServerConnection();
        gClient.mPlayer = new SessionAccount();

        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does. It then finds mWindow null and mDevice empty and has to cope with both.
        if (!WindowSystemAvailable())
            GTEST_SKIP() << "no display";
        mWindow = CreateProgramWindow("settings", 0, 0, 800, 600, false);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, false);
        gApplication.mWindow = mWindow;
        gApplication.mDevice = mDevice.get();
        gApplication.mActive = true;
        LoadClientFonts(mDevice.get());
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        // The current screen leaves through its own callback first, while the window, fonts,
        // device and GUI manager it may use still exist. Everything below takes those away step by
        // step.
        if (gCurrentScreen != nullptr && gCurrentScreen->mLeave != nullptr)
            gCurrentScreen->mLeave();
        SettingsScreen::DestroyWindow();
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        gStartScreen = nullptr;
        gFrontEndBackground.Unload();
        InterfaceSounds::Unload();
        // The interface sounds are unloaded above, then the global pointer is cleared, and then
        // the manager is freed, so the pointer does not outlive its object. In tests without sound
        // mAudio is empty and reset does nothing.
        gGlobalState.audioManager = nullptr;
        mAudio.reset();
        // The fonts were loaded with the device, so they are freed before mDevice is reset further
        // down.
        FreeClientFonts();
        delete gClient.mMasterServer;
        gClient.mMasterServer = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        gSettings.mLocalMode = false;
        gSettings.mKeyMap = mSavedKeys;
        gSettings.mMusicVolume = mSaved[0];
        gSettings.mSoundEffectVolume = mSaved[1];
        gSettings.mInterfaceVolume = mSaved[2];
        gSettings.mFullScreen = mSavedFlags[0];
        gSettings.mUseSmallChatFont = mSavedFlags[1];
        gSettings.mRenderGrass = mSavedFlags[2];
        gSettings.mResolutionX = mSavedResolution[0];
        gSettings.mResolutionY = mSavedResolution[1];
        gGlobalState.guiManager = nullptr;
        gApplication.mKeyboard = nullptr;
        gApplication.mMouse = nullptr;
        gApplication.mExitProcess = mSavedExit;
        gApplication.mActive = false;
        gApplication.mDevice = nullptr;
        gApplication.mWindow = nullptr;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        // The device was made on the window and goes before it. The global pointers to both are
        // already null by now.
        mDevice.reset();
        if (mWindow != nullptr)
            DestroyProgramWindow(mWindow);
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
    }

    // One turn of the program's loop: this frame's input, then the screens.
    void Turn()
    {
        // Input is updated before the screens tick, so that what OnButton and OnKeyEvent reported
        // since the last turn is seen in this turn and not one later.
        mMouse.Update();
        mKeyboard.Update();
        TickScreens();
    }

    // Sets the pointer position and nothing more; the screens see it at the next Turn. The casts
    // drop the fraction, so 120.5 becomes 120.
    void PointAt(float x, float y)
    {
        gApplication.mMouseX = int(x);
        gApplication.mMouseY = int(y);
    }

    // The press and the release get a turn each, so a control sees the button down in one frame
    // and up in the next. One call therefore advances the program by two turns, which matters when
    // a test counts turns.
    void ClickAt(float x, float y)
    {
        PointAt(x, y);
        mMouse.OnButton(0, true);
        Turn();
        mMouse.OnButton(0, false);
        Turn();
    }

    // Clicks the middle of the element: a rectangle from 100 to 140 across and 50 to 70 down is
    // clicked at (120, 60). A hidden element fails the test, so its tab has to be shown first. A
    // failed ASSERT returns from this helper alone, and the calling test carries on.
    void Click(GUIElement2* element)
    {
        ASSERT_NE(element, nullptr);
        ASSERT_TRUE(element->IsVisible()) << element->GetName();
        const Rect& r = element->GetRect();
        ClickAt((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
    }

    // Both key events are queued before a single turn, so the whole press falls into one frame,
    // unlike a mouse click, which takes two.
    void PressKey(int key)
    {
        mKeyboard.OnKeyEvent(key, true, false);
        mKeyboard.OnKeyEvent(key, false, false);
        Turn();
    }

    // An active tab is left alone; otherwise its inactive frame is what gets clicked. The last
    // check makes sure that the click did switch the page, since Click on a control of another
    // page would fail on visibility.
    void ShowTab(const char* name)
    {
        GUITabWindow* window = SettingsScreen::GetWindow();
        ASSERT_NE(window, nullptr);
        GUITab* tab = window->GetTab(name);
        ASSERT_NE(tab, nullptr) << name;
        if (!tab->mActive)
            Click(tab->mInactiveFrame);
        ASSERT_TRUE(tab->mActive) << name;
    }

    // Asks for the screen as the program does, through gPendingScreen, and one turn makes it
    // current. Setting the pointer also replaces a request that is still waiting, so a test may
    // call this right after leaving the screen.
    void OpenSettingsScreen()
    {
        gPendingScreen = &kSettingsScreen;
        Turn();
        ASSERT_EQ(gCurrentScreen, &kSettingsScreen);
        ASSERT_TRUE(SettingsScreen::IsOpen());
    }

    // Gives null, with a failure noted, when the name is unknown or the element is of another
    // type. It uses EXPECT because ASSERT cannot be used in a function that returns a value;
    // callers that go on to use the pointer should assert it themselves.
    template <class T> T* Find(const char* name)
    {
        T* element = dynamic_cast<T*>(SettingsScreen::FindElement(name));
        EXPECT_NE(element, nullptr) << name;
        return element;
    }

    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
    GUIManager2 mManager;
    Keyboard mKeyboard;
    Mouse mMouse;
    // Stays null when SetUp skips for want of a display, which is why TearDown tests it before
    // destroying the window.
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    // Empty unless a test makes it; the slider test does so to have a voice whose volume it can
    // read.
    std::unique_ptr<AudioManager3> mAudio;
    KeyBindings mSavedKeys;
    std::vector<float> mSaved;
    std::vector<bool> mSavedFlags;
    std::vector<unsigned> mSavedResolution;
    void (*mSavedExit)(int) = nullptr;
};
} // namespace

// The start screen's button opens the window; the music slider is heard at
// once (the menu music's voice follows it where there is sound) and Cancel
// keeps it, and the closed window sends the screen back to the start screen.
TEST_F(SettingsScreenTest, OpensFromTheStartScreenAndAVolumeSliderIsHeardAtOnce)
{
    // Sound without a sound card: the library's silent output still keeps
    // each voice's volume.
    setenv("ALSOFT_DRIVERS", "null", 0);
    mAudio = std::make_unique<AudioManager3>(nullptr);
    ASSERT_TRUE(mAudio->HasDevice()) << "no sound device, not even the silent one";
    gGlobalState.audioManager = mAudio.get();
    gPendingScreen = &kStartScreen;
    Turn();
    // The click leaves the settings screen pending, and the turn after it makes that screen
    // current.
    Click(StartScreen::GetSettingsButton());
    ASSERT_EQ(gPendingScreen, &kSettingsScreen);
    Turn();
    ASSERT_EQ(gCurrentScreen, &kSettingsScreen);
    GUITabWindow* window = SettingsScreen::GetWindow();
    ASSERT_NE(window, nullptr);
    std::vector<std::string> tabs;
    for (unsigned i = 0; i < window->GetTabs().Size(); ++i)
        tabs.push_back(window->GetTabs()[i]->mTabName.GetText());
    EXPECT_EQ(tabs, (std::vector<std::string>{"Settings", "Camera", "Keys", "Audio", "Misc"}));
    // The window is 480 wide about the middle if 240 is its half width; on a client 800 wide its
    // left edge is expected at 400 - 240 = 160.
    EXPECT_FLOAT_EQ(window->GetRect().left, 800.0f / 2.0f - 240.0f);

    ShowTab("Audio");
    GUISlider* music = Find<GUISlider>("settingsMusicVolumeSlider");
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->GetSliderPosition(), 0.2f);
    // Three quarters along the track.
    const Rect& r = music->GetRect();
    // The track runs between mTrackStartX and mTrackEndX, both measured from the slider's left
    // edge. With a track from 10 to 110, three quarters lies at 10 + 0.75 * 100 = 85. The pointer
    // is cut to whole pixels, hence the tolerance of 0.02 in the next check.
    ClickAt(r.left + music->mTrackStartX + 0.75f * (music->mTrackEndX - music->mTrackStartX), r.top + 18.0f);
    EXPECT_NEAR(music->GetSliderPosition(), 0.75f, 0.02f);
    EXPECT_FLOAT_EQ(gSettings.mMusicVolume, music->GetSliderPosition());
    // The menu music plays on, at the new volume.
    ASSERT_NE(gInterfaceSounds.mMenuMusic, nullptr);
    EXPECT_TRUE(gInterfaceSounds.mMenuMusicPlaying);
    SoundBuffer* voice = gInterfaceSounds.mMenuMusic->GetVoiceBuffer(0);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(voice->GetVolume(), AudioVolumeToHundredthsOfDecibel(gSettings.mMasterVolume * gSettings.mMusicVolume));
    // Without this, the check above could pass on a voice still at the old volume, if the setting
    // itself had not moved.
    EXPECT_NE(voice->GetVolume(), AudioVolumeToHundredthsOfDecibel(gSettings.mMasterVolume * 0.2f));

    const float heard = gSettings.mMusicVolume;
    Click(SettingsScreen::GetCancelButton());
    EXPECT_FALSE(SettingsScreen::IsOpen());
    EXPECT_FLOAT_EQ(gSettings.mMusicVolume, heard) << "Cancel keeps what was heard";
    // Closing the window does not change the screen in the same call. The first turn makes the
    // start screen pending and the second makes it current.
    Turn();
    EXPECT_EQ(gPendingScreen, &kStartScreen);
    Turn();
    EXPECT_EQ(gCurrentScreen, &kStartScreen);
}

// A key is bound through the dialog into the working copy; it reaches the
// settings with OK only. Escape while the dialog waits is the key bound, not
// a way out of the screen; the keys without a row keep their codes.
TEST_F(SettingsScreenTest, ABoundKeyReachesTheSettingsWithOkAndNotWithCancel)
{
    // Three distinct codes: 19 is shown as R on the first row, while 88 and 203 belong to keys
    // without a row. OK must write the first and hand the other two back as they were.
    gSettings.mKeyMap.mDropItem = 19;
    gSettings.mKeyMap.mTargetAlly[3] = 88;
    gSettings.mKeyMap.mCameraRotateLeft = 203;
    OpenSettingsScreen();
    ShowTab("Keys");
    ASSERT_EQ(SettingsScreen::GetKeyButtonCount(), 16u);
    GUIButton* drop = SettingsScreen::GetKeyButton(0);
    ASSERT_NE(drop, nullptr);
    EXPECT_STREQ(drop->GetName(), "Drop item");
    EXPECT_STREQ(drop->GetText(), "R");

    Click(drop);
    ASSERT_NE(SettingsScreen::GetKeyDialog(), nullptr);
    // The dialog takes the key and the button shows it at once, while the dialog itself is let go
    // a turn later.
    PressKey(kEscape);
    EXPECT_EQ(gPendingScreen, nullptr) << "Escape went to the dialog";
    EXPECT_STREQ(drop->GetText(), "Escape");
    Turn();
    EXPECT_EQ(SettingsScreen::GetKeyDialog(), nullptr) << "the dialog is let go once it bound its key";
    // Entry 13 of the working keys is the one behind the first row, so a row's number is not its
    // place in the array. The setting still holds 19 here, which shows that the binding went to
    // the copy.
    EXPECT_EQ(SettingsScreen::GetWorkingKeys()[13], 1u);
    EXPECT_EQ(gSettings.mKeyMap.mDropItem, 19u);
    Click(SettingsScreen::GetCancelButton());
    EXPECT_EQ(gSettings.mKeyMap.mDropItem, 19u) << "Cancel forgets the binding";
    Turn();
    Turn();
    EXPECT_EQ(gCurrentScreen, &kStartScreen);
    // Without a dialog, Escape leaves the screen.
    OpenSettingsScreen();
    PressKey(kEscape);
    EXPECT_EQ(gPendingScreen, &kStartScreen);

    // The start screen is pending from the Escape above, and this request replaces it. The
    // reopened window builds its keys from the settings, so the row shows R again and not the
    // cancelled Escape.
    OpenSettingsScreen();
    ShowTab("Keys");
    drop = SettingsScreen::GetKeyButton(0);
    EXPECT_STREQ(drop->GetText(), "R");
    Click(drop);
    PressKey(kKeyK);
    EXPECT_STREQ(drop->GetText(), "K");
    Click(SettingsScreen::GetOkButton());
    EXPECT_FALSE(SettingsScreen::IsOpen());
    EXPECT_EQ(gSettings.mKeyMap.mDropItem, unsigned(kKeyK));
    EXPECT_EQ(gSettings.mKeyMap.mTargetAlly[3], 88u);
    EXPECT_EQ(gSettings.mKeyMap.mCameraRotateLeft, 203u);
}

// A box changed and confirmed is in the settings.xml the program writes when
// it quits, and a start reads it back; a box changed and cancelled is not.
TEST_F(SettingsScreenTest, AConfirmedBoxSurvivesARestartThroughSettingsXml)
{
    // A developer's own game folder may hold a settings.xml of its own: it
    // must come out of the test as it went in.
    const fs::path shipped = fs::path(MIRELUNE_TEST_GAME_DIR) / "settings.xml";
    // Reads the whole file as text, or gives "(none)" when there is no file, so that a missing
    // file and an empty one compare as different.
    auto readShipped = [&shipped]()
    {
        if (!fs::exists(shipped))
            return std::string("(none)");
        std::stringstream text;
        text << std::ifstream(shipped).rdbuf();
        return text.str();
    };
    const std::string shippedBefore = readShipped();
    gSettings.mRenderGrass = true;
    OpenSettingsScreen();
    // The grass box is clicked without ShowTab, so this relies on its page being the one in front
    // when the window opens; Click would fail on a hidden box.
    Click(Find<GUICheckBox>("settingsGrassCheckBox"));
    EXPECT_FALSE(Find<GUICheckBox>("settingsGrassCheckBox")->IsChecked());
    Click(SettingsScreen::GetCancelButton());
    EXPECT_TRUE(gSettings.mRenderGrass);
    Turn();

    OpenSettingsScreen();
    ShowTab("Misc");
    GUICheckBox* small = Find<GUICheckBox>("settingsUseSmallChatFontCheckBox");
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->IsChecked());
    Click(small);
    Click(SettingsScreen::GetOkButton());
    EXPECT_TRUE(gSettings.mUseSmallChatFont);

    gSettings.Save();
    std::stringstream text;
    text << std::ifstream(mFolder / "settings.xml").rdbuf();
    EXPECT_NE(text.str().find("useSmallChatFont = \"true\""), std::string::npos) << text.str();
    EXPECT_EQ(readShipped(), shippedBefore) << "the shipped folder is untouched";
    // Cleared in memory before loading, so that the true found afterwards can have come from the
    // file alone.
    gSettings.mUseSmallChatFont = false;
    gSettings.LoadUserSettings();
    EXPECT_TRUE(gSettings.mUseSmallChatFont);
}

// A new resolution resizes the window in place: the device stays, and the
// next frame is drawn at the new size.
// No label runs under the check box of its row, in the shipped language
// and fonts.
TEST_F(SettingsScreenTest, LabelsEndBeforeTheirCheckBoxes)
{
    OpenSettingsScreen();
    const char* const rows[][2] = {
        {"settingsAutoSpawnText", "settingsAutoSpawnCheckBox"},
        {"settingsSimpleControlsText", "settingsSimpleControlsCheckBox"},
        {"settingsMouseClickDeselectTargetText", "settingsMouseClickDeselectTargetCheckBox"},
        {"settingsPathfindWalkingText", "settingsPathfindWalkingCheckBox"},
        {"settingsShowCastingRangeIndicatorText", "settingsShowCastingRangeIndicatorCheckBox"},
        {"settingsUseDoubleTapForSkillsText", "settingsUseDoubleTapForSkillsCheckBox"},
        {"settingRenderDamageFadeText", "settingRenderDamageFadeCheckBox"},
        {"settingsRenderHighQualityCreatureShadowsText", "settingsRenderHighQualityCreatureShadowsCheckBox"},
        {"settingsInvertMouseCameraXText", "settingsInvertMouseCameraXCheckBox"},
    };
    for (const auto& row : rows)
    {
        GUIText* label = Find<GUIText>(row[0]);
        GUIElement2* box = Find<GUIElement2>(row[1]);
        ASSERT_TRUE(label != nullptr && box != nullptr) << row[0];
        // A label without text has no width and would pass the next check whatever its place, so
        // it has to fail here. The measured text is compared and not the label's rectangle, which
        // says nothing about where the letters end.
        ASSERT_GT(label->GetTextWidth(), 0.0f) << row[0];
        EXPECT_LT(label->GetRect().left + label->GetTextWidth(), box->GetRect().left) << row[0];
    }
    // The Misc page's boxes stand in one column.
    EXPECT_EQ(Find<GUIElement2>("settingsSimpleControlsCheckBox")->GetRect().left,
              Find<GUIElement2>("settingsAutoSpawnCheckBox")->GetRect().left);
}

// The window's own size is what the box says, also when no display mode
// has that size (a virtual display offers only its screen's).
TEST_F(SettingsScreenTest, TheResolutionSaysTheWindowsSizeWhenNoModeHasIt)
{
    OpenSettingsScreen();
    GUISelectBox* resolution = Find<GUISelectBox>("Resolution");
    ASSERT_NE(resolution, nullptr);
    EXPECT_STREQ(resolution->GetSelected(), "800x600");
    ASSERT_GE(resolution->GetSelectedIndex(), 0);
    EXPECT_STREQ(resolution->GetItem(unsigned(resolution->GetSelectedIndex()))->mCaption.GetText(), "800 x 600");
    // Counts the entries with the window's size. A display that does offer 800x600 must not lead
    // to a second entry beside the one for the window itself.
    unsigned same = 0;
    for (unsigned i = 0; i < resolution->GetItemCount(); ++i)
        same += std::string(resolution->GetItem(i)->mId.GetText()) == "800x600" ? 1 : 0;
    EXPECT_EQ(same, 1u) << "the size is listed twice";
}

// An opened list lies over everything it covers, the boxes below it and the
// window's buttons: it is drawn after them, every row's caption whole, and
// a click on a row over another box chooses the row and leaves that box
// closed.
TEST_F(SettingsScreenTest, AnOpenListLiesOverWhatItCoversAndTakesItsClicks)
{
    OpenSettingsScreen();
    ShowTab("Settings");
    // A display that offers many sizes: the resolution list runs down over
    // the window's Cancel button.
    GUISelectBox* resolution = Find<GUISelectBox>("Resolution");
    ASSERT_NE(resolution, nullptr);
    // Adds 38 sizes, from 1000x750 in steps of 80 up to 3960x2970, so that the list is long enough
    // whatever the display offers.
    for (unsigned width = 1000; width < 4000; width += 80)
    {
        const std::string id = std::to_string(width) + "x" + std::to_string(width * 3 / 4);
        resolution->AddItem(id.c_str(), (std::to_string(width) + " x " + std::to_string(width * 3 / 4)).c_str());
    }
    GUIElement2* cancel = SettingsScreen::GetCancelButton();
    ASSERT_NE(cancel, nullptr);
    for (const char* name : {"Resolution", "Shader"})
    {
        GUISelectBox* box = Find<GUISelectBox>(name);
        ASSERT_NE(box, nullptr);
        Click(box);
        ASSERT_TRUE(box->IsOpen()) << name;
        // One more whole frame with the list open, so that the list's rectangle and the render
        // items read below belong to the open state.
        Turn();
        const Rect list = box->GetListRect();
        // One column serves for everything that follows: choosing what counts as covered, asking
        // which element is under the pointer, and clicking.
        const float x = list.left + 20.0f;
        // What the list covers at that column: the other boxes and Cancel.
        std::vector<GUIElement2*> covered;
        for (GUIElement2* sibling : box->GetParent()->GetChildren())
            if (dynamic_cast<GUISelectBox*>(sibling) != nullptr && sibling != box && sibling->IsVisible())
                covered.push_back(sibling);
        covered.push_back(cancel);
        // Keeps the elements that this column crosses and whose height overlaps the list. Touching
        // edges do not count: with a list from 100 to 300, a box that starts at 300 is dropped.
        // The order is kept, so Cancel stays last.
        std::erase_if(covered,
                      [&](GUIElement2* e)
                      {
                          const Rect r = e->GetRect();
                          return !(r.left <= x && x < r.right && r.top < list.bottom && list.top < r.bottom);
                      });
        ASSERT_FALSE(covered.empty()) << name << "'s list covers nothing";
        if (std::string(name) == "Resolution")
        {
            ASSERT_NE(std::find(covered.begin(), covered.end(), cancel), covered.end());
        }

        // Drawn after what it covers.
        const std::vector<GUIRenderItem>& items = mManager.GetRenderItems();
        // The list is recognised by the first rectangle with its top left corner. The size of the
        // vector stands for not found, and the loop ends at the first hit because listStart then
        // differs from it.
        size_t listStart = items.size();
        for (size_t i = 0; i < items.size() && listStart == items.size(); ++i)
            if (items[i].mKind == GUIRenderItem::Kind::Rectangle && items[i].mRect.left == list.left &&
                items[i].mRect.top == list.top)
                listStart = i;
        ASSERT_LT(listStart, items.size()) << name << ": the list is not drawn";
        // An element counts as drawn when an item has its exact top left corner. None may come at
        // or after the list's own rectangle, or it would be painted over the list.
        for (GUIElement2* under : covered)
            for (size_t i = listStart; i < items.size(); ++i)
                EXPECT_FALSE(items[i].mRect.left == under->GetRect().left && items[i].mRect.top == under->GetRect().top)
                    << name << ": the list is drawn under " << under->GetName();
        // Every row's caption whole, and the pointer over any row finds the list.
        for (unsigned i = 0; i < box->GetItemCount(); ++i)
        {
            const std::string caption = box->GetItem(i)->mCaption.GetText();
            // Rows are laid out from the list's top plus its margin. With a top of 100, a margin
            // of 2 and rows of 20, row 3 starts at 162, and row 24, from 582 to 602, is the first
            // to pass the window's bottom at 600 and ends the loop.
            const float top = list.top + box->mListMargin + float(i) * box->GetRowHeight();
            if (top + box->GetRowHeight() > 600.0f)
                break;
            // The search starts at the list's rectangle, so the same text drawn earlier, as on a
            // closed box, is not mistaken for the row. If several items match, the last is taken.
            const GUIRenderItem* text = nullptr;
            for (size_t k = listStart; k < items.size(); ++k)
                if (items[k].mKind == GUIRenderItem::Kind::Text && items[k].mText == caption)
                    text = &items[k];
            ASSERT_NE(text, nullptr) << name << ": the row " << caption << " is not drawn";
            float width = 0.0f, height = 0.0f;
            MeasureColouredText(text->mFont, caption.c_str(), width, height);
            EXPECT_GE(text->mRect.top, top) << name << ": " << caption << " starts above its row";
            // The clip has to hold the text from its top down to its measured height, which is
            // taken from the font and not from the item's rectangle. An item without a clip cannot
            // be cut and needs no check.
            if (text->mHasClip)
            {
                EXPECT_LE(text->mClip.top, text->mRect.top) << name << ": " << caption << " is cut";
                EXPECT_GE(text->mClip.bottom, text->mRect.top + height) << name << ": " << caption << " is cut";
            }
            EXPECT_EQ(mManager.ElementAt(x, top + box->GetRowHeight() / 2.0f), box)
                << name << ": the row " << caption << " does not take the pointer";
        }

        // A click on a row over the first box it covers is the row's.
        GUISelectBox* under = dynamic_cast<GUISelectBox*>(covered.front());
        ASSERT_NE(under, nullptr) << name;
        const Rect r = under->GetRect();
        // The row under the middle of the covered box is looked up while the list is open, because
        // the click closes it. The last check of the loop compares the selection with this row.
        const int row = box->GetItemIndexAt(x, (r.top + r.bottom) / 2.0f);
        ASSERT_GE(row, 0) << name;
        ClickAt(x, (r.top + r.bottom) / 2.0f);
        EXPECT_FALSE(box->IsOpen()) << name;
        EXPECT_FALSE(under->IsOpen()) << name << ": the click opened " << under->GetName();
        EXPECT_STREQ(box->GetSelected(), box->GetItem(unsigned(row))->mId.GetText()) << name;
    }
    EXPECT_TRUE(SettingsScreen::IsOpen());
}

TEST_F(SettingsScreenTest, ANewResolutionLeavesAWorkingDeviceAtTheNewSize)
{
    OpenSettingsScreen();
    GUISelectBox* resolution = Find<GUISelectBox>("Resolution");
    ASSERT_NE(resolution, nullptr);
    std::string chosen;
    // Takes the first entry of another size than the window's; the loop stops as soon as chosen is
    // filled. With no such entry the test is skipped, since there is nothing to change to.
    for (unsigned i = 0; i < resolution->GetItemCount() && chosen.empty(); ++i)
    {
        const std::string id = resolution->GetItem(i)->mId.GetText();
        if (id != "800x600")
            chosen = id;
    }
    if (chosen.empty())
        GTEST_SKIP() << "the display offers no other size";
    unsigned width = 0, height = 0;
    ASSERT_TRUE(SettingsScreen::ParseResolution(chosen.c_str(), width, height));
    ASSERT_TRUE(resolution->SetSelected(chosen.c_str()));
    // Remembered before OK to show afterwards that the program still uses the same device and did
    // not replace it with a new one.
    Device3D* device = gApplication.mDevice;
    Click(SettingsScreen::GetOkButton());
    EXPECT_FALSE(SettingsScreen::IsOpen());
    EXPECT_EQ(gSettings.mResolutionX, width);
    EXPECT_EQ(gSettings.mResolutionY, height);
    EXPECT_EQ(gApplication.mDevice, device);
    EXPECT_EQ(gApplication.mClientWidth, width);
    EXPECT_EQ(gApplication.mClientHeight, height);

    // Back on the start screen, a frame drawn at the new size.
    Turn();
    Turn();
    EXPECT_EQ(gCurrentScreen, &kStartScreen);
    std::vector<uint32_t> pixels;
    unsigned readWidth = 0, readHeight = 0;
    ASSERT_TRUE(device->ReadPixels(pixels, readWidth, readHeight));
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    // Counts pixels that are not black. The mask drops the top byte, so 0xFF000000 counts as
    // black. At 1024x768 there are 786432 pixels, and more than 196608 of them must be lit.
    size_t lit = 0;
    for (uint32_t pixel : pixels)
        lit += (pixel & 0x00FFFFFFu) != 0 ? 1 : 0;
    EXPECT_GT(lit, pixels.size() / 4) << "the backdrop covers the new window";
}

TEST(SettingsResolution, AnIdNamesASizeOrNothing)
{
    struct Case
    {
        const char* mId;
        bool mValid;
        unsigned mWidth, mHeight;
    };
    const Case cases[] = {
        {"1280x1024", true, 1280, 1024}, {"800x600", true, 800, 600}, {"", false, 0, 0},
        {"1280", false, 0, 0},           {"x600", false, 0, 0},       {"0x0", false, 0, 0},
        {"-5x600", false, 0, 0},         {"99999x600", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Seven is a mark that no valid case uses. After a refused id both numbers must still be
        // 7, so a parser that writes the width before it finds the height wrong fails on an id
        // like "1280".
        unsigned width = 7, height = 7;
        EXPECT_EQ(SettingsScreen::ParseResolution(c.mId, width, height), c.mValid) << c.mId;
        EXPECT_EQ(width, c.mValid ? c.mWidth : 7u) << c.mId;
        EXPECT_EQ(height, c.mValid ? c.mHeight : 7u) << c.mId;
    }
}

namespace
{
// Counts how often the device asks its resources to let go, which is what a
// re-creation of the device does.
class CountedResource final : public Device3DResource
{
public:
    // Starts out as acquired, so that a release and the acquiring after it can both be seen from
    // mAcquired and mReleases.
    explicit CountedResource(Device3D* device) : Device3DResource(device, 0) { mAcquired = true; }
    bool AcquireDevice3DResource() override
    {
        mAcquired = true;
        return true;
    }
    bool ReleaseDevice3DResource() override
    {
        mAcquired = false;
        ++mReleases;
        return true;
    }
    int mReleases = 0;
};

// The window built from the settings on the device without a display, for
// what the rows show and store.
class SettingsRows : public testing::Test
{
protected:
    void SetUp() override
    {
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        // Window and device both take true here where SettingsScreenTest passes false, and no
        // display is asked for first, so these tests are not skipped on a machine without one.
        mWindow = CreateProgramWindow("rows", 0, 0, 800, 600, true);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        gApplication.mDevice = mDevice.get();
        gApplication.mWindow = mWindow;
        gGlobalState.guiManager = &mManager;
        mSavedKeys = gSettings.mKeyMap;
        mSavedQuality = gSettings.mShaderQuality;
        mSavedFlags = {gSettings.mRenderGrass, gSettings.mRenderCloudShadows,
                       gSettings.mRenderHighQualityCreatureShadows, gSettings.mUseShadowMapping};
        mSavedCamera = {gSettings.mCameraRotateAtScreenEdgeDirection, gSettings.mCameraRotateWithCharacterSpeed};
        mSavedMouseKeys = {gSettings.mSelectMouseKey, gSettings.mMoveMouseKey, gSettings.mRotateMouseKey};
        mSavedResolution = {gSettings.mResolutionX, gSettings.mResolutionY};
    }
    void TearDown() override
    {
        // The settings window goes first, while the manager and the device it was built on are
        // still in place. The saved lists are then read back by position, in the order SetUp
        // filled them.
        SettingsScreen::DestroyWindow();
        gSettings.mKeyMap = mSavedKeys;
        gSettings.mShaderQuality = mSavedQuality;
        gSettings.mRenderGrass = mSavedFlags[0];
        gSettings.mRenderCloudShadows = mSavedFlags[1];
        gSettings.mRenderHighQualityCreatureShadows = mSavedFlags[2];
        gSettings.mUseShadowMapping = mSavedFlags[3];
        gSettings.mCameraRotateAtScreenEdgeDirection = mSavedCamera[0];
        gSettings.mCameraRotateWithCharacterSpeed = mSavedCamera[1];
        gSettings.mSelectMouseKey = mSavedMouseKeys[0];
        gSettings.mMoveMouseKey = mSavedMouseKeys[1];
        gSettings.mRotateMouseKey = mSavedMouseKeys[2];
        gSettings.mResolutionX = mSavedResolution[0];
        gSettings.mResolutionY = mSavedResolution[1];
        gGlobalState.guiManager = nullptr;
        gApplication.mDevice = nullptr;
        gApplication.mWindow = nullptr;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
    }
    // Gives null for an unknown name or another type, as the two helpers below do, but notes no
    // failure, unlike Find in the other fixture. A wrong name has to be caught by an assertion in
    // the test.
    static GUICheckBox* Box(const char* name) { return dynamic_cast<GUICheckBox*>(SettingsScreen::FindElement(name)); }
    static GUISelectBox* Select(const char* name)
    {
        return dynamic_cast<GUISelectBox*>(SettingsScreen::FindElement(name));
    }
    static GUISlider* Slider(const char* name) { return dynamic_cast<GUISlider*>(SettingsScreen::FindElement(name)); }

    GUIManager2 mManager;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    KeyBindings mSavedKeys;
    unsigned mSavedQuality = 0;
    std::vector<bool> mSavedFlags;
    std::vector<float> mSavedCamera;
    std::vector<unsigned> mSavedMouseKeys;
    std::vector<unsigned> mSavedResolution;
};
} // namespace

// Values outside what a control can show are shown by the nearest it can,
// and OK stores what is shown; OK without any change leaves the device be.
TEST_F(SettingsRows, ControlsShowTheSettingsAndOkStoresWhatTheyShow)
{
    struct Case
    {
        unsigned mShaderQuality;
        float mEdgeDirection, mFollowSpeed;
        unsigned mSelectKey, mMoveKey;
        const char* mShown;
        bool mInverted;
        float mSliderAt;
        bool mSimple;
        unsigned mStored;
    };
    // First case: quality 5 is shown as HQ and stored as 2; a follow speed of 7 puts the slider at
    // its end, 1.0, which is stored as 1.0 * 3 + 1 = 4. In the third, 0.5 lies below the slider's
    // start, so 0.0 is shown and 1.0 stored. Its select key 2 fits neither control scheme and is
    // shown as simple, which stores the keys as 0, 0 and 1.
    const Case cases[] = {
        {5, 1.0f, 7.0f, 0, 1, "HQ", false, 1.0f, false, 2},
        {0, -1.0f, 1.0f, 0, 0, "LQ", true, 0.0f, true, 0},
        {1, 0.5f, 0.5f, 2, 1, "MQ", false, 0.0f, true, 1},
    };
    // Differs from the 800x600 of the test's window, so that OK would be caught if it stored the
    // window's size in place of the setting.
    gSettings.mResolutionX = 1024;
    gSettings.mResolutionY = 768;
    for (const Case& c : cases)
    {
        gSettings.mShaderQuality = c.mShaderQuality;
        gSettings.mCameraRotateAtScreenEdgeDirection = c.mEdgeDirection;
        gSettings.mCameraRotateWithCharacterSpeed = c.mFollowSpeed;
        gSettings.mSelectMouseKey = c.mSelectKey;
        gSettings.mMoveMouseKey = c.mMoveKey;
        SettingsScreen::Build();
        ASSERT_NE(Select("Shader"), nullptr);
        EXPECT_STREQ(Select("Shader")->GetSelected(), c.mShown) << c.mShaderQuality;
        EXPECT_EQ(Box("settingsEdgeRotationInvertCheckBox")->IsChecked(), c.mInverted) << c.mEdgeDirection;
        EXPECT_FLOAT_EQ(Slider("settingsFollowCameraSpeedSlider")->GetSliderPosition(), c.mSliderAt) << c.mFollowSpeed;
        EXPECT_EQ(Box("settingsSimpleControlsCheckBox")->IsChecked(), c.mSimple) << c.mSelectKey << c.mMoveKey;
        SettingsScreen::Apply();
        EXPECT_FALSE(SettingsScreen::IsOpen());
        EXPECT_EQ(gSettings.mShaderQuality, c.mStored);
        EXPECT_FLOAT_EQ(gSettings.mCameraRotateAtScreenEdgeDirection, c.mInverted ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(gSettings.mCameraRotateWithCharacterSpeed, c.mSliderAt * 3.0f + 1.0f);
        EXPECT_EQ(gSettings.mSelectMouseKey, 0u);
        EXPECT_EQ(gSettings.mMoveMouseKey, c.mSimple ? 0u : 1u);
        EXPECT_EQ(gSettings.mRotateMouseKey, c.mSimple ? 1u : 2u);
        // Without a display there is no size to choose, and the size stays.
        EXPECT_EQ(Decimal(gSettings.mResolutionX) + "x" + Decimal(gSettings.mResolutionY), "1024x768");
    }

    // Nothing changed: the device is not made again.
    CountedResource resource(mDevice.get());
    SettingsScreen::Build();
    SettingsScreen::Apply();
    EXPECT_EQ(resource.mReleases, 0);
    SettingsScreen::Build();
    // The last case left the quality at 1, shown as MQ, so LQ is a real change, and it must cost
    // exactly one release, with the resource acquired again afterwards.
    Select("Shader")->SetSelected("LQ");
    SettingsScreen::Apply();
    EXPECT_EQ(resource.mReleases, 1) << "a new shader quality re-creates the device";
    EXPECT_TRUE(resource.mAcquired);
}

// The graphics options that depend on each other, as the player changes them.
TEST_F(SettingsRows, GraphicsOptionsFollowEachOther)
{
    // Clouds and shadow mapping start on and creature shadows off, the opposite of what LQ asks
    // for, so each of the three has to move when LQ is chosen.
    gSettings.mShaderQuality = 2;
    gSettings.mUseShadowMapping = true;
    gSettings.mRenderHighQualityCreatureShadows = false;
    gSettings.mRenderCloudShadows = true;
    SettingsScreen::Build();
    GUICheckBox* grass = Box("settingsGrassCheckBox");
    GUICheckBox* clouds = Box("settingsRenderCloudShadowsCheckBox");
    GUICheckBox* creatures = Box("settingsRenderHighQualityCreatureShadowsCheckBox");
    GUICheckBox* mapping = Box("settingsUseShadowMappingCheckBox");
    GUISelectBox* shader = Select("Shader");
    ASSERT_TRUE(grass && clouds && creatures && mapping && shader);
    // A box and its callback, as a click changes them.
    auto tick = [](GUICheckBox* box, bool checked)
    {
        box->SetChecked(checked);
        box->mOnChange(box, checked);
    };

    shader->SetSelected("LQ");
    shader->mOnChange(shader, "LQ");
    EXPECT_TRUE(grass->IsChecked());
    EXPECT_FALSE(clouds->IsChecked());
    EXPECT_TRUE(creatures->IsChecked());
    EXPECT_FALSE(mapping->IsChecked());

    // Shadow mapping needs more than LQ and lifts the shader to MQ. It also takes the place of the
    // creature shadows, and ticking those again in turn clears shadow mapping.
    tick(mapping, true);
    EXPECT_STREQ(shader->GetSelected(), "MQ");
    EXPECT_FALSE(creatures->IsChecked());
    tick(creatures, true);
    EXPECT_FALSE(mapping->IsChecked());

    // The shader's callback is left out here on purpose of the check: the boxes keep their state,
    // and the step up to MQ comes from ticking the clouds.
    shader->SetSelected("LQ");
    tick(clouds, true);
    EXPECT_STREQ(shader->GetSelected(), "MQ");
    // Unchecking changes nothing else.
    tick(clouds, false);
    EXPECT_STREQ(shader->GetSelected(), "MQ");
    EXPECT_TRUE(creatures->IsChecked());

    // A higher quality ticks grass, clouds and creature shadows, and leaves
    // shadow mapping as it is.
    tick(mapping, true);
    shader->SetSelected("HQ");
    shader->mOnChange(shader, "HQ");
    EXPECT_TRUE(grass->IsChecked());
    EXPECT_TRUE(clouds->IsChecked());
    EXPECT_TRUE(creatures->IsChecked());
    EXPECT_TRUE(mapping->IsChecked());
}
