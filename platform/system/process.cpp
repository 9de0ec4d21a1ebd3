/*
 * Starts other programs without waiting for them, and finds and prepares what they are started
 * with. StartProcess and StartSystemProcess both go through Spawn and differ in whether PATH is
 * searched; the child gets this process's environment, and a detached thread collects it.
 * InstalledProgramPath feeds the name from ExecutableName to the search in FindProgramBesideUs,
 * while SplitCommandLineWithoutPassword filters the words that SplitCommandLine yields.
 */
#include "platform/system/process.h"

#include <cerrno>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
bool Spawn(const char* path, const std::vector<std::string>& arguments, bool searchPath)
{
    if (path == nullptr || *path == 0)
        return false;
    std::vector<char*> argv;
    // Two more than the arguments: the program name in front and the null pointer that ends the
    // vector.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int result = searchPath ? posix_spawnp(&pid, path, nullptr, nullptr, argv.data(), environ)
                            : posix_spawn(&pid, path, nullptr, nullptr, argv.data(), environ);
    if (result != 0)
        return false;
    // Collect the child's exit status when it ends so that no zombie stays
    // behind while this process runs on.
    std::thread(
        [pid]
        {
            // pid was captured by value, because this thread goes on after Spawn has returned.
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return true;
}
} // namespace

const char* ExecutableName(ProgramKind kind)
{
    switch (kind)
    {
    case ProgramKind::Game:
        return "Mirelune";
    case ProgramKind::Launcher:
        return "Launcher";
    case ProgramKind::LauncherNew:
        return "Launcher_New";
    }
    // Reached only with a value outside the enumeration; InstalledProgramPath then gives "./".
    return "";
}

std::string InstalledProgramPath(ProgramKind kind)
{
    return FindProgramBesideUs(ExecutableName(kind));
}

std::string FindProgramBesideUs(const char* name)
{
    std::string here = std::string("./") + (name != nullptr ? name : "");
    if (name == nullptr || *name == 0 || access(here.c_str(), X_OK) == 0)
        return here;
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return here;
    // readlink adds no terminating null, so the string is built from the length it returned.
    std::string beside(self, size_t(length));
    const size_t slash = beside.rfind('/');
    if (slash == std::string::npos)
        return here;
    // The slash stays: "/opt/a/tool" becomes "/opt/a/", ready for the name.
    beside.erase(slash + 1);
    beside += name;
    return access(beside.c_str(), X_OK) == 0 ? beside : here;
}

bool StartProcess(const char* path, const std::vector<std::string>& arguments)
{
    if (path == nullptr || *path == 0)
        return false;
    // posix_spawn takes a name without '/' relative to the current directory,
    // which is what the game folder's programs are.
    return Spawn(path, arguments, false);
}

bool StartSystemProcess(const char* name, const std::vector<std::string>& arguments)
{
    return Spawn(name, arguments, true);
}

std::vector<std::string> SplitCommandLine(const char* commandLine)
{
    std::vector<std::string> parts;
    if (commandLine == nullptr)
        return parts;
    std::string current;
    for (const char* c = commandLine; *c; ++c)
    {
        if (*c == ' ' || *c == '\t')
        {
            if (!current.empty())
                parts.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is emptied before the next word.
            current.clear();
        }
        else
            current += *c;
    }
    // The last word has no blank after it that would have stored it.
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

std::vector<std::string> SplitCommandLineWithoutPassword(const char* commandLine)
{
    static constexpr char kSwitch[] = "-password";
    // sizeof counts the terminating null; without it the length is 9.
    constexpr size_t kLength = sizeof(kSwitch) - 1;
    const auto startsWithSwitch = [](const std::string& part)
    {
        if (part.size() < kLength)
            return false;
        for (size_t i = 0; i < kLength; ++i)
        {
            const char c = part[i] >= 'A' && part[i] <= 'Z' ? char(part[i] - 'A' + 'a') : part[i];
            if (c != kSwitch[i])
                return false;
        }
        return true;
    };
    std::vector<std::string> kept;
    const std::vector<std::string> parts = SplitCommandLine(commandLine);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (!startsWithSwitch(parts[i]))
        {
            kept.push_back(parts[i]);
        }
        else if (parts[i].size() == kLength)
        {
            // In "-a -password x -b" this skips x and keeps "-a" and "-b". When the switch is the
            // last word, the index passes the end and the loop stops.
            ++i; // and its value
        }
        else if (parts[i][kLength] != '=')
        {
            kept.push_back(parts[i]); // another switch that begins alike
        }
    }
    return kept;
}
