#include "platform/system/childProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

// How a child ended: its own status, or the signal that ended it, and what
// it wrote on both of its outputs, kept in the file.
TEST(ChildProcess, ReportsHowTheChildEndedAndKeepsWhatItWrote)
{
    struct Case
    {
        const char* script;
        int exitCode;
    };
    const Case cases[] = {
        {"echo said; echo complained >&2; exit 3", 3},
        {"echo said; echo complained >&2; kill -TERM $$", 128 + 15},
    };
    for (const Case& each : cases)
    {
        const std::string output = "child.txt";
        std::filesystem::remove(output);
        ChildProcess child;
        ASSERT_TRUE(child.Start("/bin/sh", {"-c", each.script}, output)) << each.script;
        ASSERT_TRUE(child.WaitFor(60000)) << each.script;
        EXPECT_FALSE(child.IsRunning());
        EXPECT_EQ(child.GetExitCode(), each.exitCode) << each.script;
        EXPECT_EQ(ReadFile(output), "said\ncomplained\n") << each.script;
    }
}

// A child that does not end by itself: waiting gives up, and it is asked to
// end or killed.
TEST(ChildProcess, AChildThatRunsOnIsAskedToEndOrKilled)
{
    ChildProcess polite;
    ASSERT_TRUE(polite.Start("/bin/sh", {"-c", "exec sleep 60"}, ""));
    EXPECT_FALSE(polite.WaitFor(50));
    EXPECT_TRUE(polite.IsRunning());
    EXPECT_EQ(polite.GetExitCode(), -1);
    polite.RequestEnd();
    ASSERT_TRUE(polite.WaitFor(60000));
    EXPECT_EQ(polite.GetExitCode(), 128 + 15);

    ChildProcess stubborn;
    ASSERT_TRUE(stubborn.Start("/bin/sh", {"-c", "exec sleep 60"}, ""));
    stubborn.Kill();
    EXPECT_TRUE(stubborn.HasEnded());
    EXPECT_EQ(stubborn.GetExitCode(), 128 + 9);
    // Ending it twice changes nothing.
    stubborn.Kill();
    EXPECT_EQ(stubborn.GetExitCode(), 128 + 9);
}

// A child can start in a folder of its own and be told a variable through
// its environment, over one of the same name that this program has.
TEST(ChildProcess, StartsInTheFolderAndWithTheVariableItIsGiven)
{
    const std::filesystem::path folder = std::filesystem::absolute("child_folder");
    std::filesystem::create_directories(folder);
    // The child adds to its output file: one another test left is taken away.
    const std::string output = "folderChild.txt";
    std::filesystem::remove(output);
    ::setenv("CHILD_PROCESS_TEST_VALUE", "inherited", 1);
    ChildProcess child;
    child.SetWorkingFolder(folder.string());
    child.SetEnvironment("CHILD_PROCESS_TEST_VALUE", "first");
    child.SetEnvironment("CHILD_PROCESS_TEST_VALUE", "given");
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "pwd; echo \"$CHILD_PROCESS_TEST_VALUE\"; echo \"$HOME\""}, output));
    ::unsetenv("CHILD_PROCESS_TEST_VALUE");
    ASSERT_TRUE(child.WaitFor(60000));
    const char* home = std::getenv("HOME");
    EXPECT_EQ(ReadFile(output), folder.string() + "\ngiven\n" + (home != nullptr ? home : "") + "\n");
}

TEST(ChildProcess, AProgramThatCannotBeStartedIsReported)
{
    ChildProcess child;
    EXPECT_FALSE(child.Start("/nonexistent/program", {}, ""));
    EXPECT_FALSE(child.IsRunning());
    EXPECT_FALSE(child.WaitFor(0));
    EXPECT_FALSE(child.Start("", {}, ""));
}
