#pragma once

#include <string>
#include <vector>

#include "launcher/httpClient.h"
#include "launcher/updateManifest.h"

// Everything the launcher's flow is told from outside: the installation's
// files, the servers, the key that signs updates, the limits of its transfers.
struct LauncherSettings
{
    // The launcher's own version; the patch server files its replacement as
    // "Launcher_" + version.
    std::string mVersion;
    // The patch server's folder of files, ending in "/".
    std::string mPatchBaseUrl;
    std::string mDumpUploadUrl;
    // Where a user sends the dump a crash of the launcher leaves.
    std::string mSupportAddress;
    // The files kept current, in the order they are hashed and patched.
    std::vector<std::string> mFiles;
    unsigned char mPublicKey[kUpdatePublicKeySize] = {};
    HttpLimits mLimits;
    // The pause between two steps of a download.
    unsigned mPumpSleepMs = 20;
    // How many passes may follow one another before a chain of patches is
    // taken to go round in a circle.
    unsigned mMaxPasses = 64;
};

// The launcher's version text.
extern const char* const kLauncherVersion;

// The settings this build ships with: the file list of the installation
// (the game program and its content package), the servers, the support
// address and the public key of the update signatures. A file "launcher.cfg"
// in the current folder may name other servers, one "patchServer=<address>"
// or "dumpServer=<address>" per line, and "supportAddress=<e-mail address>";
// the key cannot be changed there.
LauncherSettings DefaultLauncherSettings();

// The text a crash of the launcher shows once its dump is written, "%s"
// standing for the dump's path.
std::string LauncherCrashText(const LauncherSettings& settings);

// Reads such a file into the settings; unknown or malformed lines are logged
// and skipped.
void ReadLauncherConfig(const char* path, LauncherSettings& settings);
