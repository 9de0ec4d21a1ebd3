#include "interface/guiEffectsList.h"
#include "interface/guiTimers.h"

#include "app/application.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
Creature* AddCreature(World& world, uint32_t number)
{
    Creature* creature = new Creature(&world);
    creature->mWorldId.SetNumber(number);
    world.AddObject(creature);
    creature->Release();
    return creature;
}

// The icon rectangles (the second item of each drawn effect) of the last render.
std::vector<Rect> IconRects(const GUIManager2& manager)
{
    std::vector<Rect> icons;
    for (const GUIRenderItem& item : manager.GetRenderItems())
    {
        if (item.mRect.GetWidth() == 48.0f)
            icons.push_back(item.mRect);
    }
    return icons;
}
} // namespace

TEST(EffectsList, IconsOfThePlayersEffectsFadeAndSlideAndAreFramedByKind)
{
    World world(World::kClient);
    gClient.mWorld = &world;
    Creature* const kPlayer = AddCreature(world, 1);
    Creature* const kOther = AddCreature(world, 2);
    Creature* savedPlayer = gGlobalState.playerCharacter;
    gGlobalState.playerCharacter = kPlayer;
    GUIManager2 manager;
    GUIEffectsList* list = new GUIEffectsList(&manager, "EffectsList", Rect(900, 10, 964, 74), nullptr);

    list->AddEffect(kPlayer, "Stun", "Stunned");
    list->AddEffect(kPlayer, "Stun", "Stunned");
    list->AddEffect(kOther, "Heal", "Healed");
    list->AddEffect(kPlayer, "Shadowmeld", "Hidden");
    list->AddEffect(kPlayer, "Heal", "Healed");
    ASSERT_EQ(list->GetEntries().size(), 4u);
    EXPECT_EQ(list->GetEntries()[0]->mClass, GUIEffectsList::kHarmful);
    EXPECT_EQ(list->GetEntries()[2]->mClass, GUIEffectsList::kNeutral);
    EXPECT_EQ(GUIEffectsList::ClassOfEffect("stun"), GUIEffectsList::kNeutral);
    EXPECT_EQ(GUIEffectsList::ClassOfEffect("Heal"), GUIEffectsList::kBeneficial);

    list->Update(2.0f);
    list->RemoveEffect(kPlayer, "Shadowmeld");
    list->Update(0.5f);
    manager.Render(nullptr);
    // Three icons of the player's; the middle one, half faded, lets the third
    // slide up by half a cell. Harmful and beneficial icons get an overlay,
    // the neutral one only its frame: 3 + 2 + 3 items.
    const std::vector<Rect> icons = IconRects(manager);
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0], Rect(907, 17, 955, 65));
    EXPECT_EQ(icons[1], Rect(907, 81, 955, 129));
    EXPECT_EQ(icons[2], Rect(907, 145 - 32, 955, 161));
    EXPECT_EQ(manager.GetRenderItems().size(), 8u);
    EXPECT_EQ(manager.GetRenderItems()[3].mColour >> 24, 127u);
    // The list itself takes no room for the mouse.
    EXPECT_EQ(list->GetRect().bottom, list->GetRect().top);

    // Arriving again during the fade brings it back; after a full fade it is gone.
    list->AddEffect(kPlayer, "Shadowmeld", "Hidden");
    list->Update(0.1f);
    EXPECT_FLOAT_EQ(list->GetEntries()[2]->mAlpha, 0.6f);
    list->RemoveEffect(kOther, "Heal");
    list->Update(1.1f);
    EXPECT_EQ(list->GetEntries().size(), 3u);

    list->Destroy();
    list->Release();
    gGlobalState.playerCharacter = savedPlayer;
    gClient.mWorld = nullptr;
}

// Entries are the creatures' by id: one that leaves the world takes its
// entries along (no message ends them then), and the player's icons are
// found by the player's id, not by where its creature happens to live.
TEST(EffectsList, ACreatureThatLeftTheWorldTakesItsEntriesAlong)
{
    World world(World::kClient);
    gClient.mWorld = &world;
    Creature* player = AddCreature(world, 1);
    Creature* leaving = AddCreature(world, 2);
    Creature* savedPlayer = gGlobalState.playerCharacter;
    gGlobalState.playerCharacter = player;
    GUIManager2 manager;
    GUIEffectsList* list = new GUIEffectsList(&manager, "EffectsList", Rect(900, 10, 964, 74), nullptr);
    list->AddEffect(player, "Stun", "Stunned");
    list->AddEffect(leaving, "Poison", "Poisoned");
    list->AddEffect(leaving, "Bleed", "Bleeding");
    list->Update(0.1f);
    ASSERT_EQ(list->GetEntries().size(), 3u);

    world.RemoveObject(leaving);
    list->Update(0.1f);
    ASSERT_EQ(list->GetEntries().size(), 1u);
    EXPECT_STREQ(list->GetEntries()[0]->mName.GetText(), "Stun");

    // A creature of another id is not the player, whatever its address.
    Creature* other = new Creature(&world);
    other->mWorldId.SetNumber(7);
    gGlobalState.playerCharacter = other;
    manager.Render(nullptr);
    EXPECT_TRUE(IconRects(manager).empty());
    other->Release();
    gGlobalState.playerCharacter = player;
    manager.Render(nullptr);
    EXPECT_EQ(IconRects(manager).size(), 1u);

    list->Destroy();
    list->Release();
    gGlobalState.playerCharacter = savedPlayer;
    gClient.mWorld = nullptr;
}

TEST(Timers, TheOldestCountdownShowsMinutesAndSecondsUntilHalfASecondPastItsEnd)
{
    FontDescription2 font;
    for (float& advance : font.mAdvance)
        advance = 10.0f;
    FontDescription2* savedFont = gClientFonts.mChatFont;
    gClientFonts.mChatFont = &font;
    World* savedWorld = gClient.mWorld;
    World world(World::kClient);
    gClient.mWorld = &world;
    world.mTime = 100.0;
    gApplication.mClientWidth = 800;
    gApplication.mClientHeight = 600;

    GUIManager2 manager;
    GUITimers* timers = new GUITimers(&manager, "Timers", Rect(0, 0, 0, 0), nullptr);
    timers->AddTimer("core.respawn", "Respawn in ", 100.0f + 74.7f);
    timers->AddTimer("core.other", "Other ", 100.0f + 3700.0f);
    EXPECT_TRUE(timers->HasTimer("core.respawn"));
    EXPECT_FALSE(timers->HasTimer("core.Respawn"));
    timers->Update(1.0f);
    manager.Render(nullptr);
    EXPECT_STREQ(timers->GetEntries()[0]->mDisplay.GetText(), "Respawn in 01:15");
    ASSERT_EQ(manager.GetRenderItems().size(), 1u);
    // Centred: 16 letters of 10 pixels in 800.
    EXPECT_FLOAT_EQ(manager.GetRenderItems()[0].mRect.left, 320.0f);
    EXPECT_FLOAT_EQ(manager.GetRenderItems()[0].mRect.top, 300.0f);

    // In its last second it fades; half a second past its end it is gone
    // and the next one shows, its hour left out (1:00:25 left).
    world.mTime = 100.0 + 74.7 + 0.25;
    manager.Render(nullptr);
    EXPECT_EQ(manager.GetRenderItems()[0].mColour >> 24, 63u);
    world.mTime = 100.0 + 74.7 + 0.6;
    manager.Render(nullptr);
    EXPECT_EQ(timers->GetEntries().size(), 1u);
    manager.Render(nullptr);
    EXPECT_STREQ(timers->GetEntries()[0]->mDisplay.GetText(), "Other 00:25");

    timers->RemoveTimer("core.other");
    timers->Update(1.5f);
    EXPECT_TRUE(timers->GetEntries().empty());

    timers->Destroy();
    timers->Release();
    gClient.mWorld = savedWorld;
    gClientFonts.mChatFont = savedFont;
}
