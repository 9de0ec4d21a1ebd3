/*
 * Updates the installed game files from a patch server and starts the game. Run takes the steps in
 * a fixed order: clear leftovers, offer to send a crash dump, fetch the signed update list, renew
 * the launcher, patch in passes, launch. Steps answer with Next: Continue goes on, StartInstalled
 * skips to the launch, and Stop ends the run with the mExitCode set on the way. Downloads land
 * under a .part name and get their real name only after their check, and mHaveManifest tells later
 * steps whether there is a list to act on.
 */
#include "launcher/launcher.h"

#include <cstdio>
#include <filesystem>

#include "launcher/fileHash.h"
#include "launcher/patchApply.h"
#include "launcher/patchArchive.h"
#include "launcher/stdioFile.h"
#include "launcher/updatePublisher.h"
#include "platform/system/debug.h"
#include "platform/system/durableFile.h"
#include "platform/system/process.h"
#include "platform/system/time.h"
#include "util/log.h"

namespace
{
// RemoveLeftovers deletes regular files in the working folder with this ending, so nothing meant
// to last may carry it.
constexpr const char* kPartSuffix = ".part";
// Patches and packed patches are at most this large; a manifest names the
// exact sizes below that.
constexpr uint64_t kMaxPatchSize = 1ull << 30;

// Tested by opening: a file that exists but may not be read counts as absent.
bool Readable(const std::string& path)
{
    StdioFile file(path.c_str(), "rb");
    return file.IsOpen();
}

uint64_t FileSize(const std::string& path)
{
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : uint64_t(size);
}

// The new file may run and be read as the old one could.
bool CopyPermissions(const std::string& from, const std::string& to)
{
    std::error_code error;
    auto permissions = std::filesystem::status(from, error).permissions();
    if (!error)
        std::filesystem::permissions(to, permissions, error);
    return !error;
}
// The picture behind the progress display; black should it not load.
LauncherFrame LauncherBackground()
{
    std::vector<unsigned char> bitmap = MakeBackgroundBitmap();
    LauncherFrame background;
    if (!LoadBackground(bitmap.data(), bitmap.size(), background))
        LogError("The launcher's background picture does not load");
    return background;
}
} // namespace

std::vector<std::string> GameArguments(const char* commandLine)
{
    // A password given to the launcher goes no further: on the game's
    // command line every user of the machine could read it, and the game
    // takes its password from the login or the environment only.
    std::vector<std::string> arguments = SplitCommandLineWithoutPassword(commandLine);
    bool marked = false;
    // A match anywhere in an argument counts as the mark, so it is not added twice.
    for (const std::string& argument : arguments)
        marked = marked || argument.find("-launcher") != std::string::npos;
    if (!marked)
        arguments.push_back("-launcher");
    return arguments;
}

Launcher::Launcher(const LauncherSettings& settings, LauncherDisplay& display, ProcessStarter starter)
    : mSettings(settings), mView(display, LauncherBackground()), mStarter(std::move(starter))
{
}

Launcher::~Launcher()
{
    RemoveTemporaries();
}

// Called before the file is written, so that a break at any point is covered. Names stay listed
// after a rename or removal; removing them again merely fails.
void Launcher::AddTemporary(const std::string& path)
{
    mTemporaries.push_back(path);
}

void Launcher::RemoveTemporaries()
{
    for (const std::string& path : mTemporaries)
        std::remove(path.c_str());
    mTemporaries.clear();
}

void Launcher::DrawProgress()
{
    // Without files there is nothing to wait for, so the bar is full instead of dividing by zero.
    double fraction = mProgressTotal == 0 ? 1.0 : double(mProgressStep) / double(mProgressTotal);
    mView.ShowProgress(fraction);
}

void Launcher::Step()
{
    ++mProgressStep;
    DrawProgress();
}

Launcher::Next Launcher::Refuse(const std::string& text)
{
    LogError("%s", text.c_str());
    mView.GetDisplay().ShowError(text.c_str());
    mExitCode = 1;
    return Next::Stop;
}

// Closing the window is no failure, hence exit code 0.
Launcher::Next Launcher::Quit()
{
    LogInfo("Closed by the user");
    mExitCode = 0;
    return Next::Stop;
}

// Turns the outcome of a download into the next step. FetchManifest deals with Missing itself
// beforehand, so here it concerns a file that an accepted list names, and the run stops. Cancelled
// ends with code 1 but without an error box.
Launcher::Next Launcher::Downloaded(DownloadResult result, const std::string& url, const std::string& reason)
{
    switch (result)
    {
    case DownloadResult::Saved:
        return Next::Continue;
    case DownloadResult::Quit:
        return Quit();
    case DownloadResult::Missing:
        return Refuse("The patch server does not hold a file its update list names:\n" + url);
    case DownloadResult::Failed:
        // Nobody could be asked to retry or cancel.
        LogWarning("The patch server cannot be reached (%s: %s); the installed game is started without updates",
                   url.c_str(), reason.c_str());
        return Next::StartInstalled;
    case DownloadResult::Cancelled:
        break;
    }
    LogError("Download of %s given up: %s", url.c_str(), reason.c_str());
    mExitCode = 1;
    return Next::Stop;
}

// Lowers the general reply limit to the expected size and never raises it: 5000 bytes expected
// under a limit of 512 MiB gives 5000, so a reply whose head names more is refused.
HttpLimits Launcher::LimitsFor(uint64_t size) const
{
    HttpLimits limits = mSettings.mLimits;
    if (int64_t(size) < limits.mMaxReplyBody)
        limits.mMaxReplyBody = int64_t(size);
    return limits;
}

int Launcher::Run(const char* commandLine)
{
    mCommandLine = commandLine != nullptr ? commandLine : "";
    mExitCode = 0;
    // A server machine restarted after a crash has nobody to ask.
    mView.SetUnattended(mCommandLine.find("startServers") != std::string::npos);
    mView.SetTitle("Launcher");
    // Must come before the first download, whose own .part file it would delete.
    RemoveLeftovers();
    if (!InitialiseSignatures())
    {
        Refuse("The launcher cannot check update signatures on this system.");
        return mExitCode;
    }
    if (UploadCrashDump() == Next::Stop)
        return mExitCode;
    // Seven steps a file: one for its hash and six in ApplyArchive, so three files make 21.
    mProgressTotal = 7 * unsigned(mSettings.mFiles.size());

    // UpdateLauncher answers Continue both when there is nothing to do and when it has started the
    // game; this flag tells the two apart.
    bool handedOver = false;
    Next next = FetchManifest();
    if (next == Next::Continue)
        next = UpdateLauncher(handedOver);
    if (next == Next::Stop || handedOver)
    {
        RemoveTemporaries();
        return mExitCode;
    }
    if (next == Next::Continue)
        next = RunPasses();
    RemoveTemporaries();
    if (next == Next::Stop)
        return mExitCode;

    mView.SetTitle("Launcher - Starting game...");
    mProgressStep = mProgressTotal;
    DrawProgress();
    return LaunchGame() ? 0 : 1;
}

// Clears what an interrupted run left behind. Errors are ignored: a folder that cannot be listed
// gives an empty loop, and a file that cannot be removed stays.
void Launcher::RemoveLeftovers()
{
    for (const std::string& file : mSettings.mFiles)
        std::remove((file + ".new").c_str());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error))
    {
        const std::string name = entry.path().filename().string();
        // Longer than five characters, so a file named just .part is left alone.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, kPartSuffix) == 0)
        {
            std::error_code fileError;
            if (entry.is_regular_file(fileError))
                std::filesystem::remove(entry.path(), fileError);
        }
    }
}

// Stops the run only when the window is closed during the upload. A declined or failed upload
// leaves the dump in place, so the question returns at the next start, and the update goes on
// regardless.
Launcher::Next Launcher::UploadCrashDump()
{
    if (!Readable(kDumpName))
        return Next::Continue;
    mView.ShowBackground();
    // A server machine restarted after a crash has nobody to ask.
    if (!mView.MayAsk())
        return Next::Continue;

    // The logs are added only where readable, because HttpClient refuses the whole request for one
    // file it cannot open.
    std::vector<HttpField> files = {{"file", kDumpName}};
    if (Readable("application.log"))
        files.push_back({"applicationLog", "application.log"});
    if (Readable("graphics.log"))
        files.push_back({"graphicsLog", "graphics.log"});
    // The user decides knowing what leaves the machine: the dump holds the
    // crashing thread's registers and call stack, no memory contents.
    std::string text = "Mirelune terminated unexpectedly!\n\nWould you like to upload the crash dump to\nthe "
                       "developer to help improve the game?\n\nThese files would be sent:";
    for (const HttpField& field : files)
        text += "\n  " + field.mValue + " (" + std::to_string(FileSize(field.mValue)) + " bytes)";
    text += "\n\nThe dump holds the call stack and the registers of the crash;\nthe logs hold what the game wrote "
            "while it ran.";
    if (mView.GetDisplay().Ask("Upload Crash Dump?", text.c_str(), "Yes", "No", false) != QuestionAnswer::First)
        return Next::Continue;

    mView.SetTitle("Launcher - Uploading dump file...");
    HttpClient client(mSettings.mDumpUploadUrl.c_str(), nullptr, &files, mSettings.mLimits);
    while (!client.IsDone())
    {
        client.Update();
        mView.ShowProgress(client.GetUploadProgress());
        // Nothing is written while sending, so the window may close here.
        if (mView.QuitRequested())
            return Quit();
        if (!client.IsDone())
            SleepMs(1);
    }
    if (client.Succeeded())
    {
        std::remove(kDumpName);
        LogInfo("Crash dump sent");
    }
    else
    {
        std::string line = "REQUEST ERROR : " + client.GetErrorText() + "\n";
        OutputDebugText(line.c_str());
        LogWarning("The crash dump could not be sent: %s", client.GetErrorText().c_str());
    }
    return Next::Continue;
}

// Fetches, checks and stores the update list. On Missing the run goes on without one:
// mHaveManifest is not set, so RunPasses only makes hashes. An unreachable server can lead to
// StartInstalled, while a list that fails its check stops the run.
Launcher::Next Launcher::FetchManifest()
{
    mView.SetTitle("Launcher - Checking for updates...");
    const std::string part = std::string(kManifestName) + kPartSuffix;
    AddTemporary(part);
    const std::string url = mSettings.mPatchBaseUrl + kManifestName;
    std::string reason;
    DownloadResult result =
        DownloadFile(mView, url.c_str(), part.c_str(), LimitsFor(kMaxManifestSize), mSettings.mPumpSleepMs, &reason);
    if (result == DownloadResult::Missing)
    {
        // Without a list nothing can be verified, so nothing is updated.
        LogWarning("The patch server offers no update list; nothing is updated");
        return Next::Continue;
    }
    if (Next next = Downloaded(result, url, reason); next != Next::Continue)
        return next;
    std::string error;
    if (!mManifest.ParseFile(part.c_str(), mSettings.mPublicKey, error))
        return Refuse("The update list from the patch server was refused:\n" + error);
    // The list kept from the last run is the highest this installation has
    // seen: an older genuine list sent again would hold updates back or bring
    // a replaced launcher back.
    UpdateManifest kept;
    std::string keptError;
    // A kept list that is absent or fails its check counts as version 0. With 7 kept, an offered 7
    // passes and a 6 is refused.
    const uint64_t highest = kept.ParseFile(kManifestName, mSettings.mPublicKey, keptError) ? kept.GetVersion() : 0;
    if (mManifest.GetVersion() < highest)
        return Refuse("The update list from the patch server was refused:\nIts version " +
                      std::to_string(mManifest.GetVersion()) + " is older than version " + std::to_string(highest) +
                      ", which this installation already has.");
    // Kept for the game, which checks a new launcher against it once more
    // before it puts it in place.
    if (!ReplaceFileDurably(part.c_str(), kManifestName))
        return Refuse(std::string("Cannot write ") + kManifestName);
    // Set last, after the check and the rename, because UpdateLauncher and RunPasses act on the
    // list once this is true.
    mHaveManifest = true;
    return Next::Continue;
}

// Looks for an entry under the version now running; none means this launcher stays. handedOver
// becomes true even if the game then fails to start, and Run returns mExitCode instead of
// patching.
Launcher::Next Launcher::UpdateLauncher(bool& handedOver)
{
    const std::string newName = ExecutableName(ProgramKind::LauncherNew);
    const ManifestLauncher* entry = mHaveManifest ? mManifest.FindLauncher(mSettings.mVersion) : nullptr;
    if (entry == nullptr)
    {
        // Left from before and named by no list: nobody vouches for it.
        if (Readable(newName))
        {
            LogWarning("Removing %s, which the update list does not name", newName.c_str());
            std::remove(newName.c_str());
        }
        return Next::Continue;
    }
    mView.SetTitle("Launcher - Checking for new launcher version...");
    if (!FileMatchesDigest(newName.c_str(), entry->mDigest, entry->mSize))
    {
        // Removed first, so that a failed download leaves no mismatching launcher under this name.
        std::remove(newName.c_str());
        const std::string part = newName + kPartSuffix;
        AddTemporary(part);
        const std::string url = mSettings.mPatchBaseUrl + "Launcher_" + mSettings.mVersion;
        std::string reason;
        DownloadResult result =
            DownloadFile(mView, url.c_str(), part.c_str(), LimitsFor(entry->mSize), mSettings.mPumpSleepMs, &reason);
        if (Next next = Downloaded(result, url, reason); next != Next::Continue)
            return next;
        if (!FileMatchesDigest(part.c_str(), entry->mDigest, entry->mSize))
            return Refuse("The new launcher does not match the update list and was refused:\n" + url);
        std::error_code error;
        // Mode 0755, readable and runnable by all, is set before the rename, so the file is
        // executable as soon as it has its final name.
        std::filesystem::permissions(part, std::filesystem::perms(0755), error);
        if (error || !ReplaceFileDurably(part.c_str(), newName.c_str()))
            return Refuse("Cannot write " + newName);
    }
    // Checked again right before it is handed over: the file is the one the
    // game will run.
    if (!FileMatchesDigest(newName.c_str(), entry->mDigest, entry->mSize))
    {
        std::remove(newName.c_str());
        return Refuse("The new launcher changed after it was checked and was refused.");
    }
    handedOver = true;
    mExitCode = LaunchGame() ? 0 : 1;
    return Next::Continue;
}

// Hashes the files, fetches the archives and applies them, over and over until a pass applies
// nothing, because a patched file may have a further patch under its new hash. For a chain from A
// over B to C, pass 0 makes B, pass 1 makes C and pass 2 finds nothing, so mMaxPasses must be at
// least 3.
Launcher::Next Launcher::RunPasses()
{
    const size_t fileCount = mSettings.mFiles.size();
    for (unsigned pass = 0;; ++pass)
    {
        // Patches that lead back to an earlier state would otherwise loop forever.
        if (pass >= mSettings.mMaxPasses)
            return Refuse("The update list's patches never come to an end.");
        mHashes.clear();
        mView.SetTitle("Launcher - Creating hashes...");
        for (const std::string& file : mSettings.mFiles)
        {
            if (mView.QuitRequested())
                return Quit();
            mView.SetTitle(("Launcher - Creating hashes... (" + file + ")").c_str());
            String hash;
            // A file that cannot be opened gets the failure hash, which is looked up below like
            // any other.
            GetHash(file.c_str(), hash);
            mHashes.push_back(hash);
            Step();
        }
        if (!mHaveManifest)
            return Next::Continue;

        // Parallel to mFiles and mHashes; null means nothing to do for that file.
        std::vector<const ManifestPatch*> patches(fileCount, nullptr);
        for (size_t i = 0; i < fileCount; ++i)
        {
            const std::string hash = mHashes[i].GetText();
            const std::string archive = hash + ".7z";
            patches[i] = mManifest.FindPatch(mSettings.mFiles[i], hash);
            // A file already at the patch's result (a package whose entries
            // kept their checksums names the same state again) needs none.
            if (patches[i] != nullptr &&
                FileMatchesDigest(mSettings.mFiles[i].c_str(), patches[i]->mResultDigest, patches[i]->mResultSize))
                patches[i] = nullptr;
            if (patches[i] == nullptr)
            {
                // An archive left in the folder that no list names is not used.
                if (Readable(archive))
                {
                    LogWarning("Removing %s, which the update list does not name", archive.c_str());
                    std::remove(archive.c_str());
                }
                continue;
            }
            // Nothing of this pass is applied unless every archive came.
            if (Next next = FetchArchive(*patches[i], archive); next != Next::Continue)
                return next;
        }

        mView.SetTitle("Launcher - Applying patches...");
        bool applied = false;
        for (size_t i = 0; i < fileCount; ++i)
        {
            if (patches[i] == nullptr)
                continue;
            // Between two files nothing is half done.
            if (mView.QuitRequested())
                return Quit();
            // Files replaced earlier in the pass stay patched after a stop; the next run finds
            // them by their new hashes.
            if (ApplyArchive(mSettings.mFiles[i], *patches[i]) == Next::Stop)
                return Next::Stop;
            applied = true;
        }
        if (!applied)
            return Next::Continue;
        EmptyTemporaryFolder();
    }
}

// Makes sure the archive lies in the folder under its hash name and matches the list. One kept
// from an interrupted run is used again; any other is removed and fetched.
Launcher::Next Launcher::FetchArchive(const ManifestPatch& entry, const std::string& archive)
{
    if (FileMatchesDigest(archive.c_str(), entry.mArchiveDigest, entry.mArchiveSize))
        return Next::Continue;
    std::remove(archive.c_str());
    // Checked before the request, as the size also becomes the reply limit; the bound is
    // 1073741824 bytes.
    if (entry.mArchiveSize > kMaxPatchSize)
        return Refuse("The update list names a patch larger than allowed:\n" + archive);
    const std::string part = archive + kPartSuffix;
    AddTemporary(part);
    const std::string url = mSettings.mPatchBaseUrl + archive;
    std::string reason;
    DownloadResult result =
        DownloadFile(mView, url.c_str(), part.c_str(), LimitsFor(entry.mArchiveSize), mSettings.mPumpSleepMs, &reason);
    if (Next next = Downloaded(result, url, reason); next != Next::Continue)
        return next;
    if (!FileMatchesDigest(part.c_str(), entry.mArchiveDigest, entry.mArchiveSize))
    {
        std::remove(part.c_str());
        return Refuse("A patch does not match the update list and was refused:\n" + url);
    }
    if (!ReplaceFileDurably(part.c_str(), archive.c_str()))
        return Refuse("Cannot write " + archive);
    return Next::Continue;
}

// Turns one archive into the new game file: check the archive, unpack the patch, write the patched
// content to a .new file beside the old one, check the result, rename. The old file is only read
// until the rename, so a failure before it leaves the old content in place.
Launcher::Next Launcher::ApplyArchive(const std::string& file, const ManifestPatch& entry)
{
    // One unit from here to the rename: the window's events are handled, but
    // closing it waits until the file is in place or the old one is kept.
    const std::string archive = entry.mFromHash + ".7z";
    const std::string patch = entry.mFromHash + ".pat";
    const std::string patchPart = patch + kPartSuffix;
    const std::string newFile = file + ".new";
    AddTemporary(patchPart);
    AddTemporary(newFile);
    // With the archive gone too, the next run downloads it afresh instead of failing on the same
    // one.
    auto refuse = [&](const std::string& text)
    {
        std::remove(archive.c_str());
        std::remove(patchPart.c_str());
        std::remove(newFile.c_str());
        return Refuse(text);
    };

    if (!FileMatchesDigest(archive.c_str(), entry.mArchiveDigest, entry.mArchiveSize))
        return refuse("A patch changed after it was checked and was refused:\n" + archive);
    std::string error;
    if (!ExtractPatchEntry(archive.c_str(), patch.c_str(), patchPart.c_str(), kMaxPatchSize, error))
        return refuse("Failed to extract:\n" + archive + "\n\n" + error);
    Step();
    std::remove(archive.c_str());
    Step();
    // A file the installation lacks has the failure hash; a patch filed under
    // it builds the file from nothing.
    const bool created = !Readable(file) && entry.mFromHash == kFailureHash;
    // For a missing data.pkg the source is data.pkg.empty.part, a file of zero bytes.
    const std::string source = created ? file + ".empty" + kPartSuffix : file;
    if (created)
    {
        AddTemporary(source);
        if (!WriteWholeFile(source.c_str(), "", 0))
            return refuse("Cannot write " + source);
    }
    String applyError;
    if (!ApplyPatch(patchPart.c_str(), source.c_str(), newFile.c_str(), applyError))
        return refuse("Failed to apply the patch to " + file + ":\n" + applyError.GetText());
    Step();
    // The last point at which a wrong result can be dropped while the old file still stands.
    if (!FileMatchesDigest(newFile.c_str(), entry.mResultDigest, entry.mResultSize))
        return refuse("The patched " + file + " does not match the update list; the old file is kept.");
    Step();
    std::remove(patchPart.c_str());
    if (created)
        std::remove(source.c_str());
    Step();
    // Permissions are copied before the rename so that the file has them from the moment it takes
    // the old name; a created file has no predecessor to copy from.
    if ((!created && !CopyPermissions(file, newFile)) || !ReplaceFileDurably(newFile.c_str(), file.c_str()))
        return refuse("Cannot replace " + file + "; the old file is kept.");
    Step();
    LogInfo("Patched %s", file.c_str());
    return Next::Continue;
}

// Runs after each pass that applied something. Subfolders are left alone, and a symbolic link is
// removed itself, not its target.
void Launcher::EmptyTemporaryFolder()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kTemporaryFolder, error))
    {
        std::error_code fileError;
        if (entry.is_regular_file(fileError) || entry.is_symlink(fileError))
            std::filesystem::remove(entry.path(), fileError);
    }
}

// Callers turn the result into the exit code; a failed start is only reported here.
bool Launcher::LaunchGame()
{
    const char* name = ExecutableName(ProgramKind::Game);
    if (mStarter(InstalledProgramPath(ProgramKind::Game), GameArguments(mCommandLine.c_str())))
        return true;
    std::string text = std::string("Failed to launch:\n") + name;
    LogError("Failed to launch %s", name);
    mView.GetDisplay().ShowError(text.c_str());
    return false;
}
