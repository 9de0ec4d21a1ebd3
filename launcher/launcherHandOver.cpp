/*
 * Decides whether a new launcher that waits to take over may be used, and removes it otherwise.
 * Its digest and size must both match the same launcher entry of the update list, and that list
 * must parse under the public key.
 */
#include "launcher/launcherHandOver.h"

#include <cstdio>

#include "launcher/launcher.h"
#include "launcher/launcherSettings.h"
#include "launcher/stdioFile.h"
#include "platform/system/process.h"
#include "util/log.h"

bool CheckPendingLauncher(const unsigned char publicKey[kUpdatePublicKeySize])
{
    const char* name = ExecutableName(ProgramKind::LauncherNew);
    {
        // The block ends pending's life before the file is hashed or removed, as Windows normally
        // refuses to remove an open file.
        StdioFile pending(name, "rb");
        if (!pending.IsOpen())
            return false;
    }
    UpdateManifest manifest;
    std::string error;
    if (manifest.ParseFile(Launcher::kManifestName, publicKey, error))
    {
        std::string digest;
        uint64_t size = 0;
        if (GetFileDigest(name, digest, size))
            for (const ManifestLauncher& entry : manifest.GetLaunchers())
                if (entry.mDigest == digest && entry.mSize == size)
                    return true;
        error = "it does not match the update list";
    }
    LogError("Removing %s: %s", name, error.c_str());
    std::remove(name);
    return false;
}

bool CheckPendingLauncher()
{
    LauncherSettings settings = DefaultLauncherSettings();
    return CheckPendingLauncher(settings.mPublicKey);
}
