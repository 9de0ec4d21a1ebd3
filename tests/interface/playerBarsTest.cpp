/*
 * Feeds chosen health, mana and stamina pools to one client-world creature, then reads back what
 * the bars draw and say about them. The fixture makes that creature the global player character
 * before each test and puts the earlier one back afterwards. Drawing is checked through the
 * manager's render items, with texture coordinates multiplied by 1024 to compare them in artwork
 * pixels. Displayed numbers and team messages are checked by calling the bars' functions directly.
 */
#include "interface/guiPlayerBars.h"

#include "creatures/creature.h"
#include "platform/gui/guiManager2.h"
#include "world/globalState.h"
#include "world/world.h"

#include "app/language.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct PlayerBarsFixture : testing::Test
{
    World mWorld{World::kClient};
    Creature* mPlayer = nullptr;
    // Read while the fixture is constructed, before SetUp overwrites the global, so TearDown can
    // restore it.
    Creature* mSavedPlayer = gGlobalState.playerCharacter;
    GUIManager2 mManager;
    GUIPlayerBars* mBars = nullptr;

    void SetUp() override
    {
        // The shipped texts, loaded for this test alone.
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        // Texts an earlier test loaded are dropped once the root has moved, so none of them can
        // answer a lookup here.
        Language::Unload();
        mPlayer = new Creature(&mWorld);
        mWorld.AddObject(mPlayer);
        gGlobalState.playerCharacter = mPlayer;
        mBars = new GUIPlayerBars(&mManager, "PlayerBars", Rect(5, 500, 197, 628), nullptr);
    }
    void TearDown() override
    {
        mBars->Destroy();
        mBars->Release();
        gGlobalState.playerCharacter = mSavedPlayer;
        Language::Unload();
        GetStorage()->SetRoot("");
    }
    void SetPools(float health, float maxHealth, float mana, float maxMana, float stamina, float maxStamina)
    {
        mPlayer->mHealth.current = health;
        mPlayer->mHealth.maximum = maxHealth;
        mPlayer->mMana.current = mana;
        mPlayer->mMana.maximum = maxMana;
        mPlayer->mStamina.current = stamina;
        mPlayer->mStamina.maximum = maxStamina;
    }
    // The fills drawn in the last render: the 19-pixel-high items.
    std::vector<GUIRenderItem> Fills()
    {
        // The item list reflects the last render, so pools changed since then need a new one.
        mManager.Render(nullptr);
        std::vector<GUIRenderItem> fills;
        // Drawing order is kept: with no pool empty, indexes 0, 1 and 2 are health, mana and
        // stamina. An empty pool moves the later ones down.
        for (const GUIRenderItem& item : mManager.GetRenderItems())
            if (item.mKind == GUIRenderItem::Kind::Rectangle && item.mRect.GetHeight() == 19.0f)
                fills.push_back(item);
        return fills;
    }
};
} // namespace

// A fill is as long as its fraction of 141 pixels, limited to a full bar,
// with its artwork cut (not squeezed) by the same fraction; an empty pool
// draws no fill.
TEST_F(PlayerBarsFixture, FillsFollowTheirFractionsAndCutTheArtwork)
{
    // 150 of 100 is limited to a full bar, 30 of 120 gives a quarter, and the empty stamina pool
    // leaves two fills.
    SetPools(150, 100, 30, 120, 0, 80);
    const std::vector<GUIRenderItem> fills = Fills();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].mRect, Rect(12, 507, 153, 526));
    EXPECT_FLOAT_EQ(fills[0].mTextureRect.right * 1024.0f, 524.0f);
    EXPECT_FLOAT_EQ(fills[1].mRect.right, 12.0f + 141.0f * 0.25f);
    EXPECT_FLOAT_EQ(fills[1].mRect.top, 507.0f + 26.0f);
    // Three quarters of 141 is 105.75, so the cut artwork ends at 418.25 instead of 524.
    EXPECT_NEAR(fills[1].mTextureRect.right * 1024.0f, 524.0f - 0.75f * 141.0f, 1e-3);
    EXPECT_FLOAT_EQ(fills[1].mTextureRect.top * 1024.0f, 326.0f);
}

TEST_F(PlayerBarsFixture, HealthCellShowsPoisonBeforeBleeding)
{
    // Mana and stamina stay full so that three fills are drawn and the first is health.
    SetPools(50, 100, 1, 1, 1, 1);
    const struct
    {
        int poisoned, bleeding;
        float cellLeft, cellTop;
    } cases[] = {{0, 0, 384, 350}, {1, 0, 531, 326}, {0, 2, 531, 350}, {1, 1, 531, 326}};
    for (const auto& c : cases)
    {
        // Both counters are set on every pass because the same creature serves all cases.
        mPlayer->mPoisoned = c.poisoned;
        mPlayer->mBleeding = c.bleeding;
        const std::vector<GUIRenderItem> fills = Fills();
        ASSERT_EQ(fills.size(), 3u);
        EXPECT_FLOAT_EQ(fills[0].mTextureRect.left * 1024.0f, c.cellLeft) << c.poisoned << c.bleeding;
        EXPECT_FLOAT_EQ(fills[0].mTextureRect.top * 1024.0f, c.cellTop) << c.poisoned << c.bleeding;
    }
}

TEST_F(PlayerBarsFixture, ALivingCreatureNeverShowsZeroHealth)
{
    // The same 0.4 shows as 1 for health but is truncated to 0 for mana; stamina's 7.9 becomes 7.
    SetPools(0.4f, 100, 0.4f, 100, 7.9f, 10);
    EXPECT_EQ(GUIPlayerBars::DisplayedValue(*mPlayer, 0), 1);
    EXPECT_EQ(GUIPlayerBars::DisplayedValue(*mPlayer, 1), 0);
    EXPECT_EQ(GUIPlayerBars::DisplayedValue(*mPlayer, 2), 7);
    mPlayer->mState = STATE_DEAD;
    EXPECT_EQ(GUIPlayerBars::DisplayedValue(*mPlayer, 0), 0);
    // Alive again, so the removal time alone must bring the health to 0.
    mPlayer->mState = STATE_ALIVE;
    mPlayer->mRemovedTime = 3.0f;
    EXPECT_EQ(GUIPlayerBars::DisplayedValue(*mPlayer, 0), 0);
}

// The team is told the values of the bar clicked, as a keyed text the
// receivers translate; a click beside the bars tells nothing.
TEST_F(PlayerBarsFixture, BroadcastNamesTheClickedBarWithTruncatedValues)
{
    SetPools(80, 100, 37.8f, 120, 20, 40);
    mManager.Render(nullptr);
    // Bars are 26 pixels apart: 536 falls within the mana bar's 533 to 552, and 562 within the
    // stamina bar's 559 to 578.
    EXPECT_EQ(std::string(mBars->BuildBroadcast(20, 500 + 26 + 10).GetText()),
              "%game.ui.manaBroadcast|current=37|max=120%");
    EXPECT_EQ(std::string(mBars->BuildBroadcast(20, 500 + 52 + 10).GetText()),
              "%game.ui.staminaBroadcast|current=20|max=40%");
    // Level with the health bar, but to the right of 153, where a full fill ends.
    EXPECT_EQ(mBars->BuildBroadcast(170, 510).GetLength(), 0);
}
