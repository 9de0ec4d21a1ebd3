#include "platform/system/quitSignal.h"
#include "app/application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
// A program that is asked to end by a signal right after its start-up: it
// must leave through its quit callback with status 0, window or not.
void RunUntilSignalled(bool headless, int signal)
{
    std::filesystem::create_directories("shell_signal");
    std::filesystem::current_path("shell_signal");
    static int sSignal = 0;
    sSignal = signal;
    Application shell;
    shell.mHeadless = headless;
    shell.mOnInit = [] { std::raise(sSignal); };
    shell.mOnQuit = [] { fputs("quit callback ran\n", stderr); };
    shell.Run();
    fputs("Run returned\n", stderr);
    std::abort();
}
} // namespace

TEST(QuitSignals, TerminateEndsAProgramWithoutAWindowThroughItsQuit)
{
    EXPECT_EXIT(RunUntilSignalled(true, SIGTERM), testing::ExitedWithCode(0), "quit callback ran");
}

TEST(QuitSignals, InterruptEndsAProgramWithAWindowThroughItsQuit)
{
    EXPECT_EXIT(RunUntilSignalled(false, SIGINT), testing::ExitedWithCode(0), "quit callback ran");
}

TEST(QuitSignals, TheFlagIsOnlyRaisedByARequest)
{
    ClearQuitSignal();
    InstallQuitSignals();
    EXPECT_FALSE(QuitSignalReceived());
    std::raise(SIGTERM);
    EXPECT_TRUE(QuitSignalReceived());
    ClearQuitSignal();
    EXPECT_FALSE(QuitSignalReceived());
}
