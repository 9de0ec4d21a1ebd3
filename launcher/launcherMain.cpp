// The launcher program: keeps the installation in its folder current and
// starts the game. It runs in the game folder, beside the game program.

#include <cstring>
#include <string>

#include "app/miniDump.h"
#include "launcher/launcher.h"
#include "launcher/launcherDrawing.h"
#include "launcher/launcherSettings.h"
#include "platform/graphics/launcherWindow.h"
#include "platform/system/fileWrite.h"
#include "platform/system/process.h"
#include "util/log.h"

// A crash of the launcher itself leaves Launcher.dmp and starts nothing.
MiniDump gMiniDump("Launcher");

namespace
{
// The launcher keeps a log of its own: application.log belongs to the game
// (and is what a crash report sends).
constexpr const char* kLogName = "launcher.log";

void WriteLauncherLog(const char* line)
{
    AppendBytesToFile(kLogName, line, std::strlen(line));
}
} // namespace

int main(int argc, char** argv)
{
    EmptyFile(kLogName);
    SetLogSink(WriteLauncherLog);
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += " ";
        commandLine += argv[i];
    }
    LogInfo("Starting the launcher %s", kLauncherVersion);

    LauncherSettings settings = DefaultLauncherSettings();
    ReadLauncherConfig("launcher.cfg", settings);
    MiniDump::SetDumpWrittenText(LauncherCrashText(settings).c_str());
    if (!LauncherWindowOpen("Launcher", kLauncherFrameWidth, kLauncherFrameHeight))
    {
        LogError("The launcher's window cannot be opened");
        return 1;
    }
    const std::vector<uint32_t> icon = MakeLauncherIcon();
    LauncherWindowSetIcon(icon.data(), kLauncherIconSize);
    WindowLauncherDisplay display;
    int code = 0;
    {
        Launcher launcher(settings, display,
                          [](const std::string& program, const std::vector<std::string>& arguments)
                          { return StartProcess(program.c_str(), arguments); });
        code = launcher.Run(commandLine.c_str());
    }
    LauncherWindowClose();
    return code;
}
