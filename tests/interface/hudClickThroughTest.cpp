#include "interface/gameHud.h"
#include "interface/guiAlliesList.h"
#include "interface/guiCreatureOver.h"
#include "interface/guiIngameMenu.h"
#include "interface/guiPlayerContextMenu.h"
#include "interface/guiTargetInfo.h"
#include "interface/windowTestScreen.h"

#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/clientTestSupport.h"
#include "client/gameInput.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/input/mouse.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "support/drawnSheetCells.h"
#include "util/string.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The whole HUD on a window, fed by a mouse as the game screen feeds it:
// the mouse's events of a frame, the pointer's place, then the interface's
// layout and drawing.
class HudClickThrough : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mScreen.mOpen)
            GTEST_SKIP() << "no window";
        gClient.mWorld = &mWorld;
        // Each message leaves on its own, so that the test reads it as sent.
        mSavedMerging = gSettings.mUsePacketMerging;
        gSettings.mUsePacketMerging = false;
        mPlayer = WindowTestScreen::AddCreature(mWorld, 0x43000001, "Aldric", "Light");
        mAlly = WindowTestScreen::AddCreature(mWorld, 0x43000002, "Brenna", "Light");
        for (Creature* creature : {mPlayer, mAlly})
        {
            creature->mHealth = Pool{100.0f, 100.0f};
            creature->mMana = Pool{100.0f, 100.0f};
            creature->mStamina = Pool{100.0f, 100.0f};
        }
        gGlobalState.playerCharacter = mPlayer;
        gApplication.mMouse = &mMouse;
        CreateGameGUI();
        Frame();
    }
    void TearDown() override
    {
        if (!mScreen.mOpen)
            return;
        gGameInput.mHoveredCreature = nullptr;
        DestroyGameGUI();
        ClosePlayerContextMenu();
        gApplication.mMouse = nullptr;
        gGlobalState.playerCharacter = nullptr;
        gClient.mWorld = nullptr;
        gSettings.mUsePacketMerging = mSavedMerging;
    }

    void Frame()
    {
        mMouse.Update();
        GUIManager2& gui = mScreen.mManager;
        gui.GetInput().FromMouse(&mMouse);
        gui.SetMousePosition(mX, mY);
        gui.UpdateInput();
        mInteraction = gui.InteractionOccured();
        UpdateGameGUI(0.02f, float(WindowTestScreen::kWidth), float(WindowTestScreen::kHeight));
        mScreen.Draw(0.02f);
    }
    // A press and a release of a button at a screen point, a frame each.
    void Click(float x, float y, int button = 0)
    {
        mX = x;
        mY = y;
        Frame();
        mMouse.OnButton(button, true);
        Frame();
        mMouse.OnButton(button, false);
        Frame();
    }
    std::vector<SetTargetMessage> SentTargets()
    {
        std::vector<SetTargetMessage> targets;
        for (const std::vector<uint8_t>& bytes : mScreen.TakeSent())
        {
            if (bytes.empty() || bytes[0] != PACKET_SET_TARGET)
                continue;
            NetPacket packet = AsReceived(bytes);
            SetTargetMessage message;
            EXPECT_TRUE(message.Read(packet));
            targets.push_back(message);
        }
        return targets;
    }

    WindowTestScreen mScreen;
    World mWorld{World::kClient};
    Mouse mMouse;
    Creature* mPlayer = nullptr;
    Creature* mAlly = nullptr;
    float mX = 0.0f;
    float mY = 0.0f;
    bool mInteraction = false;
    bool mSavedMerging = true;
};
} // namespace

// The allies list is clicked row by row where it is drawn (the list stands
// at 10, 35, rows 26 pixels apart): the labels over the 3D view, made in
// the same corner, do not take the pointer before they draw.
TEST_F(HudClickThrough, AllyRowsTakeClicksAndRightClicks)
{
    const struct
    {
        float y;
        const char* name;
    } rows[] = {{35.0f + 17.0f, "Aldric"}, {35.0f + 26.0f + 17.0f, "Brenna"}};
    for (const auto& row : rows)
    {
        Click(60.0f, row.y);
        const std::vector<SetTargetMessage> sent = SentTargets();
        ASSERT_EQ(sent.size(), 1u) << row.name;
        const Creature* wanted = std::string(row.name) == "Aldric" ? mPlayer : mAlly;
        EXPECT_EQ(sent[0].mTarget, wanted->mWorldId.GetValue()) << row.name;

        Click(60.0f, row.y, 1);
        ASSERT_NE(gPlayerContextMenu, nullptr) << row.name;
        EXPECT_EQ(std::string(gPlayerContextMenu->GetName()), row.name);
        ClosePlayerContextMenu();
        Frame();
    }
}

// A plate takes the pointer while it is drawn; once its creature is gone
// the place is the 3D view's again.
TEST_F(HudClickThrough, ALabelThatStoppedDrawingLetsTheViewBeClicked)
{
    Creature* enemy = WindowTestScreen::AddCreature(mWorld, 0x43000003, "Mordrek", "Dark");
    gGUICreatureOver->mFixedPosition = true;
    gGUICreatureOver->mFixedX = 400.0f;
    gGUICreatureOver->mFixedY = 300.0f;
    // The game input found the creature under the pointer.
    gGameInput.mHoveredCreature = enemy;
    mX = 400.0f;
    mY = 300.0f;
    Frame();
    Frame();
    EXPECT_TRUE(mInteraction) << "the drawn plate takes the pointer";
    EXPECT_EQ(mScreen.mManager.ElementAt(400.0f, 300.0f), gGUICreatureOver);

    gGameInput.mHoveredCreature = nullptr;
    Frame();
    Click(400.0f, 300.0f);
    EXPECT_FALSE(mInteraction) << "a click where the plate was reaches the world";
    EXPECT_EQ(mScreen.mManager.ElementAt(400.0f, 300.0f), nullptr);
}

// Whatever the HUD draws from its sheet holds pixels there: the allies of
// every class with their icons, the player's bars and a target's plate.
TEST_F(HudClickThrough, EveryCellTheHudDrawsHasPixels)
{
    const char* classes[] = {"Templar", "Reaver", "Witch", "Shadowblade", "Seeker", "Prowler"};
    std::vector<Creature*> party = {mPlayer, mAlly};
    for (uint32_t id = 0x43000010; party.size() < 6; ++id)
        party.push_back(WindowTestScreen::AddCreature(mWorld, id, "Ally", "Light"));
    for (size_t i = 0; i < party.size(); ++i)
    {
        party[i]->mId = StringDuplicate(classes[i]);
        party[i]->mHealth = Pool{60.0f, 100.0f};
    }
    Creature* enemy = WindowTestScreen::AddCreature(mWorld, 0x43000003, "Mordrek", "Dark");
    enemy->mHealth = Pool{40.0f, 100.0f};
    mPlayer->SetTarget(enemy, false);
    gGUICreatureOver->mFixedPosition = true;
    gGUICreatureOver->mFixedX = 400.0f;
    gGUICreatureOver->mFixedY = 300.0f;
    gGameInput.mHoveredCreature = enemy;
    Frame();
    Frame();
    int drawn = 0;
    const std::vector<std::string> empty =
        EmptyDrawnSheetCells(mScreen.mManager, "system/textures/gameGUI.dds", &drawn);
    EXPECT_TRUE(empty.empty()) << ::testing::PrintToString(empty);
    // The six class icons are among them.
    EXPECT_GE(drawn, 6);
}

// The menu button's caption lies on its picture inside the screen, and a
// click on the caption opens the in-game menu.
TEST_F(HudClickThrough, TheMenuCaptionIsOnItsButtonAndClicksIt)
{
    const GUIRenderItem* caption = mScreen.FindText(Language::Translate("game.ui.menu"));
    ASSERT_NE(caption, nullptr);
    float width = 0.0f, height = 0.0f;
    MeasureColouredText(caption->mFont, caption->mText.c_str(), width, height);
    const Rect button = gGUIMenuButton->GetRect();
    EXPECT_GE(caption->mRect.left, button.left);
    EXPECT_LE(caption->mRect.left + width, button.right);
    EXPECT_LE(caption->mRect.top + height, button.bottom) << "the caption is cut at the bottom";
    EXPECT_LE(caption->mRect.top + height, float(WindowTestScreen::kHeight));
    ASSERT_EQ(gGUIIngameMenu, nullptr);
    Click(caption->mRect.left + width / 2.0f, caption->mRect.top + height / 2.0f);
    EXPECT_NE(gGUIIngameMenu, nullptr) << "the click on the caption did not open the menu";
    ToggleIngameMenu();
    Frame();
}

// An option the server offers is the game's standard button in the HUD's
// tree: its caption in the small font over its frame, and a click on the
// caption where it is drawn answers the server with the option's id and
// takes the button away.
TEST_F(HudClickThrough, AnOfferedOptionIsAStandardButtonThatAnswersWhereItIsDrawn)
{
    AddOptionButton("respawnNow", "Back to the fight");
    Frame();
    ASSERT_EQ(gOptionButtons.size(), 1u);
    GUIButton* button = gOptionButtons[0];
    EXPECT_EQ(button->GetParent(), gGUIAlliesList);
    EXPECT_EQ(std::string(button->GetName()), "respawnNow");
    const Rect at = button->GetRect();
    EXPECT_EQ(at.GetWidth(), 150.0f);
    EXPECT_EQ(at.GetHeight(), 42.0f);
    EXPECT_TRUE(button->mFrameFlag && button->mFrame != nullptr);
    const GUIRenderItem* caption = mScreen.FindText("Back to the fight");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->mFont, gClientFonts.mSmallFont);
    float width = 0.0f, height = 0.0f;
    MeasureColouredText(caption->mFont, caption->mText.c_str(), width, height);
    EXPECT_TRUE(at.Contains(caption->mRect.left, caption->mRect.top) &&
                at.Contains(caption->mRect.left + width, caption->mRect.top + height));
    mScreen.TakeSent();

    Click(caption->mRect.left + width / 2.0f, caption->mRect.top + height / 2.0f);
    std::vector<std::string> chosen;
    for (const std::vector<uint8_t>& bytes : mScreen.TakeSent())
    {
        if (bytes.empty() || bytes[0] != PACKET_OPTION_CHOSEN)
            continue;
        NetPacket packet = AsReceived(bytes);
        TextMessage message;
        EXPECT_TRUE(message.Read(packet));
        chosen.push_back(message.mText);
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{"respawnNow"}));
    EXPECT_TRUE(gOptionButtons.empty());
    EXPECT_EQ(mScreen.FindText("Back to the fight"), nullptr);
}

// The target's name reads on its health bar: an ally's green bar under the
// grey name of a target that is not attacked, no lighter than the bar's
// bright top. Dark edges set the letters off, darker than anything of the
// bar beside the name.
TEST_F(HudClickThrough, TheTargetsNameStandsOutOnAnAlliesBar)
{
    mPlayer->SetTarget(mAlly, false);
    Frame();
    const Rect bar = gGUITargetInfo->GetRect();
    const GUIRenderItem* name = nullptr;
    for (const GUIRenderItem* item : mScreen.Texts())
        if (item->mText.find("Brenna") != std::string::npos && item->mColour == 0xFFFFFFFF &&
            bar.Contains(item->mRect.left, item->mRect.top))
            name = item;
    ASSERT_NE(name, nullptr) << "the target's name is not drawn";
    float width = 0.0f, height = 0.0f;
    MeasureColouredText(name->mFont, name->mText.c_str(), width, height);
    auto luma = [&](int x, int y)
    {
        const uint32_t p = mScreen.mPixels[size_t(y) * WindowTestScreen::kWidth + size_t(x)];
        return (int((p >> 16) & 0xFF) * 3 + int((p >> 8) & 0xFF) * 6 + int(p & 0xFF)) / 10;
    };
    // The bar's darkest, beside the name on the same rows.
    const int top = int(name->mRect.top) + 2, bottom = int(name->mRect.top + height) - 2;
    ASSERT_LT(int(bar.left) + 9, int(name->mRect.left) - 2) << "no bar beside the name";
    int barDark = 255;
    for (int y = top; y < bottom; ++y)
        for (int x = int(bar.left) + 9; x < int(name->mRect.left) - 2; ++x)
            barDark = std::min(barDark, luma(x, y));
    int darker = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = int(name->mRect.left); x < int(name->mRect.left + width) + 1; ++x)
            darker += luma(x, y) < barDark - 40 ? 1 : 0;
    EXPECT_GT(darker, 10) << "nothing dark sets the name off from the bar";
}
