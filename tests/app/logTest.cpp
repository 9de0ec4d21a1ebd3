// GCC 12 reports a use of uninitialised memory inside libstdc++'s std::regex
// compiler (std::function moved in _NFA) that cannot happen; the pragma has
// to come before the first header that brings <functional> in.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "util/log.h"
#include "app/application.h"
#include "util/debugLog.h"

#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
std::string ReadLog()
{
    std::ifstream file("application.log", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Test programs run their tests in parallel in one folder; each log test works
// in a folder of its own so that no other test's lines land in its file.
class Log : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories("logtest_" + name);
        std::filesystem::current_path("logtest_" + name);
    }
    void TearDown() override { std::filesystem::current_path(mPrevious); }
    std::filesystem::path mPrevious;
};
} // namespace

TEST(LogDateTime, IsUtcWithLeadingZeros)
{
    struct Case
    {
        int64_t time;
        const char* text;
    } cases[] = {
        {1173085441, "2007-03-05 09:04:01"},
        {946684799, "1999-12-31 23:59:59"},
        {1709164800, "2024-02-29 00:00:00"},
        {0, "1970-01-01 00:00:00"},
    };
    for (const Case& c : cases)
    {
        char text[32];
        FormatLogDateTime(c.time, text);
        EXPECT_STREQ(text, c.text);
    }
}

// Every program that links the application builds the global object; only
// the game program, which owns the log, opens it.
TEST_F(Log, OnlyOpeningEmptiesTheFileAndInstallsTheSink)
{
    {
        std::ofstream old("application.log");
        old << "left over from the previous run\n";
    }
    Application application;
    EXPECT_EQ(ReadLog(), "left over from the previous run\n");

    const LogSink previous = GetLogSink();
    gApplication.OpenLog();
    EXPECT_EQ(ReadLog(), "");
    EXPECT_NE(GetLogSink(), previous);
    gApplication.Log("one ");
    gApplication.Log("two\n");
    EXPECT_EQ(ReadLog(), "one two\n");
    LogInfo("through the sink");
    EXPECT_NE(ReadLog().find(" - INFO : through the sink\n"), std::string::npos);
    SetLogSink(previous);
}

// A separate program that links the application (as every tool does) runs
// and ends in a folder with a log of its own: the log is left as it was.
TEST_F(Log, AProgramLinkingTheApplicationLeavesTheLogAlone)
{
    const std::string tool = MIRELUNE_TEST_TOOLS_DIR "/makeLevel";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    {
        std::ofstream old("application.log");
        old << "the game's last run\n";
    }
    // Without its game folder the tool only prints its usage, after the
    // application object has been built and before it is destroyed.
    const int status = std::system((tool + " > tool.out 2>&1").c_str());
    EXPECT_NE(status, 0);
    std::ifstream output("tool.out");
    std::stringstream printed;
    printed << output.rdbuf();
    EXPECT_NE(printed.str().find("usage: makeLevel"), std::string::npos) << printed.str();
    EXPECT_EQ(ReadLog(), "the game's last run\n");
}

TEST_F(Log, WithoutPathOnlyTheDebuggerHearsOfIt)
{
    Application application;
    application.mLogFilePath.reset();
    testing::internal::CaptureStderr();
    application.Log("lost text\n");
    std::string debugOutput = testing::internal::GetCapturedStderr();
    EXPECT_EQ(debugOutput, "LogError: Trying to log without a log file specified\n");
    EXPECT_EQ(ReadLog(), "");
}

// Debug lines are off unless asked for, and then lines of their own level.
TEST_F(Log, DebugLinesAreWrittenOnlyWhenTurnedOn)
{
    ASSERT_FALSE(IsDebugLogOn()) << "the level must be off by default";
    std::filesystem::remove("application.log");
    testing::internal::CaptureStderr();
    LogDebugLine("routine %d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadLog(), "");
    SetDebugLog(true);
    testing::internal::CaptureStderr();
    LogDebugLine("routine %d", 2);
    const std::string debugOutput = testing::internal::GetCapturedStderr();
    SetDebugLog(false);
    EXPECT_EQ(debugOutput, "DEBUG : routine 2\n");
    EXPECT_TRUE(
        std::regex_match(ReadLog(), std::regex(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} - DEBUG : routine 2\n$)")))
        << ReadLog();
}

TEST_F(Log, LineHasTheLevelAndCurrentUtcTime)
{
    testing::internal::CaptureStderr();
    LogWarning("slow tick %d", 42);
    std::string debugOutput = testing::internal::GetCapturedStderr();
    LogLine("BOT", "ends with its own line end\n");
    std::string log = ReadLog();
    std::smatch match;
    std::regex form(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) - WARNING : slow tick 42\n)"
                    R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} - BOT : ends with its own line end\n$)");
    ASSERT_TRUE(std::regex_match(log, match, form)) << log;
    EXPECT_EQ(debugOutput, "WARNING : slow tick 42\n");

    // The stamp is the UTC time of now, within a few seconds.
    int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    bool close = false;
    for (int64_t t = now - 5; t <= now + 1; ++t)
    {
        char text[32];
        FormatLogDateTime(t, text);
        close = close || match[1] == text;
    }
    EXPECT_TRUE(close) << match[1];
}

TEST_F(Log, ConcurrentLinesAreNeitherLostNorTorn)
{
    Application fresh;
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    // Some lines are longer than any stdio buffer, to catch writes split in parts.
    const std::string padding(5000, 'x');
    std::vector<std::thread> threads;
    testing::internal::CaptureStderr();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kLines; ++i)
                    LogInfo("thread %d line %d %s end", t, i, i % 10 == 0 ? padding.c_str() : "");
            });
    for (std::thread& thread : threads)
        thread.join();
    testing::internal::GetCapturedStderr();

    std::istringstream log(ReadLog());
    std::regex form(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} - INFO : thread (\d+) line (\d+) x* end$)");
    std::set<std::pair<int, int>> seen;
    std::string line;
    int count = 0;
    while (std::getline(log, line))
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, form)) << line.substr(0, 200);
        seen.insert({std::stoi(match[1]), std::stoi(match[2])});
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
}
