#include "modeServer.h"

#include "creatures/creature.h"
#include "server/deathmatch.h"
#include "server/domination.h"
#include "server/lobby.h"
#include "server/lounge.h"
#include "server/relicConquest.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float kTick = 0.1f;

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    {
        ++count;
    }
    return count;
}

std::string ReadShippedSystemFile(const char* name)
{
    std::ifstream file(std::string(MIRELUNE_TEST_GAME_DIR) + "/system/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool AnyTextHas(const std::vector<std::string>& texts, const std::string& what)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(what) != std::string::npos; });
}
} // namespace

// Two bots of Light hunt the one player of Dark across the shipped valley,
// round after round, until the game is over.
TEST(GameModeMatch, DeathmatchIsPlayedToTheEndOfTheGame)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("vale"));
    Deathmatch* mode = dynamic_cast<Deathmatch*>(server.Mode());
    ASSERT_NE(mode, nullptr);
    Creature* player = server.JoinPlayer("Dark");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(server.AddBot("templar.xml", "Light", 901), nullptr);
    ASSERT_NE(server.AddBot("reaver.xml", "Light", 902), nullptr);

    const float run = server.RunToEnd(kTick, 3000.0f);
    EXPECT_TRUE(server.EndRequested()) << "after " << run << " s";
    EXPECT_EQ(mode->mRoundsPlayed, 3u);
    const std::vector<std::string> texts = server.BroadcastTexts();
    const std::string log = server.StopAndReadLog();

    EXPECT_NE(log.find("<gameLog variant=\"Deathmatch\">"), std::string::npos);
    EXPECT_EQ(Count(log, "type=\"playerJoin\""), 3u);
    // The player fell to a bot at least once, and every round had a winner.
    EXPECT_NE(log.find("type=\"playerDeath\" id=\"0\" killedBy=\"90"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "type=\"deathmatchWin\""), 3u) << log;
    EXPECT_TRUE(AnyTextHas(texts, "wins game with") || AnyTextHas(texts, "WE HAVE A DRAW"));
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}

// A game of bots alone: the server's balancing takes bots away from a game
// without humans, so they are put in by hand. The rounds are fought or run
// out to the end of the game, and each has its winner in the log.
TEST(GameModeMatch, DeathmatchOfBotsAloneIsPlayedToTheEndOfTheGame)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("vale"));
    Deathmatch* mode = dynamic_cast<Deathmatch*>(server.Mode());
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(server.AddBot("templar.xml", "Light", 901), nullptr);
    ASSERT_NE(server.AddBot("reaver.xml", "Light", 902), nullptr);
    ASSERT_NE(server.AddBot("seeker.xml", "Dark", 903), nullptr);
    ASSERT_NE(server.AddBot("witch.xml", "Dark", 904, 5), nullptr);

    const float run = server.RunToEnd(kTick, 5000.0f);
    EXPECT_TRUE(server.EndRequested()) << "after " << run << " s";
    EXPECT_EQ(mode->mRoundsPlayed, 3u);
    const std::vector<std::string> texts = server.BroadcastTexts();
    const std::string log = server.StopAndReadLog();

    EXPECT_EQ(Count(log, "type=\"playerJoin\""), 4u) << log;
    // A round that runs out with both teams standing is a draw and has no
    // winner; every other round has one.
    EXPECT_GE(Count(log, "type=\"deathmatchWin\""), 1u) << log;
    EXPECT_LE(Count(log, "type=\"deathmatchWin\""), 3u) << log;
    EXPECT_TRUE(AnyTextHas(texts, "wins game with") || AnyTextHas(texts, "WE HAVE A DRAW"));
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}

// Bots the server adds take the outposts of the shipped crossing and fight
// on the way; the scores drain until one falls below zero. The match is shortened by its own
// settings: a low starting score and quick blessings.
TEST(GameModeMatch, DominationIsPlayedUntilAScoreIsDrained)
{
    ModeServer server;
    server.WriteSystemFile(
        "dominationSettings.xml",
        "<dominationSettings spawnGroupConquestTime=\"4\" inactivityKickTime=\"100000\"\n"
        "\tinitialScore=\"3000\" roundTimeLimit=\"1200\" respawnTime=\"5\" startTime=\"3\"\n"
        "\tblessingLevel1Time=\"5\" blessingLevel2Time=\"10\" blessingLevel3Time=\"15\"\n"
        "\tpauseTime=\"3\" nextLevelDueToInactivityTime=\"100000\">\n"
        "\t<blessing godId=\"Oshtar\"><level attackRatingBonusPercent=\"5\" />"
        "<level attackRatingBonusPercent=\"10\" /><level attackRatingBonusPercent=\"15\" /></blessing>\n"
        "\t<blessing godId=\"Vulmek\"><level movementSpeedBonusPercent=\"4\" />"
        "<level movementSpeedBonusPercent=\"8\" /><level movementSpeedBonusPercent=\"12\" /></blessing>\n"
        "</dominationSettings>\n");
    ASSERT_TRUE(server.Load("crossing"));
    Domination* mode = dynamic_cast<Domination*>(server.Mode());
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->mRunning);
    // The server fills both teams from its bot descriptions once the start
    // countdown is over, up to seven fighters beside the one player.
    server.mServer.mUseBotsUpTo = 8;
    Creature* player = server.JoinPlayer("Dark");
    ASSERT_NE(player, nullptr);

    uint32_t bestLevel = 0;
    float run = 0.0f;
    size_t mostBots = 0;
    while (run < 3000.0f && server.Tick(kTick))
    {
        run += kTick;
        mostBots = std::max(mostBots, size_t(server.mServer.mBots.Size()));
        for (const DominationTeam* team : {&mode->mLight, &mode->mDark})
        {
            for (const HeldOutpost* held : team->mHeldOutposts)
            {
                bestLevel = std::max(bestLevel, held->mLevel);
            }
        }
    }
    EXPECT_TRUE(server.EndRequested()) << "after " << run << " s";
    EXPECT_FALSE(mode->mRunning);
    EXPECT_EQ(mostBots, 7u);
    EXPECT_EQ(mode->mLight.mMembers.Size(), 4u);
    EXPECT_EQ(mode->mDark.mMembers.Size(), 4u);
    EXPECT_GE(bestLevel, 1u);
    const float lightScore = mode->mLight.mScore;
    const float darkScore = mode->mDark.mScore;
    EXPECT_TRUE(lightScore == 0.0f || darkScore == 0.0f);
    const std::vector<std::string> texts = server.BroadcastTexts();
    const std::string log = server.StopAndReadLog();

    EXPECT_NE(log.find("<gameLog variant=\"Domination\">"), std::string::npos);
    EXPECT_GE(Count(log, "type=\"conquerSpawnPoint\""), 1u) << log;
    EXPECT_GE(Count(log, "type=\"playerDeath\""), 1u) << log;
    EXPECT_EQ(Count(log, "type=\"dominationWin\""), 1u) << log;
    EXPECT_TRUE(AnyTextHas(texts, "%domination.winLight%") || AnyTextHas(texts, "%domination.winDark%"));
    EXPECT_TRUE(AnyTextHas(texts, "%game.conquered"));
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}

// Two players and two bots wait in the shipped lobby; once both players
// have said they are ready the countdown runs and the game ends.
TEST(GameModeMatch, LobbyEndsOnceEveryPlayerIsReady)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("lobby"));
    Lobby* mode = dynamic_cast<Lobby*>(server.Mode());
    ASSERT_NE(mode, nullptr);
    Creature* first = server.JoinPlayer("Light", "Aldric");
    Creature* second = server.JoinPlayer("Dark", "Brenna");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(server.AddBot("templar.xml", "Light", 901), nullptr);
    ASSERT_NE(server.AddBot("witch.xml", "Dark", 902, 5), nullptr);

    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(server.Tick(kTick));
    }
    EXPECT_EQ(mode->mCountdown, -1.0f);
    server.ChooseOption(first, "lobby.okToStart");
    EXPECT_EQ(mode->mCountdown, -1.0f);
    server.ChooseOption(second, "lobby.okToStart");
    EXPECT_EQ(mode->mCountdown, Lobby::kCountdownSeconds);

    const float run = server.RunToEnd(kTick, 60.0f);
    EXPECT_TRUE(server.EndRequested());
    EXPECT_NEAR(run, Lobby::kCountdownSeconds, 2 * kTick);
    EXPECT_TRUE(AnyTextHas(server.BroadcastTexts(), "All players have ok'd start"));
    // The waiting rooms keep no log, and leave no log file.
    EXPECT_EQ(mode->mGameLog, nullptr);
    EXPECT_EQ(server.StopAndReadLog(), "");
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}

// The lounge lets nobody use anything and never ends by itself: after a
// while of bots and a player in it, the server ends it.
TEST(GameModeMatch, LoungeRefusesEveryActionAndRunsUntilStopped)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("lounge"));
    Lounge* mode = dynamic_cast<Lounge*>(server.Mode());
    ASSERT_NE(mode, nullptr);
    Creature* player = server.JoinPlayer("Light");
    Creature* lightBot = server.AddBot("reaver.xml", "Light", 901);
    Creature* darkBot = server.AddBot("templar.xml", "Dark", 902);
    Creature* darkBot2 = server.AddBot("seeker.xml", "Dark", 903);
    ASSERT_TRUE(player && lightBot && darkBot && darkBot2);

    const float run = server.RunToEnd(kTick, 120.0f);
    EXPECT_FALSE(server.EndRequested());
    EXPECT_NEAR(run, 120.0f, kTick);
    // The bots looked for fights all the while, and nobody was hurt.
    for (Creature* creature : {player, lightBot, darkBot, darkBot2})
    {
        EXPECT_EQ(creature->mHealth.current, creature->mHealth.maximum) << creature->mName;
        EXPECT_TRUE(creature->IsAlive());
    }
    EXPECT_EQ(mode->mLight.mPlayers.Size(), 2u);
    EXPECT_EQ(mode->mDark.mPlayers.Size(), 2u);
    EXPECT_EQ(mode->mGameLog, nullptr);
    EXPECT_EQ(server.StopAndReadLog(), "");
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}

// The shipped shrines with the bots the server adds beside one player: the
// relics unlock early and the round is short, set in the mode's own
// settings as a host would. The round ends, by every drop point filled or
// by time, and after the restart countdown the game ends; the log file
// holds the fighters, what became of the relics and the winner unless the
// time ran out on a tie.
TEST(GameModeMatch, RelicConquestIsPlayedToTheEndOfTheGame)
{
    ModeServer server;
    std::string settings = ReadShippedSystemFile("relicConquestSettings.xml");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"roundTimeLimit=\"1200\"", "roundTimeLimit=\"400\""},
             {"firstRelicUnlockTime=\"20\"", "firstRelicUnlockTime=\"5\""},
             {"nextRelicUnlockTime=\"60\"", "nextRelicUnlockTime=\"10\""},
             {"startTime=\"10\"", "startTime=\"3\""},
             {"inactivityKickTime=\"180\"", "inactivityKickTime=\"100000\""}})
    {
        const size_t at = settings.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        settings.replace(at, from.size(), to);
    }
    server.WriteSystemFile("relicConquestSettings.xml", settings);
    ASSERT_TRUE(server.Load("shrines"));
    RelicConquest* mode = dynamic_cast<RelicConquest*>(server.Mode());
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->mActive);
    server.mServer.mUseBotsUpTo = 8;
    Creature* player = server.JoinPlayer("Light");
    ASSERT_NE(player, nullptr);

    const float run = server.RunToEnd(kTick, 1000.0f);
    EXPECT_TRUE(server.EndRequested()) << "after " << run << " s";
    EXPECT_FALSE(mode->mActive);
    const int light = mode->mTeams[0].mCaptured;
    const int dark = mode->mTeams[1].mCaptured;
    const std::vector<std::string> texts = server.BroadcastTexts();
    const std::string log = server.StopAndReadLog();

    EXPECT_NE(log.find("<gameLog variant=\"RelicConquest\">"), std::string::npos);
    EXPECT_EQ(Count(log, "type=\"playerJoin\""), 8u) << log;
    EXPECT_GE(Count(log, "type=\"relicPickup\""), 1u) << log;
    // A captured relic can be taken from its drop point again: the log
    // counts every capture, the teams what they hold at the end.
    EXPECT_GE(Count(log, "type=\"relicCapture\""), size_t(light + dark)) << log;
    if (light == dark)
    {
        EXPECT_EQ(Count(log, "type=\"relicConquestWin\""), 0u) << log;
        EXPECT_TRUE(AnyTextHas(texts, "%game.timeLimitTie%"));
    }
    else
    {
        const char* winner = light > dark ? "Light" : "Dark";
        EXPECT_EQ(Count(log, "type=\"relicConquestWin\""), 1u) << log;
        EXPECT_NE(log.find(std::string("team=\"") + winner + "\""), std::string::npos) << log;
        EXPECT_TRUE(AnyTextHas(texts, std::string("%rc.allRelicsCaptured") + winner) ||
                    AnyTextHas(texts, std::string("%game.timeLimit") + winner + "Wins%"));
    }
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}
