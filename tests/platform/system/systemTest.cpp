#include "platform/system/browser.h"
#include "platform/system/lock.h"
#include "platform/system/process.h"
#include "platform/system/time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

TEST(RecursiveLock, OwnerReentersOthersWait)
{
    RecursiveLock lock;
    lock.Lock();
    {
        ScopedLock again(lock); // the owner takes it a second time without blocking
        bool otherGotIt = true;
        std::thread([&] { otherGotIt = lock.TryLock(); }).join();
        EXPECT_FALSE(otherGotIt);
    }
    // Still held once: other threads must keep waiting.
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.Unlock();
    std::thread(
        [&]
        {
            otherGotIt = lock.TryLock();
            if (otherGotIt)
                lock.Unlock();
        })
        .join();
    EXPECT_TRUE(otherGotIt);
}

TEST(Time, CountersAdvanceWithSleep)
{
    int64_t before = QueryPerformanceCounterValue();
    double secondsBefore = MonotonicSeconds();
    unsigned msBefore = TimeGetTimeMs();
    SleepMs(20);
    double elapsed = double(QueryPerformanceCounterValue() - before) / double(QueryPerformanceFrequencyValue());
    EXPECT_GE(elapsed, 0.019);
    EXPECT_GE(MonotonicSeconds() - secondsBefore, 0.019);
    EXPECT_GE(TimeGetTimeMs() - msBefore, 19u);
}

TEST(Process, ExecutableNamesHaveNoWindowsExtension)
{
    EXPECT_STREQ(ExecutableName(ProgramKind::Game), "Mirelune");
    EXPECT_STREQ(ExecutableName(ProgramKind::Launcher), "Launcher");
    EXPECT_STREQ(ExecutableName(ProgramKind::LauncherNew), "Launcher_New");
}

TEST(Process, ArgumentsReachTheProgramVerbatimWithoutAShell)
{
    fs::create_directories("spawn");
    {
        std::ofstream("spawn/source.txt") << "payload";
    }
    // A shell would split this name and run the second command.
    const std::string target = "spawn/copy; touch injected $(id) *";
    fs::remove(target);
    ASSERT_TRUE(StartProcess("/bin/cp", {"spawn/source.txt", target}));
    // The copy appears before its bytes do: wait for the whole of it.
    std::string content;
    for (int i = 0; i < 500 && content != "payload"; ++i)
    {
        SleepMs(10);
        std::ifstream copied(target);
        content.clear();
        copied >> content;
    }
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(content, "payload");
    EXPECT_FALSE(fs::exists("injected"));
}

TEST(Process, MissingProgramFails)
{
    EXPECT_FALSE(StartProcess("./no-such-program-here", {}));
    EXPECT_FALSE(StartProcess("", {}));
    EXPECT_FALSE(StartProcess(nullptr, {}));
}

// A checkout runs build/release/Mirelune in game/, an installation runs both
// programs in its game folder: each finds the other either way.
TEST(Process, ProgramsAreFoundInTheWorkingFolderFirstThenBesideOurOwnExecutable)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string ownName = self.filename().string();
    ASSERT_FALSE(fs::exists(ownName)) << "the test runs in a folder of its own";
    EXPECT_EQ(FindProgramBesideUs(ownName.c_str()), self.string());

    // A file that cannot run does not count; one that can wins over ours.
    {
        std::ofstream(ownName) << "#!/bin/sh\n";
    }
    EXPECT_EQ(FindProgramBesideUs(ownName.c_str()), self.string());
    fs::permissions(ownName, fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_EQ(FindProgramBesideUs(ownName.c_str()), "./" + ownName);
    fs::remove(ownName);

    // In neither place: the name a failure is reported with.
    EXPECT_EQ(FindProgramBesideUs("no-such-program-here"), "./no-such-program-here");
    if (!fs::exists(self.parent_path() / "Launcher") && !fs::exists("Launcher"))
    {
        EXPECT_EQ(InstalledProgramPath(ProgramKind::Launcher), "./Launcher");
    }
}

TEST(Process, SplitCommandLine)
{
    EXPECT_EQ(SplitCommandLine("  local  -launcher x "), (std::vector<std::string>{"local", "-launcher", "x"}));
    EXPECT_TRUE(SplitCommandLine("").empty());
    EXPECT_TRUE(SplitCommandLine(nullptr).empty());
}

// The one rule every program that hands its command line on keeps.
TEST(Process, SplitCommandLineWithoutPassword)
{
    using Words = std::vector<std::string>;
    const struct
    {
        const char* line;
        Words kept;
    } cases[] = {
        {"local -password s3cret -launcher", {"local", "-launcher"}},
        {"-password=s3cret local", {"local"}},
        {"-PASSWORD s3cret -Password=x local", {"local"}},
        {"local -password", {"local"}},
        // A switch that only begins alike stays, and so does a value that
        // merely looks like the switch after another word.
        {"-passwordless x-password", {"-passwordless", "x-password"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLineWithoutPassword(c.line), c.kept) << c.line;
    EXPECT_TRUE(SplitCommandLineWithoutPassword(nullptr).empty());
}

TEST(Browser, OnlyPlainWebLinksAreOpened)
{
    struct Case
    {
        const char* url;
        bool openable;
    } cases[] = {
        {"http://example.org/", true},
        {"HTTPS://example.org/a?b=c", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-help", false},
        {"http://a b", false},
        {"http://a\nb", false},
        {"", false},
        {"ftp://example.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableWebLink(c.url), c.openable) << c.url;
    EXPECT_FALSE(IsOpenableWebLink(nullptr));
    EXPECT_FALSE(OpenWebLink("file:///etc/passwd"));
}
