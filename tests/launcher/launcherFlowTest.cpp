/*
 * Runs the whole launcher against a local HTTP patch server and a throwaway installation, then
 * judges it by what it leaves on disk, what it asked the server and the person, and whether it
 * started the game. A test publishes signed lists and archives into the server's folder, calls
 * Run, and reads the recordings. The fixture makes the installation the working folder, because
 * the launcher uses relative paths. Display, server and recordings outlive a single Run, so a test
 * that runs the launcher several times clears what it compares.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/fileHash.h"
#include "launcher/launcher.h"
#include "launcher/launcherHandOver.h"
#include "launcher/patchMaker.h"
#include "launcher/updatePublisher.h"
#include "launcherTestFiles.h"
#include "patchServer.h"
#include "support/loopbackListener.h"

namespace fs = std::filesystem;

namespace
{
// A display that only records, answers questions from a script and can
// report the window closed after a number of frames.
class RecordingDisplay : public LauncherDisplay
{
public:
    // A title set again without a change is kept once, so mTitles lists the changes in order, and
    // its last entry is the title the next frame appears under.
    void SetTitle(const char* title) override
    {
        if (mTitles.empty() || mTitles.back() != title)
            mTitles.push_back(title);
    }
    // The count goes up before the callback runs, so the first frame is number 1. The callback
    // runs inside the launcher's own loop, which lets a test set mQuit halfway through a run;
    // QuitRequested then reports it on the next call.
    void Present(const LauncherFrame&) override
    {
        ++mPresents;
        if (mOnPresent)
            mOnPresent(mPresents);
    }
    bool QuitRequested() override { return mQuit; }
    bool CanAsk() override { return mCanAsk; }
    // Stores caption and text joined by a bar, and hands out the scripted answers in order. Once
    // the script is empty the answer is None, so a question nobody planned still shows up in
    // mQuestions and the run does not wait for anyone.
    QuestionAnswer Ask(const char* caption, const char* text, const char*, const char*, bool) override
    {
        mQuestions.push_back(std::string(caption) + "|" + text);
        if (mAnswers.empty())
            return QuestionAnswer::None;
        QuestionAnswer answer = mAnswers.front();
        mAnswers.erase(mAnswers.begin());
        return answer;
    }
    void ShowError(const char* text) override { mErrors.push_back(text); }

    std::vector<std::string> mTitles;
    std::vector<std::string> mQuestions;
    std::vector<std::string> mErrors;
    std::vector<QuestionAnswer> mAnswers;
    std::function<void(int)> mOnPresent;
    int mPresents = 0;
    bool mQuit = false;
    bool mCanAsk = true;
};

// What the launcher asked to have started. No process is created: the callback in Run stores the
// request and reports success.
struct StartedProgram
{
    std::string mProgram;
    std::vector<std::string> mArguments;
};

bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

class LauncherFlow : public ::testing::Test
{
protected:
    // MakeTestFolder builds on the working folder, so it has to be called before the change to
    // mInstall. The old folder is remembered for TearDown; without the way back, the next test's
    // folder would be created inside this installation.
    void SetUp() override
    {
        mRoot = MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        mInstall = mRoot / "install";
        mServerFolder = mRoot / "server";
        mSource = mRoot / "source";
        fs::create_directories(mInstall);
        fs::create_directories(mServerFolder);
        fs::create_directories(mSource);
        mPreviousFolder = fs::current_path();
        fs::current_path(mInstall);

        MakeUpdateKeyPair(mPublicKey, mSecretKey);
        mGame1 = RandomBytes(30000, 1);
        // The new build differs in two ways a patch must handle: 600 bytes in the middle are
        // replaced, and 4000 bytes are appended, so it grows from 30000 to 34000 bytes.
        mGame2 = mGame1;
        for (size_t i = 5000; i < 5600; ++i)
            mGame2[i] = static_cast<unsigned char>(i * 7);
        mGame2.insert(mGame2.end(), 4000, 0x5A);
        mNotes = RandomBytes(900, 2);
        WriteBytes(mInstall / "Mirelune", mGame1);
        fs::permissions(mInstall / "Mirelune", fs::perms(0755));
        WriteBytes(mInstall / "notes.txt", mNotes);
        // Both builds are also kept outside the installation, so patches can still be made and
        // hashes taken after a run has replaced the installed file.
        WriteBytes(mSource / "Mirelune.1", mGame1);
        WriteBytes(mSource / "Mirelune.2", mGame2);
        mServer = std::make_unique<PatchServer>(mServerFolder);
    }

    void TearDown() override
    {
        mServer.reset();
        fs::current_path(mPreviousFolder);
    }

    // Called anew for each Run, so a change to mPatchBaseUrl or mIdleTimeout between two runs
    // takes effect in the second.
    LauncherSettings Settings()
    {
        LauncherSettings settings;
        settings.mVersion = "2007.06.05";
        settings.mPatchBaseUrl = mPatchBaseUrl.empty() ? mServer->BaseUrl() : mPatchBaseUrl;
        settings.mDumpUploadUrl = mServer->UploadUrl();
        settings.mFiles = {"Mirelune", "notes.txt"};
        std::memcpy(settings.mPublicKey, mPublicKey, sizeof(mPublicKey));
        settings.mLimits.mConnectTimeout = 120.0;
        settings.mLimits.mIdleTimeout = mIdleTimeout;
        settings.mPumpSleepMs = 0;
        return settings;
    }

    // A fresh Launcher per call stands for a fresh start of the program: what carries over between
    // two runs is on disk or in the fixture. The progress numbers are copied out because the
    // launcher is gone when this returns.
    int Run(const char* commandLine)
    {
        Launcher launcher(Settings(), mDisplay,
                          [this](const std::string& program, const std::vector<std::string>& arguments)
                          {
                              mStarted.push_back({program, arguments});
                              return true;
                          });
        int code = launcher.Run(commandLine);
        mStep = launcher.GetProgressStep();
        mTotal = launcher.GetProgressTotal();
        return code;
    }

    // Signs and writes the list the launcher will fetch. A null key means the one whose public
    // half Settings hands to the launcher; version 0 gives a list without a number. A failed
    // ASSERT here ends only this helper, not the test that called it.
    void Publish(const std::vector<ManifestLauncher>& launchers, const std::vector<ManifestPatch>& patches,
                 const unsigned char* secretKey = nullptr, uint64_t version = 0)
    {
        std::string error;
        ASSERT_TRUE(
            PublishManifest(mServerFolder, version, launchers, patches, secretKey ? secretKey : mSecretKey, error))
            << error;
    }

    // Puts the archive into the server's folder and returns its list entry. The launcher learns of
    // it only when the entry is passed to Publish. EXPECT is used since ASSERT cannot stand in a
    // function that returns a value.
    ManifestPatch PublishGamePatch()
    {
        ManifestPatch entry;
        std::string error;
        EXPECT_TRUE(PublishPatch(mServerFolder, "Mirelune", (mSource / "Mirelune.1").c_str(),
                                 (mSource / "Mirelune.2").c_str(), entry, error))
            << error;
        return entry;
    }

    // The patch's archive under the old file's hash, packed with these entries.
    ManifestPatch PublishGameArchive(const std::vector<ArchiveEntry>& entries)
    {
        ManifestPatch entry;
        std::string error;
        EXPECT_TRUE(PublishArchive(mServerFolder, "Mirelune", (mSource / "Mirelune.1").c_str(),
                                   (mSource / "Mirelune.2").c_str(), entries, entry, error))
            << error;
        return entry;
    }

    // Hashes the kept copy, not the installed file, so the name of the archive stays the same
    // after the installed game has been patched.
    std::string OldHash() { return UpdateHashOf("Mirelune", (mSource / "Mirelune.1").c_str()); }

    Bytes MakeGamePatch() { return MakePatch(mGame1.data(), mGame1.size(), mGame2.data(), mGame2.size()); }

    // The files of the installation other than the two kept current and the
    // list the launcher keeps: what a run left behind.
    std::vector<std::string> LeftOver()
    {
        // Directory order is unspecified, so the callers compare the result only with an empty
        // list.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mInstall))
        {
            std::string name = entry.path().filename().string();
            if (name != "Mirelune" && name != "notes.txt" && name != Launcher::kManifestName &&
                name != "application.log" && name != Launcher::kTemporaryFolder)
                names.push_back(name);
        }
        return names;
    }

    void ExpectInstallationUnchanged()
    {
        EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), mGame1);
        EXPECT_EQ(ReadBytes(mInstall / "notes.txt"), mNotes);
        EXPECT_EQ(LeftOver(), std::vector<std::string>());
    }

    fs::path mRoot, mInstall, mServerFolder, mSource, mPreviousFolder;
    unsigned char mPublicKey[kUpdatePublicKeySize];
    unsigned char mSecretKey[kUpdateSecretKeySize];
    Bytes mGame1, mGame2, mNotes;
    std::unique_ptr<PatchServer> mServer;
    std::string mPatchBaseUrl; // the test server's when empty
    // The patch server's thread answers in real time: the limit only guards
    // against a hang, far above what any machine takes (a test of a silent
    // server sets a short one).
    double mIdleTimeout = 120.0;
    RecordingDisplay mDisplay;
    std::vector<StartedProgram> mStarted;
    unsigned mStep = 0, mTotal = 0;
};

TEST_F(LauncherFlow, NothingToUpdateStartsTheGameWithTheLauncherSwitch)
{
    Publish({}, {});
    // What a run cut short by a crash left half made.
    WriteBytes(mInstall / "Mirelune.new", {1});
    WriteBytes(mInstall / "ABC.7z.part", {2});
    EXPECT_EQ(Run("-username guide"), 0);
    ASSERT_EQ(mStarted.size(), 1u);
    EXPECT_EQ(mStarted[0].mProgram, "./Mirelune");
    EXPECT_EQ(mStarted[0].mArguments, (std::vector<std::string>{"-username", "guide", "-launcher"}));
    // One pass: a hash step per file, then the bar jumps to full.
    EXPECT_EQ(mTotal, 14u);
    EXPECT_EQ(mStep, mTotal);
    EXPECT_TRUE(Contains(mDisplay.mTitles, "Launcher - Creating hashes... (notes.txt)"));
    EXPECT_EQ(mDisplay.mTitles.back(), "Launcher - Starting game...");
    // Only the list was asked for: it names no patch for any hash.
    EXPECT_EQ(mServer->GetRequestLines(), (std::vector<std::string>{"GET /PatchFiles/update.manifest HTTP/1.1"}));
    EXPECT_TRUE(mDisplay.mErrors.empty());
    // This also shows that the two half-made files were swept away, since neither name is among
    // those that LeftOver passes over.
    ExpectInstallationUnchanged();
}

// With nothing published the server has no list to give, which counts as nothing to update and not
// as a failure: the run returns 0. The switch is already on the command line here, so it is not
// added twice.
TEST_F(LauncherFlow, AServerWithoutAListUpdatesNothingAndStartsTheGame)
{
    WriteBytes(mInstall / (OldHash() + ".7z"), MakeGamePatch());
    EXPECT_EQ(Run("-launcher"), 0);
    ASSERT_EQ(mStarted.size(), 1u);
    EXPECT_EQ(mStarted[0].mArguments, (std::vector<std::string>{"-launcher"}));
    // An archive left in the folder is not applied when no list names it.
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), mGame1);
    EXPECT_EQ(mStep, mTotal);
}

TEST_F(LauncherFlow, OnePatchIsAppliedVerifiedAndASecondPassFindsNothing)
{
    Publish({}, {PublishGamePatch()});
    fs::create_directories(mInstall / "temporary" / "keep");
    WriteBytes(mInstall / "temporary" / "cached.dds", {1, 2, 3});

    EXPECT_EQ(Run(""), 0);
    EXPECT_TRUE(mDisplay.mErrors.empty()) << mDisplay.mErrors[0];
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), mGame2);
    EXPECT_EQ(ReadBytes(mInstall / "notes.txt"), mNotes);
    // The program stays a program.
    EXPECT_EQ(fs::status(mInstall / "Mirelune").permissions(), fs::perms(0755));
    EXPECT_FALSE(fs::exists(mInstall / "temporary" / "cached.dds"));
    EXPECT_TRUE(fs::exists(mInstall / "temporary" / "keep"));
    EXPECT_EQ(LeftOver(), std::vector<std::string>());
    // Two hash passes and the six steps of the patch.
    EXPECT_EQ(mStep, mTotal);
    EXPECT_TRUE(Contains(mDisplay.mTitles, "Launcher - Applying patches..."));
    const auto requests = mServer->GetRequestLines();
    // The list and one archive: the second pass hashes the new file, finds no entry for that hash
    // and asks for nothing more.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], "GET /PatchFiles/" + OldHash() + ".7z HTTP/1.1");
    ASSERT_EQ(mStarted.size(), 1u);

    // The next start finds the file current.
    mStarted.clear();
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(mServer->GetRequestLines().size(), 3u);
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), mGame2);
    EXPECT_EQ(mStarted.size(), 1u);
}

TEST_F(LauncherFlow, AFileTheInstallationLacksIsBuiltFromNothing)
{
    WriteBytes(mSource / "notes.txt", mNotes);
    ManifestPatch entry;
    std::string error;
    // With no old file there is no hash to file the patch under, so kFailureHash takes its place
    // in the entry, and the launcher finds the patch for the missing file that way.
    ASSERT_TRUE(PublishPatch(mServerFolder, "notes.txt", nullptr, (mSource / "notes.txt").c_str(), entry, error));
    EXPECT_EQ(entry.mFromHash, kFailureHash);
    Publish({}, {entry});
    fs::remove(mInstall / "notes.txt");

    EXPECT_EQ(Run(""), 0);
    EXPECT_TRUE(mDisplay.mErrors.empty());
    EXPECT_EQ(ReadBytes(mInstall / "notes.txt"), mNotes);
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), mGame1);
    EXPECT_EQ(LeftOver(), std::vector<std::string>());
    EXPECT_EQ(mStarted.size(), 1u);
}

TEST_F(LauncherFlow, ANewerLauncherIsSavedVerifiedAndHandedOverBeforeAnyHashing)
{
    const Bytes newLauncher = RandomBytes(5000, 3);
    WriteBytes(mSource / "Launcher.new", newLauncher);
    ManifestLauncher entry;
    std::string error;
    ASSERT_TRUE(PublishLauncher(mServerFolder, "2007.06.05", (mSource / "Launcher.new").c_str(), entry, error));
    // Both a launcher and a game patch are listed, so the test can tell that the launcher goes
    // first: the game keeps its old content and no progress step is counted.
    Publish({entry}, {PublishGamePatch()});

    EXPECT_EQ(Run("-x"), 0);
    EXPECT_EQ(ReadBytes(mInstall / "Launcher_New"), newLauncher);
    EXPECT_TRUE((fs::status(mInstall / "Launcher_New").permissions() & fs::perms::owner_exec) != fs::perms::none);
    ASSERT_EQ(mStarted.size(), 1u);
    EXPECT_EQ(mStarted[0].mArguments, (std::vector<std::string>{"-x", "-launcher"}));
    // The new launcher does the patching after the hand-over.
    EXPECT_EQ(mStep, 0u);
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), mGame1);
    EXPECT_TRUE(Contains(mServer->GetRequestLines(), "/PatchFiles/Launcher_2007.06.05 "));

    // The game leaves the vouched-for file for its swap, and removes one that
    // changed since.
    EXPECT_TRUE(CheckPendingLauncher(mPublicKey));
    EXPECT_TRUE(fs::exists(mInstall / "Launcher_New"));
    Bytes changed = newLauncher;
    // One flipped bit leaves the size as it was, so only a check of the content can notice it.
    changed[100] ^= 1;
    WriteBytes(mInstall / "Launcher_New", changed);
    EXPECT_FALSE(CheckPendingLauncher(mPublicKey));
    EXPECT_FALSE(fs::exists(mInstall / "Launcher_New"));
}

TEST_F(LauncherFlow, ALauncherLeftBehindThatNoListNamesIsRemoved)
{
    Publish({}, {});
    WriteBytes(mInstall / "Launcher_New", RandomBytes(100, 4));
    EXPECT_EQ(Run(""), 0);
    EXPECT_FALSE(fs::exists(mInstall / "Launcher_New"));
    // The passes ran and the game started.
    EXPECT_EQ(mStep, mTotal);
    EXPECT_EQ(mStarted.size(), 1u);
}

// Every way a download can lie is refused with a message; the installation
// stays as it was, nothing is left half written, and the game does not start.
TEST_F(LauncherFlow, UpdatesThatDoNotCheckOutAreRefused)
{
    struct Case
    {
        // Each prepare publishes its own update and spoils one thing; message is a part of the
        // error text that tells which check stopped it, so a case cannot pass by failing for
        // another reason.
        const char* name;
        std::function<void()> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"tampered archive",
         [&]
         {
             // The flip comes after the list was made and keeps the archive's size, so the list is
             // genuine and the archive's content alone is wrong.
             Publish({}, {PublishGamePatch()});
             Bytes archive = ReadBytes(mServerFolder / (OldHash() + ".7z"));
             archive[archive.size() / 2] ^= 0x40;
             WriteBytes(mServerFolder / (OldHash() + ".7z"), archive);
         },
         "does not match the update list"},
        {"wrong signature",
         [&]
         {
             unsigned char otherPublic[kUpdatePublicKeySize], otherSecret[kUpdateSecretKeySize];
             MakeUpdateKeyPair(otherPublic, otherSecret);
             // The list is complete and validly signed, but with a key that does not belong to the
             // public key given to the launcher.
             Publish({}, {PublishGamePatch()}, otherSecret);
         },
         "signature is wrong"},
        {"archive with an extra entry",
         [&] {
             Publish({}, {PublishGameArchive({{OldHash() + ".pat", MakeGamePatch()}, {"Launcher", {1, 2, 3}}})});
         },
         "holds more than its patch"},
        {"archive with a climbing entry",
         [&] {
             Publish({}, {PublishGameArchive({{"../" + OldHash() + ".pat", MakeGamePatch()}})});
         },
         "unexpected entry"},
        {"patch with lying lengths",
         [&]
         {
             // One block of one literal that claims far more bytes than follow.
             Bytes patch = {0, 0, 0, 0, 1, 0, 0, 0x80, 1, 0, 0, 0};
             patch.resize(patch.size() + 36, 0);
             Bytes literal = {7, 0xF0, 0xFF, 0xFF, 0xFF, 'a', 'b'};
             patch.insert(patch.end(), literal.begin(), literal.end());
             // The list holds this archive's true hash, so the download is accepted and the patch
             // code itself must refuse the claim.
             Publish({}, {PublishGameArchive({{OldHash() + ".pat", patch}})});
         },
         "Failed to apply the patch"},
        {"patch whose result is not the listed one",
         [&]
         {
             // This patch applies without error, but its result differs from the listed new file
             // in the first byte, so it gets as far as the final check of the result.
             Bytes other = mGame2;
             other[0] ^= 1;
             Publish({}, {PublishGameArchive({{OldHash() + ".pat",
                                               MakePatch(mGame1.data(), mGame1.size(), other.data(), other.size())}})});
         },
         "the old file is kept"},
        {"tampered launcher",
         [&]
         {
             WriteBytes(mSource / "Launcher.new", RandomBytes(3000, 5));
             ManifestLauncher entry;
             std::string error;
             PublishLauncher(mServerFolder, "2007.06.05", (mSource / "Launcher.new").c_str(), entry, error);
             Publish({entry}, {});
             WriteBytes(mServerFolder / "Launcher_2007.06.05", RandomBytes(3000, 6));
         },
         "new launcher does not match"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(mServerFolder))
            fs::remove(entry.path());
        fs::remove(mInstall / Launcher::kManifestName);
        mDisplay.mErrors.clear();
        mStarted.clear();
        c.prepare();

        EXPECT_EQ(Run(""), 1);
        ASSERT_EQ(mDisplay.mErrors.size(), 1u);
        EXPECT_NE(mDisplay.mErrors[0].find(c.message), std::string::npos) << mDisplay.mErrors[0];
        EXPECT_TRUE(mStarted.empty());
        ExpectInstallationUnchanged();
        // mRoot is the parent of the installation, where the entry with ../ in its name would land
        // if it were unpacked as named.
        EXPECT_FALSE(fs::exists(mRoot / (OldHash() + ".pat")));
    }
}

// A host restarted after a crash must come back while the patch server is
// down: where nobody can answer Retry or Cancel, the installed game starts as
// it is. Someone who can answer still decides.
TEST_F(LauncherFlow, AnUnreachablePatchServerStartsTheInstalledGameWhenNobodyCanBeAsked)
{
    // Nothing listens on this port, so a connection is turned down at once, unlike the silent
    // server, where the idle limit has to run out.
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackListener::ClosedPort()) + "/PatchFiles/";
    struct Case
    {
        const char* name;
        std::string baseUrl;    // the test server's when empty
        const char* silentPath; // held open without a byte, or null
        const char* commandLine;
        bool canAsk;
        std::vector<QuestionAnswer> answers;
        int code;
    } cases[] = {
        {"refused, host", refused, nullptr, "-startServers 7", true, {}, 0},
        {"refused, no dialogs", refused, nullptr, "", false, {}, 0},
        {"silent list, host", "", "/PatchFiles/update.manifest", "-startServers 7", true, {}, 0},
        {"silent patch, host", "", nullptr, "-startServers 7", true, {}, 0},
        {"refused, a player cancels", refused, nullptr, "", true, {QuestionAnswer::Second}, 1},
    };
    mIdleTimeout = 0.3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new server per case, so a path silenced for one case answers again in the next.
        mServer = std::make_unique<PatchServer>(mServerFolder);
        fs::remove(mInstall / Launcher::kManifestName);
        Publish({}, {PublishGamePatch()});
        // The archive's name needs the hash, which is known only at run time, so the table leaves
        // silentPath null for the case of the silent patch, and it is told apart by its empty
        // baseUrl.
        if (c.silentPath != nullptr)
            mServer->SetSilent(c.silentPath);
        else if (c.baseUrl.empty())
            mServer->SetSilent("/PatchFiles/" + OldHash() + ".7z");
        mPatchBaseUrl = c.baseUrl;
        mDisplay.mCanAsk = c.canAsk;
        mDisplay.mAnswers = c.answers;
        mDisplay.mQuestions.clear();
        mDisplay.mErrors.clear();
        mStarted.clear();

        EXPECT_EQ(Run(c.commandLine), c.code);
        EXPECT_EQ(mStarted.size(), c.code == 0 ? 1u : 0u);
        // Each scripted answer belongs to one question, so the host cases, with an empty script,
        // must not have asked at all although the display could.
        EXPECT_EQ(mDisplay.mQuestions.size(), c.answers.size());
        EXPECT_TRUE(mDisplay.mErrors.empty()) << mDisplay.mErrors[0];
        ExpectInstallationUnchanged();
        if (c.code == 0)
        {
            EXPECT_EQ(mStarted[0].mArguments.back(), "-launcher");
            EXPECT_EQ(mDisplay.mTitles.back(), "Launcher - Starting game...");
            EXPECT_NE(ReadApplicationLog().find("the installed game is started without updates"), std::string::npos);
        }
    }
}

// A genuine list sent again after a newer one is refused: the installation
// keeps the highest version it has seen.
TEST_F(LauncherFlow, AnOlderListIsRefusedAndTheHighestSeenIsKept)
{
    // The archive is made once and the same entry goes into each list, so the lists differ in
    // nothing but the version.
    const ManifestPatch patch = PublishGamePatch();
    Publish({}, {patch}, nullptr, 5);
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), mGame2);
    const Bytes kept = ReadBytes(mInstall / Launcher::kManifestName);

    // The cases build on each other: after version 5 was seen, 4 and 0 are refused, 5 and 6 pass,
    // and 6 then becomes the highest, so the same 5 that passed before is refused at the end.
    struct Case
    {
        uint64_t version;
        int code;
    } cases[] = {
        {4, 1},
        // A list without a number is the oldest of all.
        {0, 1},
        // The same list again is the normal case.
        {5, 0},
        {6, 0},
        {5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The old game goes back in, so an accepted list has a file to patch and a refused one can
        // be seen to leave it alone.
        WriteBytes(mInstall / "Mirelune", mGame1);
        const Bytes keptBefore = ReadBytes(mInstall / Launcher::kManifestName);
        Publish({}, {patch}, nullptr, c.version);
        mDisplay.mErrors.clear();
        mStarted.clear();
        EXPECT_EQ(Run(""), c.code);
        if (c.code == 0)
        {
            EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), mGame2);
            EXPECT_EQ(ReadBytes(mInstall / Launcher::kManifestName),
                      ReadBytes(mServerFolder / Launcher::kManifestName));
            continue;
        }
        ASSERT_EQ(mDisplay.mErrors.size(), 1u);
        EXPECT_NE(mDisplay.mErrors[0].find("Its version " + std::to_string(c.version) + " is older than version"),
                  std::string::npos)
            << mDisplay.mErrors[0];
        EXPECT_NE(ReadApplicationLog().find("ERROR : The update list from the patch server was refused:\nIts version " +
                                            std::to_string(c.version)),
                  std::string::npos);
        EXPECT_TRUE(mStarted.empty());
        ExpectInstallationUnchanged();
        EXPECT_EQ(ReadBytes(mInstall / Launcher::kManifestName), keptBefore);
    }
    EXPECT_NE(kept, ReadBytes(mInstall / Launcher::kManifestName));
}

TEST_F(LauncherFlow, ClosingTheWindowEndsTheRunOnlyBetweenSteps)
{
    Publish({}, {PublishGamePatch()});
    struct Case
    {
        const char* title; // the window is closed at the first frame under it
        bool patched;
    } cases[] = {
        // A download stops at once; what it fetched so far is dropped.
        {"Launcher - Downloading", false},
        // A patch step runs to its end: the new file is in place.
        {"Launcher - Applying patches...", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        WriteBytes(mInstall / "Mirelune", mGame1);
        mStarted.clear();
        mDisplay.mQuit = false;
        // Closes the window at the first frame whose title begins with the case's text; only the
        // beginning is compared, since a title may go on after it.
        mDisplay.mOnPresent = [&](int)
        {
            if (!mDisplay.mTitles.empty() && mDisplay.mTitles.back().rfind(c.title, 0) == 0)
                mDisplay.mQuit = true;
        };
        EXPECT_EQ(Run(""), 0);
        // Shows that the awaited frame did come; without this the case could pass with the window
        // never closed.
        EXPECT_TRUE(mDisplay.mQuit);
        EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), c.patched ? mGame2 : mGame1);
        EXPECT_EQ(LeftOver(), std::vector<std::string>());
        EXPECT_TRUE(mStarted.empty());
    }
}

TEST_F(LauncherFlow, TheCrashDumpIsOfferedUnlessServersAreStarted)
{
    struct Case
    {
        const char* commandLine;
        std::vector<QuestionAnswer> answers;
        bool asked;
        bool sent;
        bool serverFails;
    } cases[] = {
        {"-startServers", {QuestionAnswer::First}, false, false, false},
        {"", {QuestionAnswer::Second}, true, false, false},
        {"", {QuestionAnswer::First}, true, true, false},
        // A failed upload keeps the dump for the next start.
        {"", {QuestionAnswer::First}, true, true, true},
    };
    Publish({}, {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commandLine + std::to_string(c.sent) + std::to_string(c.serverFails));
        WriteBytes(mInstall / "Mirelune.dmp", {'d', 'u', 'm', 'p'});
        WriteBytes(mInstall / "graphics.log", {'g', 'l'});
        mDisplay.mQuestions.clear();
        mDisplay.mAnswers = c.answers;
        // The server's record grows over all cases, so the requests of this run are those after
        // the count taken here.
        size_t requestsBefore = mServer->GetRequestLines().size();
        mServer->SetReply("/upload", c.serverFails ? "HTTP/1.1 500 Busy\r\nContent-Length: 0\r\n\r\n"
                                                   : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");

        EXPECT_EQ(Run(c.commandLine), 0);
        EXPECT_EQ(!mDisplay.mQuestions.empty(), c.asked);
        if (c.asked)
        {
            // The question says what would be sent.
            EXPECT_NE(mDisplay.mQuestions[0].find("Upload Crash Dump?|"), std::string::npos);
            EXPECT_NE(mDisplay.mQuestions[0].find("Mirelune.dmp (4 bytes)"), std::string::npos);
            EXPECT_NE(mDisplay.mQuestions[0].find("graphics.log (2 bytes)"), std::string::npos);
        }
        auto requests = mServer->GetRequestLines();
        std::vector<std::string> made(requests.begin() + long(requestsBefore), requests.end());
        EXPECT_EQ(Contains(made, "POST /upload"), c.sent);
        // The dump stays when it was not sent, which includes a refusal by the person, and when
        // the server failed; only a dump the server accepted goes.
        EXPECT_EQ(fs::exists(mInstall / "Mirelune.dmp"), !c.sent || c.serverFails);
        if (c.sent)
        {
            std::string request = mServer->GetLastRequest("POST ");
            EXPECT_NE(request.find("name=\"file\"; filename=\"Mirelune.dmp\""), std::string::npos);
            EXPECT_NE(request.find("name=\"graphicsLog\"; filename=\"graphics.log\""), std::string::npos);
        }
    }
}

// The switch is added last unless an argument already contains the word. The password goes
// together with its value: from -username ann -password secret -local the third and fourth words
// are dropped, leaving -username ann -local, then -launcher is added. A -password at the very end
// has no value to drop.
TEST(LauncherArguments, TheGameIsToldItWasStartedByTheLauncher)
{
    struct Case
    {
        const char* commandLine;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {"-launcher"}},
        {"-local", {"-local", "-launcher"}},
        {"-launcher -edit", {"-launcher", "-edit"}},
        // Any argument holding the word counts, as a substring.
        {"x-launcherx", {"x-launcherx"}},
        // A password never reaches the game's command line.
        {"-username ann -password secret -local", {"-username", "ann", "-local", "-launcher"}},
        {"-password=secret -edit", {"-edit", "-launcher"}},
        {"-password", {"-launcher"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameArguments(c.commandLine), c.arguments) << c.commandLine;
}
} // namespace
