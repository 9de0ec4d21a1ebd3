#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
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
} // namespace

int main(int argc, char** argv)
{
    const std::string folder = EnterProcessFolder();
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-executes the binary so that threads
    // the program has started (loggers, timers) do not confuse the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int result = RUN_ALL_TESTS();
    // A passing process leaves nothing behind; a failing one keeps its files.
    if (result == 0 && !folder.empty())
    {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::path(folder).parent_path(), error);
        std::filesystem::remove_all(folder, error);
    }
    return result;
}
