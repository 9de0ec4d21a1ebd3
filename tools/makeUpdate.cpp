// makeUpdate: fills a patch server's folder for the launcher.
//
//   makeUpdate keypair <secret key out> <public key out>
//       A new signing key pair (raw bytes). The secret key stays with the
//       publisher; the public key is printed as hexadecimal for the launcher.
//   makeUpdate publish <secret key> <server folder> [number <n>]
//                      [launcher <version> <file>]
//                      [patch <name> <old file | -> <new file>]...
//       Writes the patch archives (hash of the old file + ".7z"), the
//       replacement launcher ("Launcher_" + version) and the signed
//       update.manifest naming them into the folder. An old file of "-"
//       makes a patch that creates the file where the installation lacks it.
//       The list is numbered n, by default one more than the list the folder
//       holds; launchers refuse a list numbered below one they have seen.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/updateManifest.h"
#include "launcher/updatePublisher.h"
#include "platform/system/durableFile.h"

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: makeUpdate keypair <secret key out> <public key out>\n"
                         "       makeUpdate publish <secret key> <server folder> [number <n>]\n"
                         "                          [launcher <version> <file>]\n"
                         "                          [patch <name> <old file | -> <new file>]...\n");
    return 2;
}

int MakeKeyPair(const char* secretPath, const char* publicPath)
{
    unsigned char publicKey[kUpdatePublicKeySize], secretKey[kUpdateSecretKeySize];
    MakeUpdateKeyPair(publicKey, secretKey);
    // The secret key is readable by its owner alone from the first byte on.
    if (!WritePrivateFile(secretPath, secretKey, sizeof(secretKey)) ||
        !WriteWholeFile(publicPath, publicKey, sizeof(publicKey)))
    {
        std::fprintf(stderr, "makeUpdate: cannot write the keys\n");
        return 1;
    }
    // The public half as the launcher's source holds it
    // (kUpdatePublicKey in launcher/launcherSettings.cpp).
    std::printf("%s\n", BytesToHex(publicKey, sizeof(publicKey)).c_str());
    for (size_t i = 0; i < sizeof(publicKey); ++i)
        std::printf("%s0x%02X,%s", i % 16 == 0 ? "    " : " ", publicKey[i], i % 16 == 15 ? "\n" : "");
    return 0;
}

int Publish(int argc, char** argv)
{
    std::vector<unsigned char> secretKey;
    if (!ReadWholeFile(argv[2], secretKey) || secretKey.size() != kUpdateSecretKeySize)
    {
        std::fprintf(stderr, "makeUpdate: %s is no secret key\n", argv[2]);
        return 1;
    }
    const std::string folder = argv[3];
    std::vector<ManifestLauncher> launchers;
    std::vector<ManifestPatch> patches;
    std::string error;
    uint64_t number = PublishedVersion(folder) + 1;
    for (int i = 4; i < argc;)
    {
        if (std::strcmp(argv[i], "number") == 0 && i + 1 < argc && i == 4)
        {
            char* end = nullptr;
            number = std::strtoull(argv[i + 1], &end, 10);
            if (end == argv[i + 1] || *end != 0 || number == 0 || argv[i + 1][0] == '-')
                return Usage();
            i += 2;
        }
        else if (std::strcmp(argv[i], "launcher") == 0 && i + 2 < argc)
        {
            ManifestLauncher entry;
            if (!PublishLauncher(folder, argv[i + 1], argv[i + 2], entry, error))
                break;
            launchers.push_back(entry);
            i += 3;
        }
        else if (std::strcmp(argv[i], "patch") == 0 && i + 3 < argc)
        {
            ManifestPatch entry;
            // "-" for the old file: a file new to the installation.
            const char* oldPath = std::strcmp(argv[i + 2], "-") == 0 ? nullptr : argv[i + 2];
            if (!PublishPatch(folder, argv[i + 1], oldPath, argv[i + 3], entry, error))
                break;
            std::printf("%s %s -> %s\n", entry.mFileName.c_str(), entry.mFromHash.c_str(), entry.mResultDigest.c_str());
            patches.push_back(entry);
            i += 4;
        }
        else
            return Usage();
    }
    if (error.empty())
        PublishManifest(folder, number, launchers, patches, secretKey.data(), error);
    if (!error.empty())
    {
        std::fprintf(stderr, "makeUpdate: %s\n", error.c_str());
        return 1;
    }
    std::printf("update list number %llu\n", static_cast<unsigned long long>(number));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "keypair") == 0)
        return MakeKeyPair(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "publish") == 0)
        return Publish(argc, argv);
    return Usage();
}
