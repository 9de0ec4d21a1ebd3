#include "client/launcherStart.h"

#include "platform/system/process.h"
#include "util/log.h"

std::vector<std::string> LauncherArguments(const char* commandLine)
{
    return SplitCommandLineWithoutPassword(commandLine);
}

bool StartLauncher(const char* commandLine)
{
    // An installation keeps the launcher in the game folder; a build keeps it
    // beside this program.
    const std::string path = InstalledProgramPath(ProgramKind::Launcher);
    if (!StartProcess(path.c_str(), LauncherArguments(commandLine)))
    {
        LogError("Failed to start the launcher \"%s\"", path.c_str());
        return false;
    }
    LogInfo("Started the launcher \"%s\"", path.c_str());
    return true;
}
