#include "platform/system/childProcess.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// What each peer may take at most before it counts as hung: the level
// loads under the sanitizers and one short round.
constexpr int kPeerLimitMs = 90000;

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A folder over the shipped game whose system files can be replaced one by
// one.
fs::path HostFolder()
{
    const fs::path folder = MakeScratchFolderOverShippedGame("host_");
    fs::remove(folder / "system");
    fs::create_directories(folder / "system");
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(MIRELUNE_TEST_GAME_DIR) / "system"))
        fs::create_symlink(entry.path(), folder / "system" / entry.path().filename());
    fs::create_directories(folder / "logs");
    return folder;
}

// Waits for the file the host writes once its endpoint is open; 0 when the
// host ended first or the time ran out.
unsigned WaitForPort(const fs::path& file, ChildProcess& host)
{
    for (int step = 0; step < kPeerLimitMs / 50; ++step)
    {
        if (fs::exists(file))
            return unsigned(std::stoul(ReadFile(file)));
        if (host.WaitFor(50))
            return 0;
    }
    return 0;
}

// Ends whatever still runs; a peer that had to be killed failed.
void Finish(ChildProcess& peer, const char* name)
{
    if (!peer.WaitFor(kPeerLimitMs))
    {
        peer.Kill();
        ADD_FAILURE() << name << " did not end and was killed";
    }
}
} // namespace

// A hosted deathmatch of one short round on the shipped valley, its
// endpoint on the network. Two players, each a program of its own, join it
// over loopback, walk and fight until the round and with it the match is
// over; the host then ends by itself. The host's game log holds both
// players and the end, and every peer ends cleanly.
TEST(HostedMatch, TwoPlayerProcessesPlayAHostedDeathmatchToItsEnd)
{
    const fs::path host = HostFolder();
    // The host's settings: one short round, a quick hand-over to the next.
    fs::remove(host / "system" / "deathmatchSettings.xml");
    std::ofstream(host / "system" / "deathmatchSettings.xml")
        << "<deathmatchSettings roundTimeLimit=\"25\" roundRestartTime=\"3\" instantJoinTime=\"60\"\n"
           "\tnumberOfRounds=\"1\" />\n";
    // The characters the players bring, as the host's master hands them out.
    std::ofstream(host / "localCharacters" / "aldric.xml")
        << "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n";
    std::ofstream(host / "localCharacters" / "brenna.xml")
        << "<character name=\"Brenna\" className=\"Reaver\" experience=\"1200\" rating=\"1500\" />\n";
    const fs::path first = MakeScratchFolderOverShippedGame("first_");
    const fs::path second = MakeScratchFolderOverShippedGame("second_");

    ChildProcess hostProcess;
    const fs::path portFile = host / "port.txt";
    ASSERT_TRUE(hostProcess.Start(MIRELUNE_MATCH_PEER, {"host", host.string(), "5", "vale", portFile.string()},
                                  (host / "output.txt").string()));
    const unsigned port = WaitForPort(portFile, hostProcess);
    if (port == 0)
    {
        Finish(hostProcess, "the host");
        FAIL() << "the host never opened its endpoint:\n" << ReadFile(host / "application.log");
    }

    ChildProcess players[2];
    const fs::path folders[2] = {first, second};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(players[i].Start(
            MIRELUNE_MATCH_PEER,
            {"play", folders[i].string(), std::to_string(port), std::to_string(71 + i), std::to_string(i)},
            (folders[i] / "output.txt").string()));
    }
    Finish(players[0], "the first player");
    Finish(players[1], "the second player");
    Finish(hostProcess, "the host");

    const std::string hostLog = ReadFile(host / "application.log");
    EXPECT_EQ(hostProcess.GetExitCode(), 0) << hostLog;
    EXPECT_NE(hostLog.find("The hosted match is over"), std::string::npos) << hostLog;
    std::string heard[2];
    bool hurt = false;
    const char* names[2] = {"Aldric", "Brenna"};
    for (int i = 0; i < 2; ++i)
    {
        const std::string log = ReadFile(folders[i] / "application.log");
        const size_t end = log.find("The match is over: ");
        if (end != std::string::npos)
            heard[i] = log.substr(end + 19, log.find('\n', end) - end - 19);
        int health = 0;
        int maximum = 0;
        const size_t state = log.find("Health at the end: ");
        if (state != std::string::npos &&
            std::sscanf(log.c_str() + state, "Health at the end: %d of %d", &health, &maximum) == 2)
            hurt = hurt || health < maximum;
        EXPECT_EQ(players[i].GetExitCode(), 0) << "player " << i << ":\n" << log;
        EXPECT_NE(log.find(std::string("Playing as ") + names[i]), std::string::npos) << log;
        // Each went for the other once it knew of them.
        EXPECT_NE(log.find(std::string("Attacking ") + names[1 - i]), std::string::npos) << log;
        EXPECT_NE(log.find("The match is over: "), std::string::npos) << log;
    }

    // The offline master numbers the game 0.
    const std::string gameLog = ReadFile(host / "logs" / "game_0.xml");
    EXPECT_NE(gameLog.find("<gameLog variant=\"Deathmatch\">"), std::string::npos) << gameLog;
    EXPECT_NE(gameLog.find("type=\"playerJoin\" id=\"0\""), std::string::npos) << gameLog;
    EXPECT_NE(gameLog.find("type=\"playerJoin\" id=\"1\""), std::string::npos) << gameLog;
    // Their blows landed: the round ended with a player short of health.
    EXPECT_TRUE(hurt);
    // Both heard the same end: the winner the log names, or a draw, which
    // has no winner in it.
    EXPECT_EQ(heard[0], heard[1]);
    const bool draw = heard[0] == "WE HAVE A DRAW";
    EXPECT_EQ(Count(gameLog, "type=\"deathmatchWin\""), draw ? 0u : 1u) << heard[0] << "\n" << gameLog;
    EXPECT_EQ(hostLog.find("ERROR"), std::string::npos) << hostLog;
}
