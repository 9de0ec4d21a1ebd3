#include "app/miniDump.h"
#include "platform/crash/crashHandler.h"
#include "support/assertions.h"
#include "util/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> OwnArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

// This test program is also the post-crash command of the children that
// crash below: started with "--crash-command-probe <file>", it writes the
// arguments it received to the file, one per line, and ends before any test.
[[maybe_unused]] const bool gIsProbe = []
{
    std::vector<std::string> arguments = OwnArguments();
    if (arguments.size() < 3 || arguments[1] != "--crash-command-probe")
        return false;
    std::string part = arguments[2] + ".part";
    {
        std::ofstream out(part);
        for (size_t i = 1; i < arguments.size(); ++i)
            out << arguments[i] << '\n';
    }
    fs::rename(part, arguments[2]);
    _exit(0);
}();

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitFor(const fs::path& path, int ms)
{
    for (int waited = 0; waited < ms && !fs::exists(path); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(path);
}

fs::path ScratchFolder(const char* name)
{
    fs::path folder = fs::current_path() / "miniDump" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

enum class Crash
{
    Fault, // a write to an unmapped address
    Abort,
    Bus,
    FloatingPoint,
    IllegalInstruction,
    StackOverflow,
    WorkerStackOverflow,     // on a thread that prepared its own crash stack
    GameThreadStackOverflow, // on a thread of the game's own kind, which prepares nothing itself
};

// Deep enough to overflow any stack; the array keeps the frames large and
// the call after it keeps the compiler from turning this into a loop.
volatile int gRecursionLimit = 1 << 30;

int Recurse(int depth)
{
    volatile char frame[1024];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    if (depth >= gRecursionLimit)
        return 0;
    return Recurse(depth + 1) + frame[(depth * 7) % sizeof(frame)];
}

// Runs in the death-test child: installs the dump in the folder, starts a
// second thread, and crashes.
[[noreturn]] void CrashIn(const fs::path& folder, const char* command, Crash crash)
{
    fs::current_path(folder);
    new MiniDump("Mirelune", command);
    std::atomic<bool> started{false};
    std::thread(
        [&started]
        {
            started = true;
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        })
        .detach();
    while (!started)
        std::this_thread::yield();
    switch (crash)
    {
    case Crash::Fault:
    {
        // Through a pointer the compiler cannot follow, so that it neither
        // drops the write nor warns about the address.
        volatile int* volatile fault = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x10));
        *fault = 1;
        break;
    }
    case Crash::Abort:
        break;
    case Crash::Bus:
        raise(SIGBUS);
        break;
    case Crash::FloatingPoint:
        raise(SIGFPE);
        break;
    case Crash::IllegalInstruction:
        raise(SIGILL);
        break;
    case Crash::StackOverflow:
        Recurse(0);
        break;
    case Crash::WorkerStackOverflow:
        std::thread(
            []
            {
                PrepareThreadForCrashes();
                Recurse(0);
            })
            .join();
        break;
    case Crash::GameThreadStackOverflow:
    {
        Thread thread;
        thread.Start([](ThreadControl*) { return unsigned(Recurse(0)); });
        thread.Stop();
        break;
    }
    }
    abort();
}

TEST(MiniDump, CrashLeavesTheDumpAndStartsTheCommandWithoutSecrets)
{
    fs::path folder = ScratchFolder("crash");
    fs::path marker = folder / "command.txt";
    std::string command = fs::read_symlink("/proc/self/exe").string() + " --crash-command-probe " + marker.string() +
                          " -username bob -password hunter2 local -sessionKey 5fd02b61 edit";
    EXPECT_EXIT(CrashIn(folder, command.c_str(), Crash::Fault), testing::KilledBySignal(SIGSEGV), "");

    std::string dump = ReadText(folder / "Mirelune.dmp");
    EXPECT_EQ(dump.rfind("Mirelune crash dump\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("signal: 11 (SIGSEGV)"), std::string::npos);
    EXPECT_NE(dump.find("faulting address: 0x0000000000000010"), std::string::npos);
    EXPECT_NE(dump.find("registers:\n  rip=0x"), std::string::npos);
    EXPECT_NE(dump.find("backtrace of the crashing thread:\n  #0 0x"), std::string::npos);
    // The waiting thread answered with its own backtrace.
    EXPECT_NE(dump.find("other threads: 1\nthread "), std::string::npos);
    EXPECT_EQ(dump.find("no answer"), std::string::npos);
    EXPECT_NE(dump.find("\":\n  #0 0x"), std::string::npos);
    EXPECT_NE(dump.find("memory map:\n"), std::string::npos);
    EXPECT_NE(dump.find("test_app"), std::string::npos); // frames placed in the program's file

    ASSERT_TRUE(WaitFor(marker, 10000));
    std::vector<std::string> received;
    std::istringstream lines(ReadText(marker));
    for (std::string line; std::getline(lines, line);)
        received.push_back(line);
    EXPECT_EQ(received, (std::vector<std::string>{"--crash-command-probe", marker.string(), "-username", "bob", "local",
                                                  "edit"}));
}

TEST(MiniDump, EveryFatalSignalLeavesADumpWithoutCommand)
{
    struct Case
    {
        Crash crash;
        int signal;
        const char* line;
    } cases[] = {
        {Crash::Abort, SIGABRT, "signal: 6 (SIGABRT)"},
        {Crash::Bus, SIGBUS, "signal: 7 (SIGBUS)"},
        {Crash::FloatingPoint, SIGFPE, "signal: 8 (SIGFPE)"},
        {Crash::IllegalInstruction, SIGILL, "signal: 4 (SIGILL)"},
        {Crash::StackOverflow, SIGSEGV, "signal: 11 (SIGSEGV)"},
        {Crash::WorkerStackOverflow, SIGSEGV, "signal: 11 (SIGSEGV)"},
        {Crash::GameThreadStackOverflow, SIGSEGV, "signal: 11 (SIGSEGV)"},
    };
    // The address sanitizer gives every thread a signal stack of its own,
    // which would hide a thread that lacks one; the children run without.
    const char* inherited = getenv("ASAN_OPTIONS");
    const std::string saved = inherited != nullptr ? inherited : "";
    setenv("ASAN_OPTIONS", (saved.empty() ? std::string() : saved + ":").append("use_sigaltstack=0").c_str(), 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        fs::path folder = ScratchFolder("signals");
        EXPECT_EXIT(CrashIn(folder, nullptr, c.crash), testing::KilledBySignal(c.signal), "");
        std::string dump = ReadText(folder / "Mirelune.dmp");
        EXPECT_NE(dump.find(c.line), std::string::npos) << dump.substr(0, 300);
        EXPECT_NE(dump.find("memory map:\n"), std::string::npos); // written to the end
    }
    if (inherited != nullptr)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

TEST(MiniDump, AFailedDumpIsReportedAndStartsNothing)
{
    fs::path folder = ScratchFolder("failed");
    fs::create_directory(folder / "Mirelune.dmp"); // a folder where the file should go
    fs::path marker = folder / "command.txt";
    std::string command = fs::read_symlink("/proc/self/exe").string() + " --crash-command-probe " + marker.string();
    EXPECT_EXIT(CrashIn(folder, command.c_str(), Crash::Fault), testing::KilledBySignal(SIGSEGV),
                "Mirelune : Failed to create dump file 'Mirelune.dmp' \\(error 21\\)");
    EXPECT_FALSE(WaitFor(marker, 500));
}

TEST(MiniDump, SecondInstanceAsserts)
{
    SKIP_WITHOUT_ASSERTIONS();
    fs::path folder = ScratchFolder("second");
    EXPECT_DEATH(
        {
            fs::current_path(folder);
            MiniDump first("Mirelune");
            MiniDump second("Mirelune");
        },
        "m_szAppName==NULL");
}

TEST(MiniDump, SecretsNeverReachTheCommand)
{
    struct Case
    {
        const char* registered;
        const char* kept;
    } cases[] = {
        {"./Launcher -username bob -password hunter2 local", "./Launcher -username bob local"},
        {"./Launcher -PASSWORD hunter2 edit", "./Launcher edit"},
        {"./Launcher local -password", "./Launcher local"},
        {"./Launcher -password=hunter2 ide", "./Launcher ide"},
        {"./Launcher -sessionKey 5fd02b -playerSessionKey=77 -connectToServer 3", "./Launcher -connectToServer 3"},
        {"./Launcher", "./Launcher"},
        {"  ./Launcher   noDevice  ", "./Launcher noDevice"},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        MiniDump::SetPostCrashCommand(c.registered);
        if (c.kept == nullptr)
            EXPECT_EQ(MiniDump::GetPostCrashCommand(), nullptr) << c.registered;
        else
            EXPECT_STREQ(MiniDump::GetPostCrashCommand(), c.kept);
    }
}
} // namespace
