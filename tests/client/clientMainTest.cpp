/*
 * Checks how the client program starts and ends: whether a command line runs the game or the
 * launcher first, how a new launcher takes the old one's place, which arguments it receives and
 * which exit code comes back. The ClientStart tests work in a folder of their own, because
 * launcher and settings are found relative to the current directory. ClientMain takes its command
 * line from gApplication, and a shell script plays the launcher and writes down its arguments. The
 * display test swaps the window and the exit function in gApplication and puts both back.
 */
#include "client/clientMain.h"
#include "app/application.h"
#include "app/settings.h"
#include "client/clientInit.h"
#include "client/launcherStart.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptCache.h"
#include "platform/graphics/window.h"
#include "platform/system/time.h"
#include "support/hangGuard.h"
#include "world/particleSystemManager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A game folder per test with nothing but the package settings.
class ClientStart : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = fs::current_path();
        fs::path folder = std::string("client_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // A launcher left from an earlier run would change what the start does, so the folder
        // begins empty.
        fs::remove_all(folder);
        fs::create_directories(folder / "system");
        fs::current_path(folder);
        WriteFile("system/settings.xml", "<settings dataVersion=\"1.39\" masterServer=\"http://master.test/\"/>");
    }
    void TearDown() override
    {
        gApplication.mCommandLine = "";
        fs::current_path(mPrevious);
    }

    static void WriteFile(const char* name, const std::string& content)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next line runs.
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string ReadFile(const char* name)
    {
        // A file that cannot be opened gives an empty string, not an error.
        std::ifstream file(name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // A stand-in launcher that writes the arguments it got, one per line.
    static void WriteFakeLauncher()
    {
        // The script writes under another name and then renames, so a test waiting for
        // arguments.txt never reads it half written.
        WriteFile("Launcher", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > arguments.tmp\n"
                              "mv arguments.tmp arguments.txt\n");
        fs::permissions("Launcher", fs::perms::owner_all);
    }
    // The launcher is another process: its file comes in real time.
    static bool WaitForFile(const char* name)
    {
        return UntilWithinHangGuard([name] { return fs::exists(name); });
    }

    fs::path mPrevious;
};
} // namespace

TEST_F(ClientStart, RunModeDecisions)
{
    struct Case
    {
        const char* commandLine;
        // Also the expected mSwappedLauncher: a waiting launcher is put in place in every case,
        // even when the game runs at once.
        bool pendingLauncher;
        bool run;
        bool ide;
        bool edit;
        bool local;
        bool noDevice;
    } cases[] = {
        {"", false, false, false, false, false, false},            // started by hand: the launcher first
        {"-launcher", false, true, false, false, false, false},    // started by the launcher
        {"-launcher", true, false, false, false, false, false},    // a new launcher: it runs first
        {"-launcher edit", true, true, false, true, false, false}, // editing never waits for it
        {"local noDevice", false, true, false, false, true, true}, // local games run at once
        {"-guide", false, true, true, false, false, false},        // "ide" inside another word counts
        {"-launcher -username x", false, true, false, false, false, false},
        {"nodevice", false, false, false, false, false, false}, // switches are case-sensitive
    };
    for (const Case& c : cases)
    {
        if (c.pendingLauncher)
            WriteFile("Launcher_New", "new");
        // The call itself moves Launcher_New to Launcher, so the file has to be written before it
        // and the result removed after each case.
        ClientStartPlan plan = PrepareClientStart(c.commandLine);
        EXPECT_EQ(plan.mRunApplication, c.run) << c.commandLine;
        EXPECT_EQ(plan.mSwappedLauncher, c.pendingLauncher) << c.commandLine;
        EXPECT_EQ(plan.mIde, c.ide) << c.commandLine;
        EXPECT_EQ(plan.mEdit, c.edit) << c.commandLine;
        EXPECT_EQ(plan.mLocal, c.local) << c.commandLine;
        EXPECT_EQ(plan.mNoDevice, c.noDevice) << c.commandLine;
        fs::remove("Launcher");
    }
}

TEST_F(ClientStart, NewLauncherReplacesTheOldOne)
{
    WriteFile("Launcher", "old");
    WriteFile("Launcher_New", "new");
    // The new file starts without the right to execute, so the last check shows that the swap
    // grants it.
    fs::permissions("Launcher_New", fs::perms::owner_read | fs::perms::owner_write);
    PrepareClientStart("-launcher");
    EXPECT_EQ(ReadFile("Launcher"), "new");
    EXPECT_FALSE(fs::exists("Launcher_New"));
    EXPECT_NE(fs::status("Launcher").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(ClientStart, LauncherGetsTheCommandLineWithoutThePassword)
{
    // The switch goes together with the word after it. In the second line it comes last, with no
    // word to follow, and is dropped alone.
    EXPECT_EQ(LauncherArguments("-username bob -password hunter2 -connectToServer 1.2.3.4"),
              (std::vector<std::string>{"-username", "bob", "-connectToServer", "1.2.3.4"}));
    EXPECT_EQ(LauncherArguments("x -password"), (std::vector<std::string>{"x"}));

    WriteFakeLauncher();
    // Nothing of the line may reach a shell.
    gApplication.mCommandLine = "-username bob -password hunter2 $(touch injected)";
    EXPECT_EQ(ClientMain(), 0);
    ASSERT_TRUE(WaitForFile("arguments.txt"));
    EXPECT_EQ(ReadFile("arguments.txt"), "-username\nbob\n$(touch\ninjected)\n");
    EXPECT_FALSE(fs::exists("injected"));
}

// An empty command line asks for the launcher, and the folder holds none.
TEST_F(ClientStart, MissingLauncherEndsWithOne)
{
    gApplication.mCommandLine = "";
    EXPECT_EQ(ClientMain(), 1);
}

TEST_F(ClientStart, BrokenInstallationEndsWithOneBeforeAnythingElse)
{
    // Keeps the error out of a dialog; EXPECT_EXIT matches its pattern against what the program
    // writes to stderr.
    setenv("MIRELUNE_NO_DIALOGS", "1", 1);
    fs::remove("system/settings.xml");
    WriteFakeLauncher();
    gApplication.mCommandLine = "";
    // Runs in a child process, since ClientMain exits here and does not return. The pattern is a
    // regular expression, hence the escaped dots.
    EXPECT_EXIT(ClientMain(), testing::ExitedWithCode(1),
                "Mirelune - Error : Failed to load system/settings.xml\\.\nPossible corrupt installation, try "
                "reinstalling\\.\n\nFor a fresh download");
    EXPECT_FALSE(fs::exists("arguments.txt")); // the launcher was never started
}

TEST_F(ClientStart, ShutdownEmptiesTheCaches)
{
    fs::create_directories("data/particles");
    fs::create_directories("data/scripts");
    WriteFile("data/particles/spark.xml",
              "<particleSystem><emitter><emitterNode time=\"0\" /><emitterNode time=\"1\" /><particle>"
              "<particleNode time=\"0\" /><particleNode time=\"1\" /><render><texture /></render></particle>"
              "</emitter></particleSystem>");
    WriteFile("data/scripts/flash.xml", "<s><event time=\"0\" type=\"sound\" name=\"a\"/></s>");
    // Scripts the game's earlier levels in this process cached are not this
    // test's: it counts its own.
    gAnimationScriptCache.Clear();
    World client(World::kClient);
    // The call returns null and still leaves one entry in the cache, which is all this test needs.
    EXPECT_EQ(gParticleSystemManager.Load(&client, "data/particles/spark.xml", true), nullptr);
    // The caller owns the returned script. Deleting it leaves the cached entry alone, as the count
    // below shows.
    delete gAnimationScriptCache.Load(nullptr, "data/scripts/flash.xml");
    // Without entries beforehand, the zeros after the shutdown would prove nothing.
    ASSERT_EQ(gParticleSystemManager.GetCachedCount(), 1u);
    ASSERT_EQ(gAnimationScriptCache.GetNumEntries(), 1u);

    ClientShutdown();
    EXPECT_EQ(gParticleSystemManager.GetCachedCount(), 0u);
    EXPECT_EQ(gAnimationScriptCache.GetNumEntries(), 0u);
}

namespace
{
// Starts at -1, so the 1 expected later can only come from the replaced exit function.
int gInitExitStatus = -1;
} // namespace

TEST(ClientDisplay, AWindowWithoutADisplayEndsTheProgramWithOne)
{
    Window* window = CreateProgramWindow("no display", 0, 0, 64, 64, true);
    ASSERT_NE(window, nullptr);
    Window* previousWindow = gApplication.mWindow;
    auto previousExit = gApplication.mExitProcess;
    gApplication.mWindow = window;
    // The real exit function would end the test program; this one records the status and returns.
    gApplication.mExitProcess = [](int status) { gInitExitStatus = status; };

    gSettings.mNoDeviceMode = true;
    EXPECT_TRUE(ClientHasItsDisplay()) << "noDevice asks for no window";
    gSettings.mNoDeviceMode = false;
    // Capturing starts only after the noDevice check, so the text comes from the two calls that
    // find no display.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ClientHasItsDisplay());
    ClientInit();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_EQ(gInitExitStatus, 1);

    // The ending is undone for later tests, and the old window goes back before this one is
    // destroyed, so gApplication never points at a destroyed window.
    gApplication.mEnded = false;
    gApplication.mExitProcess = previousExit;
    gApplication.mWindow = previousWindow;
    DestroyProgramWindow(window);
}
