/*
 * Runs one child at a time with posix_spawn and tracks it through mId, mEnded and mExitCode. Start
 * sets all three, and from then on the child counts as running until WaitFor or Kill collects it
 * with waitpid, so an exit goes unnoticed until one of them is called. The working folder and the
 * variables are read only in Start; changing them later does not touch a running child.
 */
#include "platform/system/childProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

ChildProcess::~ChildProcess()
{
    Kill();
}

void ChildProcess::SetEnvironment(const std::string& name, const std::string& value)
{
    const std::string prefix = name + "=";
    for (std::string& entry : mEnvironment)
    {
        // The prefix ends in '=', so setting A replaces "A=1" but leaves "AB=1" alone.
        if (entry.compare(0, prefix.size(), prefix) == 0)
        {
            entry = prefix + value;
            return;
        }
    }
    mEnvironment.push_back(prefix + value);
}

bool ChildProcess::Start(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& outputFile)
{
    if (IsRunning() || path.empty())
        return false;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty())
    {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Descriptor 2 becomes a copy of 1, so this has to come after the file is opened on 1.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The output file is opened before the change of folder, so that a
    // relative name means the same as for this program.
    if (!mWorkingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, mWorkingFolder.c_str());

    // This program's environment without the names set here, then those.
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        bool replaced = false;
        for (const std::string& own : mEnvironment)
        {
            // The length takes in the '=': for "LANG=C" it is 5, which drops an inherited
            // "LANG=de" but keeps "LANGUAGE=de".
            const size_t nameLength = own.find('=') + 1;
            replaced = replaced || std::strncmp(*entry, own.c_str(), nameLength) == 0;
        }
        if (!replaced)
            environment.push_back(*entry);
    }
    for (std::string& own : mEnvironment)
        environment.push_back(own.data());
    environment.push_back(nullptr);

    pid_t id = 0;
    const int result = posix_spawn(&id, path.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return false;
    mId = id;
    mEnded = false;
    mExitCode = -1;
    return true;
}

void ChildProcess::Collect(int status)
{
    mEnded = true;
    // An exit status is taken as it is; a child ended by SIGKILL, signal 9, gives 137.
    if (WIFEXITED(status))
        mExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        mExitCode = 128 + WTERMSIG(status);
}

bool ChildProcess::WaitFor(int milliseconds)
{
    if (mId <= 0)
        return false;
    if (mEnded)
        return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        int status = 0;
        const pid_t got = waitpid(mId, &status, WNOHANG);
        if (got == mId)
        {
            Collect(status);
            return true;
        }
        if (got < 0 && errno != EINTR)
        {
            // Collected elsewhere: nothing more can be learnt of it.
            mEnded = true;
            return true;
        }
        // The time is checked after waitpid, so a wait of 0 still looks once. With the pause
        // below, a wait may overrun its limit by about 20 milliseconds.
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildProcess::RequestEnd()
{
    // The id of an uncollected child cannot be given to another process; after collection it can,
    // so no signal is sent then.
    if (IsRunning())
        kill(mId, SIGTERM);
}

void ChildProcess::Kill()
{
    if (!IsRunning())
        return;
    kill(mId, SIGKILL);
    int status = 0;
    while (waitpid(mId, &status, 0) < 0 && errno == EINTR)
    {
    }
    Collect(status);
}
