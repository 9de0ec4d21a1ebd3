/*
 * Takes the players overlay through its whole life, from a hide before it exists to its
 * destruction, over a small world reached through gClient.mWorld. Window state and texts are read
 * after a manager update, which brings them in line with the last show or hide and with the
 * creatures. Names and pools are two separate texts whose lines pair up by row.
 */
#include "interface/guiPlayersOverlay.h"

#include "client/client.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiWindow.h"
#include "util/string.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The returned pointer is borrowed: the creator's reference is released here, so it stays good
// only as long as the world holds the creature.
Creature* AddCreature(World& world, const char* name, const char* team, bool player, bool bot)
{
    Creature* creature = new Creature(&world);
    creature->mName = StringDuplicate(name);
    creature->SetTeam(world.GetTeam(team));
    creature->mIsPlayer = player;
    creature->mIsBot = bot;
    // These pools read as 50%, 100% and 0%.
    creature->mHealth = {50.0f, 100.0f};
    creature->mMana = {80.0f, 80.0f};
    creature->mStamina = {0.0f, 60.0f};
    world.AddObject(creature);
    creature->Release();
    return creature;
}
} // namespace

// Players and bots of the client world with their teams and pools; other
// creatures and one being removed are left out, and the list follows the
// world every frame while the overlay is up.
TEST(PlayersOverlay, ListsPlayersAndBotsWithTheirPools)
{
    GUIManager2 manager;
    World world(World::kClient);
    World* savedWorld = gClient.mWorld;
    gClient.mWorld = &world;
    gGlobalState.guiManager = &manager;

    AddCreature(world, "Ann", "Light", true, false);
    AddCreature(world, "Wolf", "Dark", false, false);
    Creature* bot = AddCreature(world, "Bot1", "Dark", false, true);
    // A pool without a maximum reads 0 instead of dividing by zero.
    Creature* empty = AddCreature(world, "Nil", "Dark", true, false);
    empty->mMana = {5.0f, 0.0f};

    // Hiding before any show must not create the overlay.
    HidePlayersOverlay();
    EXPECT_EQ(gGUIPlayersOverlay, nullptr);
    ShowPlayersOverlay();
    ASSERT_NE(gGUIPlayersOverlay, nullptr);
    GUIPlayersOverlay* overlay = gGUIPlayersOverlay;
    manager.Update(0.1f);
    EXPECT_FALSE(overlay->GetWindow()->IsHidden());
    EXPECT_EQ(std::string(overlay->GetNamesText()), "Ann (Light)\nBot1 (Dark)\nNil (Dark)\n");
    EXPECT_EQ(std::string(overlay->GetPoolsText()),
              "H: 50%, M: 100%, S: 0%\nH: 50%, M: 100%, S: 0%\nH: 50%, M: 0%, S: 0%\n");

    // A removal time above zero is enough to drop the bot's row, though it is still in the world.
    bot->mRemovedTime = 2.0f;
    bot->mHealth.current = 100.0f;
    manager.Update(0.1f);
    EXPECT_EQ(std::string(overlay->GetNamesText()), "Ann (Light)\nNil (Dark)\n");

    HidePlayersOverlay();
    manager.Update(0.1f);
    EXPECT_TRUE(overlay->GetWindow()->IsHidden());
    ShowPlayersOverlay();
    // Hiding keeps the object, so showing again brings back the same one.
    EXPECT_EQ(gGUIPlayersOverlay, overlay);
    manager.Update(0.1f);
    EXPECT_FALSE(overlay->GetWindow()->IsHidden());

    // Destroyed while its manager is still alive; the empty top level shows that the window has
    // left it.
    DestroyPlayersOverlay();
    EXPECT_EQ(gGUIPlayersOverlay, nullptr);
    EXPECT_TRUE(manager.GetTopLevel().empty());
    // Both globals point at locals of this test and must not outlast them.
    gGlobalState.guiManager = nullptr;
    gClient.mWorld = savedWorld;
}
