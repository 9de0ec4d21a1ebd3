#include "interface/gameHud.h"

#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/clientFonts.h"
#include "client/hudHooks.h"
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/creatureInterface.h"
#include "interface/guiChat.h"
#include "interface/guiEffectsList.h"
#include "interface/guiPlayerBars.h"
#include "interface/guiTimers.h"
#include "interface/guiToolTip.h"
#include "interface/guiTutorialPopUp.h"
#include "interface/hudHooks.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"
#include "world/world.h"

#include "app/language.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include "client/client.h"
#include "client/gameInput.h"
#include "interface/guiCreatureOver.h"
#include "world/compoundObject.h"
#include <gtest/gtest.h>

#include <string>

namespace
{
struct GameHudFixture : testing::Test
{
    World mWorld{World::kClient};
    Creature* mPlayer = nullptr;
    GUIManager2 mManager;
    FontDescription2 mHugeFont;
    Creature* mSavedPlayer = gGlobalState.playerCharacter;
    GUIManager2* mSavedManager = gGlobalState.guiManager;
    FontDescription2* mSavedHugeFont = gClientFonts.mHugeFont;

    void SetUp() override
    {
        // The shipped texts, loaded for this test alone.
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        Language::Unload();
        for (float& advance : mHugeFont.mAdvance)
            advance = 10.0f;
        gClientFonts.mHugeFont = &mHugeFont;
        mPlayer = new Creature(&mWorld);
        mWorld.AddObject(mPlayer);
        mPlayer->mHealth.current = 50.0f;
        mPlayer->mHealth.maximum = 100.0f;
        gGlobalState.playerCharacter = mPlayer;
        gGlobalState.guiManager = &mManager;
        gDamageFlash = 0.0f;
        gDeathFade = 0.0f;
        gPreviousHealthFraction = -1.0f;
        CreateGameGUI();
    }
    void TearDown() override
    {
        DestroyGameGUI();
        gGlobalState.playerCharacter = mSavedPlayer;
        gGlobalState.guiManager = mSavedManager;
        gClientFonts.mHugeFont = mSavedHugeFont;
        Language::Unload();
        GetStorage()->SetRoot("");
    }
};
} // namespace

// Each build starts from scratch (the old HUD goes first) and the teardown
// leaves no element of it behind in the manager.
TEST_F(GameHudFixture, IsBuiltAgainFromScratchAndTornDownCompletely)
{
    GUIPlayerBars* first = gGUIPlayerBars;
    ASSERT_NE(first, nullptr);
    AddOptionButton("respawn", "Respawn");
    CreateGameGUI();
    EXPECT_TRUE(gOptionButtons.empty());
    for (GUIElement2* element :
         std::initializer_list<GUIElement2*>{gGUIPlayerBars, gGUIChatButton, gGUIEffectsList, gGUITimers, gGUIChat,
                                             gGUIMenuButton, gGUIClock, gGUIBigText, gGUIToolTip})
        ASSERT_NE(element, nullptr);
    EXPECT_EQ(std::string(gGUIMenuButton->GetName()), "MenuButton");
    EXPECT_EQ(std::string(gGUIToolTip->GetName()), "toolTip");

    DestroyGameGUI();
    for (GUIElement2* element :
         std::initializer_list<GUIElement2*>{gGUIPlayerBars, gGUIChatButton, gGUIEffectsList, gGUITimers, gGUIChat,
                                             gGUIMenuButton, gGUIClock, gGUIBigText, gGUIToolTip})
        EXPECT_EQ(element, nullptr);
    mManager.Render(nullptr);
    EXPECT_TRUE(mManager.GetTopLevel().empty());
    DestroyGameGUI(); // a second teardown does nothing
}

// A drop of more than a hundredth of the maximum in a frame flashes; the
// flash then fades by a quarter a second. Death dims up to a half.
TEST_F(GameHudFixture, DamageFlashesOnlyForADropOfMoreThanAHundredth)
{
    UpdateGameGUI(0.0f, 800, 600);
    mPlayer->mHealth.current = 49.0f;
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_LE(gDamageFlash, 0.0f);
    mPlayer->mHealth.current = 47.0f;
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_FLOAT_EQ(gDamageFlash, 0.4f);
    UpdateGameGUI(0.4f, 800, 600);
    EXPECT_FLOAT_EQ(gDamageFlash, 0.3f);

    mPlayer->mState = STATE_DEAD;
    UpdateGameGUI(0.3f, 800, 600);
    EXPECT_FLOAT_EQ(gDeathFade, 0.3f);
    UpdateGameGUI(0.3f, 800, 600);
    EXPECT_FLOAT_EQ(gDeathFade, 0.5f);
    mPlayer->mState = STATE_ALIVE;
    UpdateGameGUI(0.4f, 800, 600);
    EXPECT_NEAR(gDeathFade, 0.1f, 1e-6);
}

TEST_F(GameHudFixture, VisibleOptionButtonsAreCentredInARow)
{
    AddOptionButton("a", "A");
    AddOptionButton("hidden", "H");
    AddOptionButton("b", "B");
    AddOptionButton("c", "C");
    gOptionButtons[1]->Hide();
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_EQ(gOptionButtons[0]->GetRect(), Rect(155, 490, 305, 532));
    EXPECT_EQ(gOptionButtons[2]->GetRect().left, 325.0f);
    EXPECT_EQ(gOptionButtons[3]->GetRect().left, 495.0f);

    RemoveOptionButton("nobody");
    RemoveOptionButton("B"); // ids are exact
    EXPECT_EQ(gOptionButtons.size(), 4u);
    RemoveOptionButton("b");
    ASSERT_EQ(gOptionButtons.size(), 3u);
    EXPECT_EQ(std::string(gOptionButtons[2]->GetName()), "c");
}

// The big message stays fully opaque until its last second, fades over it,
// and is then emptied and hidden; a stalled frame does not eat it.
TEST_F(GameHudFixture, BigTextFadesOverItsLastSecondAndIgnoresLongFrames)
{
    ShowBigText("Victory", 3.0f);
    FontDescription2* font = gGUIBigText->GetFont();
    ASSERT_NE(font, &mHugeFont) << "the big text fades a copy of its own";
    UpdateGameGUI(0.6f, 800, 600);
    EXPECT_FLOAT_EQ(gBigTextTimeLeft, 3.0f);
    UpdateGameGUI(0.4f, 800, 600);
    UpdateGameGUI(0.4f, 800, 600);
    UpdateGameGUI(0.4f, 800, 600);
    UpdateGameGUI(0.4f, 800, 600);
    EXPECT_NEAR(gBigTextTimeLeft, 1.4f, 1e-5);
    EXPECT_EQ(font->mColour >> 24, 255u);
    EXPECT_EQ(gGUIBigText->GetRect().left, 365.0f);
    EXPECT_EQ(gGUIBigText->GetRect().top, 230.0f);
    UpdateGameGUI(0.4f, 800, 600);
    UpdateGameGUI(0.4f, 800, 600);
    EXPECT_NEAR(double(font->mColour >> 24), 0.6 * 255.0, 1.0);
    UpdateGameGUI(0.4f, 800, 600);
    UpdateGameGUI(0.4f, 800, 600);
    EXPECT_EQ(std::string(gGUIBigText->GetText()), "");
    EXPECT_TRUE(gGUIBigText->IsHidden());
}

TEST_F(GameHudFixture, ChatButtonOpensTheTeamLineAndClosesAnOpenOne)
{
    gChatInputLine = ChatInputLine();
    OnChatButton();
    EXPECT_TRUE(gChatInputLine.mOpen);
    EXPECT_EQ(gChatInputLine.mText, "/teamSay ");
    OnChatButton();
    EXPECT_FALSE(gChatInputLine.mOpen);
    EXPECT_EQ(gChatInputLine.mText, "");
    gChatInputLine = ChatInputLine();
}

// The hover label names the creature under the pointer, else the object the
// game input found there, and neither once it has left the world.
TEST_F(GameHudFixture, TheHoverLabelShowsTheCreatureElseTheObjectUnderThePointer)
{
    auto* object = new CompoundObject(&mWorld);
    mWorld.AddObject(object);
    auto* other = new Creature(&mWorld);
    mWorld.AddObject(other);
    gClient.mWorld = &mWorld;

    gGameInput.mHoveredObject = object;
    gGameInput.mHoveredCreature = nullptr;
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_EQ(gGUICreatureOver->mObject.Get(), object);
    EXPECT_EQ(gGUICreatureOver->mCreature.Get(), nullptr);

    gGameInput.mHoveredCreature = other;
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_EQ(gGUICreatureOver->mCreature.Get(), other);
    EXPECT_EQ(gGUICreatureOver->mObject.Get(), nullptr);

    // What the game input chose to label in a frame (an ally, or nothing)
    // wins over the plain find for that frame only.
    auto* ally = new Creature(&mWorld);
    mWorld.AddObject(ally);
    ShowMouseOver(ally, nullptr);
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_EQ(gGUICreatureOver->mCreature.Get(), ally);
    ShowMouseOver(nullptr, nullptr);
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_EQ(gGUICreatureOver->mCreature.Get(), nullptr);
    EXPECT_EQ(gGUICreatureOver->mObject.Get(), nullptr);
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_EQ(gGUICreatureOver->mCreature.Get(), other);
    gGUICreatureOver->mCreature = nullptr;
    mWorld.RemoveObject(ally);
    ally->Release();

    gGameInput.mHoveredCreature = nullptr;
    mWorld.RemoveObject(object);
    UpdateGameGUI(0.0f, 800, 600);
    EXPECT_EQ(gGUICreatureOver->mObject.Get(), nullptr);

    gGameInput.mHoveredObject = nullptr;
    gClient.mWorld = nullptr;
    object->Release();
    other->Release();
}

// A script's text and hint events on the player's own creature reach the
// HUD, as the interface's hooks carry them: the big text in its translation,
// the hint by its id. Another creature's scripts show nothing.
TEST_F(GameHudFixture, AnimationScriptTextsAndHintsOfThePlayersCreatureShow)
{
    InstallHudHooks();
    // Each hint shows once a run: this test's run starts here.
    UnloadTutorialPopups();
    LoadTutorialPopups();
    const bool savedHints = gSettings.mDisplayTutorialPopUps;
    gSettings.mDisplayTutorialPopUps = true;
    XMLDocument file;
    ASSERT_TRUE(file.ParseText("<animationScript loop=\"1\">"
                               "<event time=\"0.1\" type=\"text\" text=\"startScreen.playNow\" duration=\"4\" />"
                               "<event time=\"0.2\" type=\"tutorial\" id=\"Map\" duration=\"9\" />"
                               "</animationScript>"));
    Creature* other = new Creature(&mWorld);
    mWorld.AddObject(other);
    other->Release();
    for (Creature* owner : {other, mPlayer})
    {
        AnimationScript script(owner);
        ASSERT_TRUE(script.Load(file));
        script.Play(1.0f);
        script.Update(0.15f);
        script.Update(0.1f);
        script.Stop();
        owner->GetPlayingScripts().Clear();
        if (owner == other)
        {
            EXPECT_STREQ(gGUIBigText->GetText(), "") << "another creature's text shows";
            EXPECT_TRUE(gTutorialPopupQueue.empty()) << "another creature's hint shows";
        }
    }
    EXPECT_STREQ(gGUIBigText->GetText(), Language::Translate("startScreen.playNow"));
    EXPECT_FLOAT_EQ(gBigTextTimeLeft, 4.0f);
    ASSERT_EQ(gTutorialPopupQueue.size(), 1u);
    EXPECT_STREQ(gTutorialPopupQueue[0]->id.GetText(), "Map");
    EXPECT_FALSE(gGUITutorialPopUp->IsEmpty());

    UnloadTutorialPopups();
    gSettings.mDisplayTutorialPopUps = savedHints;
    gShowCreatureBigText = nullptr;
    gShowCreatureTutorialPopUp = nullptr;
    gHudHooks = HudHooks();
}
