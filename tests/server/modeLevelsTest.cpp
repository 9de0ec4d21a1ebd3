/*
 * Starts game modes from shipped and from incomplete content and checks what they hold and what
 * they log. Most tests build a fresh ModeServer for each name or level, so no world, client or log
 * line carries over from one pass to the next. The factory test needs no server and works on an
 * editor world alone. Where a level is loaded, Load must succeed before the mode is looked at,
 * because it is also what proves that the mode exists.
 */
#include "modeServer.h"

#include "creatures/creature.h"
#include "server/deathmatch.h"
#include "server/domination.h"
#include "server/gameMode.h"
#include "server/waitingRoom.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Game seconds per server tick: 5 ticks make half a second and 100 ticks make ten.
constexpr float kTick = 0.1f;
} // namespace

// A level whose spawn groups are missing logs it; the modes still take
// players without dividing by zero and leave them where they stand.
TEST(GameModes, ALevelWithoutSpawnPointsIsALoggedContentError)
{
    for (const char* name : {"Deathmatch", "Domination", "Lobby", "Lounge"})
    {
        SCOPED_TRACE(name);
        ModeServer server;
        // The world is made by hand instead of through Load, so no level file is read and there
        // are no spawn groups to find.
        World* world = new World(World::kServer);
        world->SetServer(&server.mServer);
        // AddBot and Tick work on this pointer, so it must be set before either is called.
        server.mServer.mWorld = world;
        world->mGameMode = CreateGameMode(name, world);
        ASSERT_NE(world->mGameMode, nullptr);
        EXPECT_STREQ(world->mGameMode->mName, name);
        // The collected lines were emptied when this pass's ModeServer was made, so a match can
        // only come from this pass.
        EXPECT_TRUE(ModeServer::LogHas((std::string(name) + " could not locate player spawn groups").c_str()));
        Creature* bot = server.AddBot("templar.xml", "Light", 901);
        ASSERT_NE(bot, nullptr);
        // AddBot sets no position itself and has already called the mode's OnPlayerJoin, so a mode
        // that moved the bot along x or z would show here.
        EXPECT_EQ(bot->mPosition.x, 0.0f);
        EXPECT_EQ(bot->mPosition.z, 0.0f);
        // The result of Tick is ignored, since only getting through the ticks with a bot in the
        // world matters here.
        for (int i = 0; i < 5; ++i)
        {
            server.Tick(kTick);
        }
    }
}

// The lookup ignores case while mName keeps the mode's own spelling, and EXPECT_STREQ compares
// case: "lObBy" must give exactly "Lobby".
TEST(GameModes, TheFactoryBuildsEachModeByNameInAnyCase)
{
    World world(World::kEditor);
    const struct
    {
        const char* asked;
        const char* built;
    } cases[] = {{"deathmatch", "Deathmatch"},
                 {"DOMINATION", "Domination"},
                 {"lObBy", "Lobby"},
                 {"Lounge", "Lounge"},
                 {"tutorial", "Tutorial"}};
    for (const auto& c : cases)
    {
        GameMode* mode = CreateGameMode(c.asked, &world);
        ASSERT_NE(mode, nullptr) << c.asked;
        EXPECT_STREQ(mode->mName, c.built);
        // An editor world's mode has neither log nor window.
        EXPECT_EQ(mode->mGameLog, nullptr);
        // The mode is not stored in world.mGameMode, so the loop frees it itself, while the world
        // it was made for still exists.
        delete mode;
    }
}

// Without its settings file a mode is there but runs nothing: no rounds, no
// kicks, no end, and players still join.
TEST(GameModes, AModeWithoutItsSettingsIsUnavailableButHarmless)
{
    // Each level is paired with the settings file its mode reads. The pair type is spelled out on
    // the first entry so that the list's element type can be deduced.
    for (const auto& [level, file] : {std::pair<const char*, const char*>{"vale", "deathmatchSettings.xml"},
                                      {"crossing", "dominationSettings.xml"}})
    {
        SCOPED_TRACE(level);
        ModeServer server;
        // This removes the link in the scratch folder and leaves the shipped file alone. It has to
        // happen before Load, which reads the settings.
        std::filesystem::remove(server.mFolder / "system" / file);
        ASSERT_TRUE(server.Load(level));
        EXPECT_TRUE(ModeServer::LogHas("was not found, game mode unavailable"));
        Creature* player = server.JoinPlayer("Light");
        ASSERT_NE(player, nullptr);
        for (int i = 0; i < 100; ++i)
        {
            // Tick returns false once the game asks to end, so the assertion also proves that no
            // end was requested in these ten seconds.
            ASSERT_TRUE(server.Tick(kTick));
        }
        EXPECT_TRUE(server.mNet.mDisconnected.empty());
        EXPECT_TRUE(player->IsAlive());
    }
}

// Every shipped level holds what its mode's rules need: spawn points for
// both teams, and for Domination a home base per team and spawn points at
// every outpost, the four gods' among them.
TEST(GameModes, TheShippedLevelsHoldWhatTheirRulesNeed)
{
    for (const char* level : {"vale", "crossing", "lobby", "lounge"})
    {
        SCOPED_TRACE(level);
        ModeServer server;
        ASSERT_TRUE(server.Load(level));
        GameMode* mode = server.Mode();
        // The branch follows the type of the mode that was loaded, not the level's name. A mode of
        // none of the three types fails at the WaitingRoom cast below.
        if (Deathmatch* deathmatch = dynamic_cast<Deathmatch*>(mode))
        {
            EXPECT_TRUE(deathmatch->mRoundRunning);
            EXPECT_FALSE(deathmatch->mLight.mSpawnPoints.IsEmpty());
            EXPECT_FALSE(deathmatch->mDark.mSpawnPoints.IsEmpty());
        }
        else if (Domination* domination = dynamic_cast<Domination*>(mode))
        {
            EXPECT_TRUE(domination->mRunning);
            // Index 0 counts Light's home bases and index 1 those of the other owner. A home base
            // is an outpost that cannot be conquered, so it must have an owner from the start,
            // while the others must start with none.
            unsigned homes[2] = {0, 0};
            bool gods[GOD_COUNT] = {};
            for (const DominationOutpost* outpost : domination->mOutposts)
            {
                EXPECT_FALSE(outpost->mSpawnPoints.IsEmpty()) << outpost->GetName();
                if (!outpost->mCanBeConquered)
                {
                    ASSERT_NE(outpost->mOwner, nullptr) << outpost->GetName();
                    ++homes[outpost->mOwner == &domination->mLight ? 0 : 1];
                }
                else
                {
                    EXPECT_EQ(outpost->mOwner, nullptr) << outpost->GetName();
                }
                // A negative result means the outpost belongs to no god; otherwise it is an index
                // into gods.
                const int god = DominationGodFromName(outpost->GetName());
                if (god >= 0)
                {
                    gods[god] = true;
                    EXPECT_NE(domination->mSettings.GetBlessing(outpost->GetName(), 3), nullptr);
                }
            }
            EXPECT_EQ(homes[0], 1u);
            EXPECT_EQ(homes[1], 1u);
            // A god without an outpost leaves its flag false and fails here.
            for (bool held : gods)
            {
                EXPECT_TRUE(held);
            }
        }
        else
        {
            WaitingRoom* room = dynamic_cast<WaitingRoom*>(mode);
            ASSERT_NE(room, nullptr);
            // One group with points is enough for each team; further groups may be empty.
            bool light = false;
            bool dark = false;
            for (const WaitingRoomSpawnGroup* group : room->mSpawnGroups)
            {
                light = light || (group->mTeam == &room->mLight && !group->mPoints.IsEmpty());
                dark = dark || (group->mTeam == &room->mDark && !group->mPoints.IsEmpty());
            }
            EXPECT_TRUE(light && dark);
        }
        // Comparing with an empty vector, rather than asking empty(), makes a failure print the
        // logged errors.
        EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
    }
}
