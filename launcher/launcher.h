#pragma once

#include <functional>
#include <string>
#include <vector>

#include "launcher/download.h"
#include "launcher/launcherDisplay.h"
#include "launcher/launcherSettings.h"
#include "launcher/updateManifest.h"
#include "util/string.h"

// Starts a program of the installation with its arguments; false when it
// could not be started.
using ProcessStarter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// The game's arguments for the launcher's command line: the line split at
// blanks, with "-launcher" added when no argument holds it already, so that
// the game knows it need not start the launcher again. A "-password" (with
// its value) or "-password=..." is left out.
std::vector<std::string> GameArguments(const char* commandLine);

// The launcher's whole run. In order: it offers to send the crash report the
// game left behind; it fetches the patch server's signed update list; it
// replaces itself when the list names a newer launcher (the game puts the new
// one in place and starts it); it brings every file of the installation
// forward, pass after pass, through the patches the list names for the file's
// current hash (a file it lacks has the failure hash, and a patch filed under
// that builds it from nothing); and it starts the game.
//
// Nothing downloaded is used before its digest matches the signed list: not
// under its final name, and not again when it is run or applied. A patched
// file replaces the old one, in one rename, only when its own digest matches.
// A refusal leaves the installation as it was and ends the run with code 1.
// A download that fails where nobody can answer the Retry/Cancel question (a
// command line with "startServers", or no box can be shown) ends the updating
// instead: the installed game starts as it is, so that a host restarted after
// a crash comes back while the patch server is down.
// Closing the window ends it with code 0, but only between steps: never while
// a file is being replaced. Temporary files are removed on every way out.
class Launcher
{
public:
    static constexpr const char* kManifestName = "update.manifest";
    static constexpr const char* kDumpName = "Mirelune.dmp";
    static constexpr const char* kTemporaryFolder = "temporary";

    Launcher(const LauncherSettings& settings, LauncherDisplay& display, ProcessStarter starter);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // The exit code: 0 when the game (or the new launcher's hand-over) was
    // started or the user closed the window, 1 otherwise.
    int Run(const char* commandLine);

    unsigned GetProgressStep() const { return mProgressStep; }
    unsigned GetProgressTotal() const { return mProgressTotal; }

private:
    enum class Next
    {
        Continue,
        Stop,
        // The patch server cannot be reached and nobody can be asked what to
        // do: nothing more is fetched, and the installation starts as it is.
        StartInstalled,
    };

    // Files a run that ended abruptly (a crash, a power cut) left half made.
    void RemoveLeftovers();
    Next UploadCrashDump();
    Next FetchManifest();
    Next UpdateLauncher(bool& handedOver);
    Next RunPasses();
    Next FetchArchive(const ManifestPatch& entry, const std::string& archive);
    Next ApplyArchive(const std::string& file, const ManifestPatch& entry);
    void EmptyTemporaryFolder();
    bool LaunchGame();

    void DrawProgress();
    void Step();
    // Shows and logs the reason, sets the exit code 1.
    Next Refuse(const std::string& text);
    Next Quit();
    Next Downloaded(DownloadResult result, const std::string& url, const std::string& reason);
    HttpLimits LimitsFor(uint64_t size) const;
    void AddTemporary(const std::string& path);
    void RemoveTemporaries();

    LauncherSettings mSettings;
    LauncherView mView;
    ProcessStarter mStarter;
    std::string mCommandLine;
    UpdateManifest mManifest;
    bool mHaveManifest = false;
    std::vector<String> mHashes;
    std::vector<std::string> mTemporaries;
    unsigned mProgressStep = 0;
    unsigned mProgressTotal = 0;
    int mExitCode = 0;
};
