#include "frontend/frontEndScreens.h"
#include "frontend/settingsScreen.h"

#include "app/settings.h"
#include "client/frontEndHooks.h"
#include "client/gameInput.h"
#include "client/hudHooks.h"
#include "interface/gameHud.h"
#include "interface/guiBindKeyDialog.h"
#include "interface/guiIngameMenu.h"
#include "interface/guiPlayerBars.h"
#include "interface/guiTabWindow.h"
#include "interface/hudHooks.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiSelectBox.h"
#include "platform/gui/guiSlider.h"
#include "support/playedGameFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
constexpr int kKeyF10 = 68;

// The in-process game against bots on a shipped level, with the interface
// and the front end's hooks installed as the game program installs them.
class SettingsOverAGame : public PlayedGameFixture
{
protected:
    void SetUp() override
    {
        if (!OpenGame(kWidth, kHeight, "settingsGame_",
                      "<character name=\"Aldric\" className=\"Prowler\" experience=\"1200\" rating=\"1500\">"
                      "<skill id=\"CallCompanion\" level=\"1\" /></character>\n"))
            return;
        gApplication.mMouse = &mMouse;
        gApplication.mKeyboard = &mKeyboard;
        ASSERT_TRUE(mChatFont.Load("system/font_chat.xml", gApplication.mDevice));
        ASSERT_TRUE(mSmallFont.Load("system/font_small.xml", gApplication.mDevice));
        gClientFonts = ClientFonts{&mFont, &mChatFont, &mSmallFont, &mSmallFont, &mSmallFont};
        gGlobalState.guiManager = &mManager;
        mSavedHudHooks = gHudHooks;
        mSavedFrontEndHooks = gFrontEndHooks;
        InstallHudHooks();
        InstallFrontEndScreens();
        mSavedMusicVolume = gSettings.mMusicVolume;
        mSavedShaderQuality = gSettings.mShaderQuality;
        StartClient();
    }
    void TearDown() override
    {
        if (!LeaveGame())
            return;
        EXPECT_FALSE(SettingsScreen::IsOpen()) << "leaving the game takes the settings window down";
        CloseGame();
        gHudHooks = mSavedHudHooks;
        gFrontEndHooks = mSavedFrontEndHooks;
        gStartScreen = nullptr;
        gLoginScreen = nullptr;
        gMessageScreen = nullptr;
        gSettings.mMusicVolume = mSavedMusicVolume;
        gSettings.mShaderQuality = mSavedShaderQuality;
        gGlobalState.guiManager = nullptr;
        gClientFonts = ClientFonts{};
    }

    // A click of the left button at a screen point, over two frames.
    void ClickAt(float x, float y)
    {
        gApplication.mMouseX = int(x);
        gApplication.mMouseY = int(y);
        Frames(1);
        mMouse.OnButton(0, true);
        Frames(1);
        mMouse.OnButton(0, false);
        Frames(1);
    }
    void Click(GUIElement2* element)
    {
        ASSERT_NE(element, nullptr);
        const Rect& r = element->GetRect();
        ClickAt((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
    }

    GUIManager2 mManager;
    FontDescription2 mChatFont;
    FontDescription2 mSmallFont;
    HudHooks mSavedHudHooks;
    FrontEndHooks mSavedFrontEndHooks;
    float mSavedMusicVolume = 0.0f;
    unsigned mSavedShaderQuality = 0;
};
} // namespace

// The menu's Settings button opens the one settings window over the game:
// the game goes on under it, its music slider is heard while the game runs,
// a second press closes it, and OK closes only the window.
TEST_F(SettingsOverAGame, TheMenusSettingsButtonOpensTheWindowOverTheGame)
{
    Join();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(FramesUntilWithinHangGuard([] { return gGUIPlayerBars != nullptr; }));
    mKeyboard.OnKeyEvent(kKeyF10, true, false);
    Frames(1);
    mKeyboard.OnKeyEvent(kKeyF10, false, false);
    Frames(1);
    ASSERT_NE(gGUIIngameMenu, nullptr);
    ASSERT_NE(gGUIIngameMenu->mSettingsButton, nullptr);
    EXPECT_STREQ(gGUIIngameMenu->mSettingsButton->GetText(), "Settings");

    Click(gGUIIngameMenu->mSettingsButton);
    ASSERT_TRUE(SettingsScreen::IsOpen());
    EXPECT_EQ(gCurrentScreen, &kGameScreen);
    EXPECT_NE(gGUIIngameMenu, nullptr) << "the menu stays beside the window";
    GUITabWindow* window = SettingsScreen::GetWindow();
    EXPECT_TRUE(window->HasFocus());
    EXPECT_FLOAT_EQ(window->GetRect().left, float(kWidth) / 2.0f - 240.0f);

    // The game's frames apply the volume sliders while the window is open.
    window->SelectTabByName("Audio");
    GUISlider* music = dynamic_cast<GUISlider*>(SettingsScreen::FindElement("settingsMusicVolumeSlider"));
    ASSERT_NE(music, nullptr);
    music->SetSliderPosition(0.35f);
    Frames(2);
    EXPECT_FLOAT_EQ(gSettings.mMusicVolume, 0.35f);

    // The menu's button closes the window it opened.
    GUIEvent up;
    up.mType = GUIEventType::MouseUp;
    OnIngameMenuButton(gGUIIngameMenu->mSettingsButton, &up);
    EXPECT_FALSE(SettingsScreen::IsOpen());
    OnIngameMenuButton(gGUIIngameMenu->mSettingsButton, &up);
    ASSERT_TRUE(SettingsScreen::IsOpen());
    Frames(1);
    // Another shader quality: the renderer's programs are made anew while
    // the game draws on.
    GUISelectBox* shader = dynamic_cast<GUISelectBox*>(SettingsScreen::FindElement("Shader"));
    ASSERT_NE(shader, nullptr);
    const unsigned quality = gSettings.mShaderQuality;
    ASSERT_TRUE(shader->SetSelected(quality == 0 ? "HQ" : "LQ"));
    Click(SettingsScreen::GetOkButton());
    EXPECT_FALSE(SettingsScreen::IsOpen());
    EXPECT_EQ(gSettings.mShaderQuality, quality == 0 ? 2u : 0u);
    Frames(3);
    EXPECT_EQ(gCurrentScreen, &kGameScreen) << "over a game, OK closes only the window";
    EXPECT_NE(gGlobalState.playerCharacter, nullptr);
    const std::vector<uint32_t> pixels = Screen("settingsOverGame");
    size_t lit = 0;
    for (uint32_t pixel : pixels)
        lit += (pixel & 0x00FFFFFFu) != 0 ? 1 : 0;
    EXPECT_GT(lit, pixels.size() / 2) << "the game is drawn on";

    // Leaving the game with the window open takes it down (checked as the
    // test ends).
    OnIngameMenuButton(gGUIIngameMenu->mSettingsButton, &up);
    ASSERT_TRUE(SettingsScreen::IsOpen());
}

// A key pressed while the window waits for a key to bind goes to the binding
// only: the game, which acts on that key otherwise, sees neither its press
// nor, after the binding, its holding.
TEST_F(SettingsOverAGame, AKeyPressedForABindingDoesNotReachTheGame)
{
    Join();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(FramesUntilWithinHangGuard([] { return gGUIPlayerBars != nullptr; }));
    struct KeyMovement
    {
        const bool mWas = gSettings.mEnableWASD;
        KeyMovement() { gSettings.mEnableWASD = true; }
        ~KeyMovement() { gSettings.mEnableWASD = mWas; }
    } keyMovement;
    const int overlayKey = int(gSettings.mKeyMap.mToggleGameModeOverlay);
    const int forwardKey = int(gSettings.mKeyMap.mCharacterMoveForward);
    ASSERT_NE(overlayKey, 0);
    ASSERT_NE(forwardKey, 0);
    const auto press = [&](int key)
    {
        mKeyboard.OnKeyEvent(key, true, false);
        Frames(1);
        mKeyboard.OnKeyEvent(key, false, false);
        Frames(1);
    };
    const auto moving = [] { return gGameInput.mStopTimer != -1.0f; };
    // Over the game, one key opens the mode's overlay and closes it again,
    // and holding the other walks the creature.
    const bool shown = gGameInput.mOverlayShown;
    press(overlayKey);
    ASSERT_NE(gGameInput.mOverlayShown, shown) << "the game acts on the key";
    press(overlayKey);
    ASSERT_EQ(gGameInput.mOverlayShown, shown);
    ASSERT_FALSE(moving());
    mKeyboard.OnKeyEvent(forwardKey, true, false);
    Frames(3);
    EXPECT_TRUE(moving()) << "the game walks on the held key";
    mKeyboard.OnKeyEvent(forwardKey, false, false);
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return !moving(); }));

    ASSERT_NE(gFrontEndHooks.mOpenSettingsWindow, nullptr);
    gFrontEndHooks.mOpenSettingsWindow();
    ASSERT_TRUE(SettingsScreen::IsOpen());
    const auto bindFirstRow = []
    {
        GUIButton* button = SettingsScreen::GetKeyButton(0);
        EXPECT_NE(button, nullptr);
        SettingsScreen::OnKeyButtonClicked(button);
        EXPECT_TRUE(SettingsScreen::IsBindingKey());
        return button != nullptr ? static_cast<unsigned*>(button->GetUserData("key")) : nullptr;
    };
    unsigned* bound = bindFirstRow();
    ASSERT_NE(bound, nullptr);
    Frames(1);
    press(overlayKey);
    EXPECT_FALSE(SettingsScreen::IsBindingKey()) << "the dialog took its key";
    EXPECT_EQ(*bound, unsigned(overlayKey));
    EXPECT_EQ(gGameInput.mOverlayShown, shown) << "the key being bound reached the game too";

    // Held on after the dialog took it, the key still does not walk.
    bound = bindFirstRow();
    mKeyboard.OnKeyEvent(forwardKey, true, false);
    Frames(4);
    EXPECT_FALSE(SettingsScreen::IsBindingKey());
    EXPECT_EQ(*bound, unsigned(forwardKey));
    EXPECT_FALSE(moving()) << "the creature walked on the key being bound";
    mKeyboard.OnKeyEvent(forwardKey, false, false);
    Frames(1);

    // With the binding done and the key let go, the game reads its keys again.
    press(overlayKey);
    EXPECT_NE(gGameInput.mOverlayShown, shown);
    SettingsScreen::Cancel();
    EXPECT_FALSE(SettingsScreen::IsOpen());
}
