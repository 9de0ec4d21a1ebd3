#include "hostFolder.h"
#include "platform/system/childProcess.h"
#include "support/httpResponder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// What each program may take at most before it counts as hung: the level
// loads under the sanitizers and one round of a minute.
constexpr int kPeerLimitMs = 150000;
// The host's end once asked: its server tells the master it goes.
constexpr int kHostEndLimitMs = 30000;

constexpr const char* kServerName = "Loopback Vale";
constexpr const char* kHostPassword = "h0st pass";

bool HasCommand(const std::string& query, const char* command)
{
    return query.rfind(std::string("command=") + command, 0) == 0;
}

// The master server as the host's program meets it: the host's account with
// the one server it may run, that server's one short deathmatch on the
// valley (the game after it is not handed out, so the server waits), the
// players' characters, and success for everything the server reports.
class MatchMaster
{
public:
    explicit MatchMaster(int gamePort)
        : mGamePort(gamePort), mResponder([this](const std::string& query) { return Answer(query); })
    {
    }
    int GetPort() const { return mResponder.GetPort(); }
    HttpResponder& GetResponder() { return mResponder; }
    bool HasGameStarted() const { return mGameStarted.load(); }
    // The body of the first serverEndGame request, empty before one came.
    std::string EndGameRequest()
    {
        for (const std::string& request : mResponder.GetRequests())
            if (request.find("?command=serverEndGame") != std::string::npos)
                return request;
        return std::string();
    }

private:
    HttpResponder::Reply Answer(const std::string& query)
    {
        if (HasCommand(query, "playerLogin"))
        {
            // Only the password the host was given in its environment logs in.
            if (query.find("&password=h0st%20pass&") == std::string::npos)
                return {"<error>Wrong password</error>"};
            return {std::string("<success><sessionKey>hostSession1</sessionKey><playerId>500</playerId>"
                                "<numberOfCharacterSlots>4</numberOfCharacterSlots>"
                                "<server id=\"7\" name=\"") +
                    kServerName + "\"/></success>"};
        }
        if (HasCommand(query, "serverStart"))
            return {"<success><sessionKey>serverSession7</sessionKey></success>"};
        if (HasCommand(query, "serverNewGame"))
        {
            if (mGamesGiven++ > 0)
                return {"<error>No game is waiting</error>"};
            return {"<success><game id=\"5\" map=\"vale\" maxNumberOfPlayers=\"4\" sendLog=\"true\" port=\"" +
                    std::to_string(mGamePort) +
                    "\" useBotsUpTo=\"0\" botHandicap=\"0\" minExperience=\"0\" maxExperience=\"1000000\" "
                    "minRating=\"0\" maxRating=\"100000\" /></success>"};
        }
        if (HasCommand(query, "serverUpdateGame"))
            mGameStarted.store(true);
        if (HasCommand(query, "serverGetCharacter"))
        {
            if (query.find("&characterId=101&") != std::string::npos)
                return {"<success><character name=\"Aldric\" className=\"Templar\" experience=\"1200\" "
                        "rating=\"1500\" /></success>"};
            if (query.find("&characterId=102&") != std::string::npos)
                return {"<success><character name=\"Brenna\" className=\"Reaver\" experience=\"1200\" "
                        "rating=\"1500\" /></success>"};
            return {"<error>Unknown character</error>"};
        }
        // serverUpdateGame, serverEndGame, serverShutdown, the server list.
        return {"<success />"};
    }

    const int mGamePort;
    int mGamesGiven = 0;
    std::atomic<bool> mGameStarted{false};
    HttpResponder mResponder;
};

// Ends whatever still runs; a program that had to be killed failed.
void Finish(ChildProcess& peer, const char* name, int limitMs = kPeerLimitMs)
{
    if (!peer.WaitFor(limitMs))
    {
        peer.Kill();
        ADD_FAILURE() << name << " did not end and was killed";
    }
}
} // namespace

// The game program as a dedicated host: started without a device, it logs
// in with the name on its command line and the password from its
// environment, starts the server it is told to, and that server's one short
// deathmatch on the shipped valley is played to its end by two player
// programs joining over loopback. The master hears the end with the match's
// log, and the host, which would wait for its next game, ends cleanly when
// asked to.
TEST(HostedMatch, TheGameProgramHostsADeathmatchThatTwoPlayerProcessesPlayToItsEnd)
{
    const int gamePort = UnusedPort(SOCK_DGRAM);
    ASSERT_NE(gamePort, 0);
    MatchMaster master(gamePort);

    const fs::path host = HostFolder();
    ReplaceAttribute(host, "settings.xml", "masterServer",
                     "http://127.0.0.1:" + std::to_string(master.GetPort()) + "/");
    // One round, a quick hand-over to the next. The two teams' banners stand
    // 168 steps apart on either side of the river, and the walk to each
    // other round by the bridge takes the two about 25 seconds, a little
    // more or less by the spawn points drawn: the round lasts long enough
    // for blows to land whichever points they get.
    fs::remove(host / "system" / "deathmatchSettings.xml");
    std::ofstream(host / "system" / "deathmatchSettings.xml")
        << "<deathmatchSettings roundTimeLimit=\"60\" roundRestartTime=\"3\" instantJoinTime=\"60\"\n"
           "\tnumberOfRounds=\"1\" />\n";
    const fs::path first = MakeScratchFolderOverShippedGame("first_");
    const fs::path second = MakeScratchFolderOverShippedGame("second_");

    ChildProcess hostProcess;
    hostProcess.SetWorkingFolder(fs::absolute(host).string());
    hostProcess.SetEnvironment("MIRELUNE_PASSWORD", kHostPassword);
    ASSERT_TRUE(hostProcess.Start(MIRELUNE_GAME_PROGRAM,
                                  {"-launcher", "noDevice", "-username", "hostAdmin", "-startServers", "7"},
                                  fs::absolute(host / "output.txt").string()));
    for (int step = 0; step < kPeerLimitMs / 50 && !master.HasGameStarted(); ++step)
        if (hostProcess.WaitFor(50))
            break;
    if (!master.HasGameStarted())
    {
        hostProcess.RequestEnd();
        Finish(hostProcess, "the host", kHostEndLimitMs);
        FAIL() << "the host's game never started:\n" << ReadWholeFile(host / "application.log");
    }

    ChildProcess players[2];
    const fs::path folders[2] = {first, second};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(players[i].Start(
            MIRELUNE_MATCH_PEER,
            {"play", folders[i].string(), std::to_string(gamePort), std::to_string(71 + i), std::to_string(101 + i)},
            (folders[i] / "output.txt").string()));
    }
    Finish(players[0], "the first player");
    Finish(players[1], "the second player");
    // The end's log reaches the master before the next game is asked for.
    std::string endGame;
    for (int step = 0; step < 200 && endGame.empty() && hostProcess.IsRunning(); ++step)
    {
        endGame = master.EndGameRequest();
        hostProcess.WaitFor(50);
    }
    EXPECT_TRUE(hostProcess.IsRunning()) << "the host waits for its next game";
    hostProcess.RequestEnd();
    Finish(hostProcess, "the host", kHostEndLimitMs);

    const std::string hostLog = ReadWholeFile(host / "application.log");
    EXPECT_EQ(hostProcess.GetExitCode(), 0) << hostLog;
    EXPECT_NE(hostLog.find(std::string("Running Server(s): ") + kServerName), std::string::npos) << hostLog;
    EXPECT_EQ(hostLog.find("h0st"), std::string::npos) << "the password is never logged";
    EXPECT_EQ(hostLog.find("ERROR"), std::string::npos) << hostLog;
    // On its way out the host's server tells the master it goes.
    const std::vector<std::string> queries = master.GetResponder().GetQueries();
    EXPECT_TRUE(std::any_of(queries.begin(), queries.end(),
                            [](const std::string& query) { return HasCommand(query, "serverShutdown"); }));

    std::string heard[2];
    bool hurt = false;
    const char* names[2] = {"Aldric", "Brenna"};
    for (int i = 0; i < 2; ++i)
    {
        const std::string log = ReadWholeFile(folders[i] / "application.log");
        const size_t end = log.find("The match is over: ");
        if (end != std::string::npos)
            heard[i] = log.substr(end + 19, log.find('\n', end) - end - 19);
        int health = 0;
        int maximum = 0;
        const size_t state = log.find("Least health in the match: ");
        if (state != std::string::npos &&
            std::sscanf(log.c_str() + state, "Least health in the match: %d of %d", &health, &maximum) == 2)
            hurt = hurt || (health >= 0 && health < maximum);
        EXPECT_EQ(players[i].GetExitCode(), 0) << "player " << i << ":\n" << log;
        EXPECT_NE(log.find(std::string("Playing as ") + names[i]), std::string::npos) << log;
        // Each went for the other once it knew of them.
        EXPECT_NE(log.find(std::string("Attacking ") + names[1 - i]), std::string::npos) << log;
        EXPECT_NE(log.find("The match is over: "), std::string::npos) << log;
    }

    // The match's log, sent with the end of game 5, names both characters.
    ASSERT_FALSE(endGame.empty()) << hostLog;
    EXPECT_NE(endGame.find("&gameId=5"), std::string::npos) << endGame;
    EXPECT_NE(endGame.find("name=\"log\""), std::string::npos) << endGame;
    EXPECT_NE(endGame.find("<gameLog variant=\"Deathmatch\">"), std::string::npos) << endGame;
    EXPECT_NE(endGame.find("type=\"playerJoin\" id=\"101\""), std::string::npos) << endGame;
    EXPECT_NE(endGame.find("type=\"playerJoin\" id=\"102\""), std::string::npos) << endGame;
    // Their blows landed: a player was short of health in the round (the
    // one who fell has no creature left at its end).
    EXPECT_TRUE(hurt);
    // Both heard the same end: the winner the log names, or a draw, which
    // has no winner in it.
    EXPECT_EQ(heard[0], heard[1]);
    const bool draw = heard[0] == "WE HAVE A DRAW";
    EXPECT_EQ(Count(endGame, "type=\"deathmatchWin\""), draw ? 0u : 1u) << heard[0] << "\n" << endGame;
}
