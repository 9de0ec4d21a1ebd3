#include "platform/storage/storage.h"
#include "platform/system/fileWrite.h"
#include "util/log.h"
#include "util/random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Tests read the lines the code under test logs from application.log in the
// folder they run in, as the game program writes it.
void TestLogSink(const char* line)
{
    AppendBytesToFile("application.log", line, strlen(line));
}

// ctest runs every test of a program as a process of its own, many at once,
// all started in the program's scratch folder. Each process moves into a
// folder of its own so that files one test writes (logs, copied content,
// settings) never race with another test's. Death-test children inherit the
// parent's folder through the environment.
std::string EnterProcessFolder()
{
    if (const char* inherited = std::getenv("MIRELUNE_TEST_PROCESS_DIR"))
    {
        std::filesystem::current_path(inherited);
        return {};
    }
    const char* work = std::getenv("MIRELUNE_TEST_WORKDIR");
    if (!work)
        return {};
    std::filesystem::path folder = std::filesystem::path(work) / ("p" + std::to_string(getpid()));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    setenv("MIRELUNE_TEST_PROCESS_DIR", folder.c_str(), 1);
    setenv("MIRELUNE_TEST_WORKDIR", folder.c_str(), 1);
    return folder.string();
}

// What every test finds as a process of its own, and so is given back after
// each test when the tests run as one process, in any order:
// - the folder it runs in and the storage root (the game folder files are
//   looked up in), which scratch game folders move;
// - the game's random numbers at the seed a fresh process starts with, which
//   tests that play with them (bot fights, drops) expect.
class ProcessStateKeeper : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        std::error_code error;
        mFolder = std::filesystem::current_path(error);
        mStorageRoot = GetStorage()->GetRoot();
        SeedRand15(1);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        std::error_code error;
        std::filesystem::current_path(mFolder, error);
        GetStorage()->SetRoot(mStorageRoot.c_str());
    }

    std::filesystem::path mFolder;
    std::string mStorageRoot;
};
} // namespace

int main(int argc, char** argv)
{
    const std::string folder = EnterProcessFolder();
    SetLogSink(TestLogSink);
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-executes the binary so that threads
    // the program has started (loggers, timers) do not confuse the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateKeeper());
    int result = RUN_ALL_TESTS();
    // A passing process leaves nothing behind; a failing one keeps its files.
    if (result == 0 && !folder.empty())
    {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::path(folder).parent_path(), error);
        std::filesystem::remove_all(folder, error);
    }
#if defined(__SANITIZE_ADDRESS__)
    // Look for leaks now, while every thread of the process (the software
    // renderer's among them) is idle: the check that runs during exit can
    // catch those threads half torn down and crash itself. Then leave without
    // the exit-time check; everything still held by globals is reachable.
    if (__lsan_do_recoverable_leak_check() != 0 && result == 0)
        result = 1;
    std::fflush(nullptr);
    _exit(result);
#endif
    return result;
}
