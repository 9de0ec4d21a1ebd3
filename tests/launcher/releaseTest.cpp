// A release as a maintainer makes it and as an installation meets it: the
// key pair and the lists come from the makeUpdate program, the launcher is
// the real program where what it shows on a crash is concerned.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "launcher/launcher.h"
#include "launcher/launcherSettings.h"
#include "launcherTestFiles.h"
#include "patchServer.h"
#include "support/hangGuard.h"

namespace fs = std::filesystem;

namespace
{
class QuietDisplay : public LauncherDisplay
{
public:
    void SetTitle(const char*) override {}
    void Present(const LauncherFrame&) override {}
    bool QuitRequested() override { return false; }
    QuestionAnswer Ask(const char*, const char*, const char*, const char*, bool) override
    {
        return QuestionAnswer::None;
    }
    void ShowError(const char* text) override { mErrors.push_back(text); }
    std::vector<std::string> mErrors;
};

// Runs a program with its arguments and no shell; its standard output, and
// its exit code in code.
std::string RunProgram(const std::vector<std::string>& arguments, int& code)
{
    int pipeEnds[2];
    code = -1;
    if (pipe(pipeEnds) != 0)
        return "";
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        out.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class Release : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The secret key is kept outside the tree the release is built from.
        mKeys = mRoot / "keys";
        mServerFolder = mRoot / "server";
        mInstall = mRoot / "install";
        mSource = mRoot / "source";
        for (const fs::path& folder : {mKeys, mServerFolder, mInstall, mSource})
            fs::create_directories(folder);
        mPreviousFolder = fs::current_path();
    }
    void TearDown() override { fs::current_path(mPreviousFolder); }

    std::string MakeUpdate(std::vector<std::string> arguments, int expectedCode = 0)
    {
        arguments.insert(arguments.begin(), MIRELUNE_MAKE_UPDATE_PROGRAM);
        int code = 0;
        std::string out = RunProgram(arguments, code);
        EXPECT_EQ(code, expectedCode) << out;
        return out;
    }

    // The launcher of an installation built with this public key.
    int RunLauncher(const Bytes& publicKey, QuietDisplay& display, PatchServer& server)
    {
        LauncherSettings settings = DefaultLauncherSettings();
        settings.mFiles = {"Mirelune"};
        settings.mPatchBaseUrl = server.BaseUrl();
        settings.mPumpSleepMs = 0;
        if (publicKey.size() == kUpdatePublicKeySize)
            std::memcpy(settings.mPublicKey, publicKey.data(), kUpdatePublicKeySize);
        fs::current_path(mInstall);
        Launcher launcher(settings, display,
                          [this](const std::string&, const std::vector<std::string>&)
                          {
                              ++mStarts;
                              return true;
                          });
        const int code = launcher.Run("");
        fs::current_path(mPreviousFolder);
        return code;
    }

    fs::path mRoot, mKeys, mServerFolder, mInstall, mSource, mPreviousFolder;
    int mStarts = 0;
};

TEST_F(Release, AKeyPairMadeByTheToolSignsListsTheLauncherBuiltWithItsPublicHalfApplies)
{
    const std::string secret = (mKeys / "update.secret").string();
    const std::string publicKey = (mKeys / "update.public").string();
    const std::string printed = MakeUpdate({"keypair", secret, publicKey});
    const Bytes publicBytes = ReadBytes(publicKey);
    ASSERT_EQ(publicBytes.size(), kUpdatePublicKeySize);
    EXPECT_EQ(ReadBytes(secret).size(), kUpdateSecretKeySize);
    EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The public half is printed as the launcher's source holds it.
    char first[8];
    std::snprintf(first, sizeof(first), "0x%02X,", publicBytes[0]);
    EXPECT_NE(printed.find(std::string("    ") + first), std::string::npos) << printed;

    const Bytes game1 = RandomBytes(20000, 11);
    Bytes game2 = game1;
    game2.insert(game2.begin() + 500, 3000, 0x21);
    Bytes game3 = game2;
    game3[9000] ^= 0x55;
    WriteBytes(mSource / "Mirelune.1", game1);
    WriteBytes(mSource / "Mirelune.2", game2);
    WriteBytes(mSource / "Mirelune.3", game3);
    WriteBytes(mInstall / "Mirelune", game1);

    // The first list is numbered 1; the next one more.
    std::string out = MakeUpdate({"publish", secret, mServerFolder.string(), "patch", "Mirelune",
                                  (mSource / "Mirelune.1").string(), (mSource / "Mirelune.2").string()});
    EXPECT_NE(out.find("update list number 1\n"), std::string::npos) << out;
    PatchServer server(mServerFolder);
    QuietDisplay display;
    EXPECT_EQ(RunLauncher(publicBytes, display, server), 0);
    EXPECT_TRUE(display.mErrors.empty()) << display.mErrors[0];
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), game2);

    out = MakeUpdate({"publish", secret, mServerFolder.string(), "patch", "Mirelune", (mSource / "Mirelune.2").string(),
                      (mSource / "Mirelune.3").string()});
    EXPECT_NE(out.find("update list number 2\n"), std::string::npos) << out;
    EXPECT_EQ(RunLauncher(publicBytes, display, server), 0);
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), game3);
    EXPECT_EQ(mStarts, 2);

    // The installation has seen list 2; list 1 published again is refused.
    out = MakeUpdate({"publish", secret, mServerFolder.string(), "number", "1", "patch", "Mirelune",
                      (mSource / "Mirelune.3").string(), (mSource / "Mirelune.1").string()});
    EXPECT_EQ(RunLauncher(publicBytes, display, server), 1);
    ASSERT_EQ(display.mErrors.size(), 1u);
    EXPECT_NE(display.mErrors[0].find("Its version 1 is older than version 2"), std::string::npos);
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), game3);

    // A launcher built with another key (the shipped one) trusts none of it.
    display.mErrors.clear();
    fs::remove(mInstall / Launcher::kManifestName);
    EXPECT_EQ(RunLauncher({}, display, server), 1);
    ASSERT_EQ(display.mErrors.size(), 1u);
    EXPECT_NE(display.mErrors[0].find("signature is wrong"), std::string::npos);
    EXPECT_EQ(ReadBytes(mInstall / "Mirelune"), game3);

    MakeUpdate({"publish", secret, mServerFolder.string(), "number", "-3"}, 2);
}

// The launcher program itself, crashing while it waits on a patch server that
// never answers: its dump is written, the text asks for it to be sent to the
// support address of its settings, and nothing is started.
TEST(LauncherProgram, ACrashLeavesTheDumpAndAsksForItToBeSentToSupport)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "the launcher's window needs a display (scripts/test.sh runs one)";
    const fs::path folder = MakeTestFolder("launcherCrash");
    PatchServer server(folder);
    server.SetSilent("/PatchFiles/update.manifest");
    {
        std::ofstream config(folder / "launcher.cfg");
        config << "patchServer=" << server.BaseUrl() << "\nsupportAddress=help@mirelune.test\n";
    }
    int errorPipe[2];
    ASSERT_EQ(pipe(errorPipe), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(errorPipe[1], 2);
        close(errorPipe[0]);
        close(errorPipe[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        execl(MIRELUNE_LAUNCHER_PROGRAM, MIRELUNE_LAUNCHER_PROGRAM, "-launcher", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errorPipe[1]);
    // It is waiting once the list has been asked for; the launcher is a
    // process of its own, so this waits in real time, bounded only against a
    // hang.
    const bool asked = UntilWithinHangGuard(
        [&]
        {
            for (const std::string& line : server.GetRequestLines())
                if (line.find("update.manifest") != std::string::npos)
                    return true;
            return false;
        });
    EXPECT_TRUE(asked);
    kill(child, SIGSEGV);
    std::string errors;
    char buffer[4096];
    for (ssize_t got; (got = read(errorPipe[0], buffer, sizeof(buffer))) > 0;)
        errors.append(buffer, size_t(got));
    close(errorPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    EXPECT_NE(errors.find("Launcher : The Application has terminated due to an error. A dump file has been saved as "
                          "'Launcher.dmp', please send this file to help@mirelune.test.\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(ReadBytes(folder / "Launcher.dmp").size(), 0u);
}
} // namespace
