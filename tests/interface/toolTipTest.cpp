#include "interface/guiEffectsList.h"
#include "interface/guiToolTip.h"

#include "app/application.h"
#include "client/client.h"
#include "creatures/creature.h"
#include "interface/hudHooks.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace
{
// A 10-pixel font of 20-pixel lines: "abcd" is a 40 x 20 text and its box 56 x 32.
class ToolTip : public testing::Test
{
protected:
    void SetUp() override
    {
        for (float& advance : mFont.mAdvance)
            advance = 10.0f;
        mFont.mLineHeight = 20.0f;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        ASSERT_TRUE(mFrame.FromXML("<guiRenderFrame topLeft=\"0,0,4,4\" middleMiddle=\"4,4,8,8\"/>"));
        gGUIToolTip = new GUIToolTip(&mManager, "ToolTip", Rect(0, 0, 0, 0), nullptr);
        gGUIToolTip->mFont = &mFont;
        gGUIToolTip->mFrame = &mFrame;
    }
    void TearDown() override
    {
        gGUIToolTip->Destroy();
        gGUIToolTip->Release();
        gGUIToolTip = nullptr;
    }
    Rect Show(float x, float y)
    {
        gGUIToolTip->mX = x;
        gGUIToolTip->mY = y;
        gGUIToolTip->mPendingText = "abcd";
        mManager.Render(nullptr);
        return gGUIToolTip->GetBox();
    }

    FontDescription2 mFont;
    GUIRenderFrame mFrame{nullptr};
    GUIManager2 mManager;
};
} // namespace

TEST_F(ToolTip, TheBoxStaysOnTheScreenAndShowsForOneFrame)
{
    EXPECT_EQ(Show(100, 100), Rect(100, 110, 156, 142));
    // Near the right edge it goes left of the pointer, near the bottom above it.
    EXPECT_EQ(Show(780, 100), Rect(732, 110, 788, 142));
    EXPECT_EQ(Show(100, 580), Rect(100, 552, 156, 584));
    bool text = false;
    for (const GUIRenderItem& item : mManager.GetRenderItems())
        text = text || (item.mKind == GUIRenderItem::Kind::Text && item.mText == "abcd");
    EXPECT_TRUE(text);
    // Not set again: nothing the next frame.
    mManager.Render(nullptr);
    EXPECT_TRUE(mManager.GetRenderItems().empty());
}

TEST_F(ToolTip, AnEffectIconUnderThePointerShowsItsDescription)
{
    World world(World::kClient);
    Creature* const player = new Creature(&world);
    player->mWorldId = WorldId(0x43000001);
    world.AddObject(player);
    player->Release();
    gClient.mWorld = &world;
    Creature* saved = gGlobalState.playerCharacter;
    gGlobalState.playerCharacter = player;
    GUIEffectsList* list = new GUIEffectsList(&mManager, "EffectsList", Rect(700, 10, 764, 74), nullptr);
    list->AddEffect(player, "Burning", "On fire");
    list->AddEffect(player, "Stun", "Cannot act");
    mManager.SetMousePosition(720, 100);
    // The tool tip made before the list comes to the front in its update, so
    // it draws after the list and takes the text in the same frame.
    mManager.Update(0.0f);
    mManager.Render(nullptr);
    EXPECT_STREQ(gGUIToolTip->mShownText.GetText(), "Cannot act");
    list->Destroy();
    list->Release();
    gGlobalState.playerCharacter = saved;
    gClient.mWorld = nullptr;
}

TEST_F(ToolTip, LeavingTheGameDropsATextSetForTheFrame)
{
    InstallHudHooks();
    gGUIToolTip->mPendingText = "old game";
    LeaveGameSession();
    mManager.Render(nullptr);
    EXPECT_TRUE(mManager.GetRenderItems().empty());
}
