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
// (the game program and its content package), the servers, and the public
// key of the update signatures. A file "launcher.cfg" in the current folder may
// name other servers, one "patchServer=<address>" or "dumpServer=<address>"
// per line; the key cannot be changed there.
LauncherSettings DefaultLauncherSettings();

// Reads such a file into the settings; unknown or malformed lines are logged
// and skipped.
void ReadLauncherConfig(const char* path, LauncherSettings& settings);
