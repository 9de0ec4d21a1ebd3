#include "client/clientMain.h"

#include "app/application.h"
#include "app/language.h"
#include "app/miniDump.h"
#include "app/settings.h"
#include "client/clientInit.h"
#include "client/launcherStart.h"
#include "client/screen.h"
#include "platform/graphics/messageBox.h"
#include "platform/storage/storage.h"
#include "platform/system/durableFile.h"
#include "platform/system/process.h"
#include "util/debugLog.h"
#include "util/log.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

ClientRunModes gClientRunModes;

namespace
{
bool Contains(const char* text, const char* part)
{
    return text != nullptr && strstr(text, part) != nullptr;
}

// The launcher downloads its successor beside itself; the game puts it in
// place because a running program cannot replace its own file.
bool SwapInNewLauncher()
{
    const char* newName = ExecutableName(ProgramKind::LauncherNew);
    const char* name = ExecutableName(ProgramKind::Launcher);
    File* pending = GetStorage()->OpenFile(newName, "rb");
    if (pending == nullptr)
        return false;
    delete pending;

    // One rename over the old file: a crash in the middle leaves either
    // launcher whole, never none.
    std::error_code error;
    std::filesystem::permissions(newName,
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, error);
    if (!ReplaceFileDurably(newName, name))
    {
        LogError("Failed to move \"%s\" over \"%s\"", newName, name);
        return false;
    }
    return true;
}

// The settings are the first thing the client needs: they give the window
// size, the full-screen flag and the key map. system/settings.xml, then the
// user's settings.xml; a broken installation ends the program here.
void LoadClientSettings()
{
    gSettings.Load();
}

} // namespace

ClientStartPlan PrepareClientStart(const char* commandLine)
{
    ClientStartPlan plan;
    plan.mLauncherSwitch = Contains(commandLine, "-launcher");
    plan.mSwappedLauncher = SwapInNewLauncher();
    bool launcherMustStart = plan.mSwappedLauncher || !plan.mLauncherSwitch;
    plan.mIde = Contains(commandLine, "ide");
    plan.mEdit = Contains(commandLine, "edit");
    plan.mLocal = Contains(commandLine, "local");
    plan.mNoDevice = Contains(commandLine, "noDevice");
    plan.mDebugLog = Contains(commandLine, "-debugLog");
    plan.mRunApplication = plan.mLocal || plan.mEdit || plan.mIde || !launcherMustStart;
    return plan;
}

int ClientMain(void (*onFrame)())
{
    LoadClientSettings();

    const char* commandLine = gApplication.mCommandLine;
    ClientStartPlan plan = PrepareClientStart(commandLine);
    gClientRunModes.mIde = plan.mIde;
    gClientRunModes.mEdit = plan.mEdit;
    gClientRunModes.mLocal = plan.mLocal;
    gClientRunModes.mNoDevice = plan.mNoDevice;
    gClientRunModes.mFullScreenAllowed = !plan.mIde;
    gSettings.mEditMode = plan.mEdit;
    gSettings.mLocalMode = plan.mLocal;
    gSettings.mNoDeviceMode = plan.mNoDevice;
    SetDebugLog(plan.mDebugLog);
    if (plan.mIde)
        gSettings.mFullScreen = false;

    if (!plan.mRunApplication)
        return StartLauncher(commandLine) ? 0 : 1;

    // After a crash the launcher starts with our command line and offers to
    // send the dump; the registration drops the password and session keys.
    MiniDump::SetPostCrashCommand(
        (InstalledProgramPath(ProgramKind::Launcher) + " " + (commandLine ? commandLine : "")).c_str());
    gApplication.mClientWidth = gSettings.mResolutionX ? gSettings.mResolutionX : kDefaultResolutionX;
    gApplication.mClientHeight = gSettings.mResolutionY ? gSettings.mResolutionY : kDefaultResolutionY;
    gApplication.mCreateMouse = true;
    gApplication.mCreateKeyboard = true;
    gApplication.mHideCursor = true;
    gApplication.mHeadless = plan.mNoDevice;
    gApplication.mOnInit = ClientInit;
    gApplication.mOnFrame = onFrame != nullptr ? onFrame : TickScreens;
    gApplication.mOnQuit = ClientShutdown;
    gApplication.mOnActivate = OnAppActivate;
    gApplication.mOnDeactivate = OnAppDeactivate;
    gApplication.mOnChar = OnAppChar;
    // The translation table is read once, here, before any game server thread
    // can start and translate at the same time.
    Language::Load();
    gApplication.Run();
    return 0;
}
