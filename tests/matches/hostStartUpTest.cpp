#include "hostFolder.h"
#include "platform/system/childProcess.h"
#include "support/httpResponder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Far above what a start-up takes under the sanitizers on a loaded machine:
// only a program that would never end reaches it.
constexpr int kEndLimitMs = 180000;

struct GameRun
{
    int mExitCode = -1;
    std::string mLog;
    std::string mOutput;
};

// Runs the game program in the folder until it ends by itself.
GameRun RunGame(const fs::path& folder, const std::vector<std::string>& arguments, const char* password = nullptr)
{
    ChildProcess game;
    game.SetWorkingFolder(fs::absolute(folder).string());
    if (password != nullptr)
        game.SetEnvironment("MIRELUNE_PASSWORD", password);
    GameRun run;
    if (!game.Start(MIRELUNE_GAME_PROGRAM, arguments, fs::absolute(folder / "output.txt").string()))
    {
        ADD_FAILURE() << "the game program did not start";
        return run;
    }
    if (!game.WaitFor(kEndLimitMs))
    {
        game.Kill();
        ADD_FAILURE() << "the game program did not end and was killed";
    }
    run.mExitCode = game.GetExitCode();
    run.mLog = ReadWholeFile(folder / "application.log");
    run.mOutput = ReadWholeFile(folder / "output.txt");
    return run;
}
} // namespace

// A dedicated host that cannot log in has nobody to read the form: it says
// why in its log and on its standard error, and ends with an error code.
TEST(HostStartUp, AHostThatCannotLogInSaysWhyAndEnds)
{
    HttpResponder refusing([](const std::string&) { return HttpResponder::Reply{"<error>Wrong password</error>"}; });
    const int closed = UnusedPort(SOCK_STREAM);
    ASSERT_NE(closed, 0);
    const struct
    {
        const char* mCase;
        std::string mMasterServer;
        std::string mReason;
    } cases[] = {
        // No host name resolves nowhere, as a placeholder name does.
        {"no address", "http://:80/", "Could not get host address"},
        {"nobody answers", "http://127.0.0.1:" + std::to_string(closed) + "/", "failed: "},
        {"refused", "http://127.0.0.1:" + std::to_string(refusing.GetPort()) + "/", "failed: Wrong password"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        const fs::path host = HostFolder();
        ReplaceAttribute(host, "settings.xml", "masterServer", c.mMasterServer);
        const GameRun run =
            RunGame(host, {"-launcher", "noDevice", "-username", "hostAdmin", "-startServers", "7"}, "s3cret word");
        EXPECT_EQ(run.mExitCode, 1) << run.mLog;
        for (const std::string* said : {&run.mLog, &run.mOutput})
        {
            EXPECT_EQ(Count(*said, "ERROR : The login as \"hostAdmin\" at the master server "), 1u) << *said;
            EXPECT_NE(said->find(c.mReason), std::string::npos) << *said;
            EXPECT_NE(said->find("FATAL ERROR : Without a window nobody can log in again; the program ends"),
                      std::string::npos)
                << *said;
            EXPECT_EQ(said->find("s3cret"), std::string::npos) << "the password is never written";
        }
    }
}

// Offline no hosted server is given a level: a host without a window says
// so and ends once its server has stopped, instead of idling on. Without a
// device it loads no shader programs, and says nothing of them.
TEST(HostStartUp, AnOfflineHostEndsOnceItsServerStopped)
{
    const fs::path folder = MakeScratchFolderOverShippedGame("offline_");
    const GameRun run = RunGame(folder, {"local", "noDevice", "-startServers", "1"});
    EXPECT_EQ(run.mExitCode, 1) << run.mLog;
    EXPECT_NE(run.mLog.find("Offline a hosted server is given no level"), std::string::npos) << run.mLog;
    EXPECT_NE(run.mLog.find("Server stops: its level did not load"), std::string::npos) << run.mLog;
    EXPECT_NE(run.mLog.find("FATAL ERROR : None of the servers this program was started to host runs any more"),
              std::string::npos)
        << run.mLog;
    EXPECT_EQ(run.mOutput.find("Shader"), std::string::npos) << run.mOutput;
    // Not a word about its folders, which it can write.
    EXPECT_EQ(run.mLog.find("cannot be written"), std::string::npos) << run.mLog;
}

// A cache folder the game cannot write: the player hears of it once at
// start-up (the log line here; the box needs a display), not through
// invisible characters.
TEST(HostStartUp, AnUnwritableCacheFolderIsToldOnceAtStartUp)
{
    const fs::path folder = MakeScratchFolderOverShippedGame("readOnly_");
    {
        std::ofstream(folder / "temporary") << "a file where the folder should be";
    }
    const GameRun run = RunGame(folder, {"local", "noDevice", "-startServers", "1"});
    EXPECT_EQ(run.mExitCode, 1) << run.mLog;
    const std::string line =
        "ERROR : The game's cache folder \"" + (fs::absolute(folder) / "temporary").string() + "\" cannot be written";
    EXPECT_EQ(Count(run.mLog, line), 1u) << run.mLog;
    EXPECT_EQ(Count(run.mLog, "cannot be written"), 1u) << run.mLog;
}

// Without a window only the command line can log in: a host given no
// password is told where it belongs instead of waiting at a form nobody
// sees.
TEST(HostStartUp, AHostWithoutItsPasswordSaysWhereItBelongsAndEnds)
{
    const fs::path host = HostFolder();
    ReplaceAttribute(host, "settings.xml", "masterServer", "http://:80/");
    const GameRun run = RunGame(host, {"-launcher", "noDevice", "-username", "hostAdmin", "-startServers", "7"});
    EXPECT_EQ(run.mExitCode, 1) << run.mLog;
    for (const std::string* said : {&run.mLog, &run.mOutput})
        EXPECT_NE(said->find("FATAL ERROR : Without a window the program logs in by itself only with -username <name> "
                             "on its command line and the password in the environment variable MIRELUNE_PASSWORD"),
                  std::string::npos)
            << *said;
}
