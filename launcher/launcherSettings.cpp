/*
 * Supplies the launcher's built-in settings and lets a text file replace the addresses among them.
 * The defaults are filled in first and then handed to ReadLauncherConfig, which overwrites a field
 * only with a value that passes its check, so a missing file or a refused line leaves the default
 * standing. The crash text is put together from the support address, so it has to be asked for
 * after the file has been read.
 */
#include "launcher/launcherSettings.h"

#include <cstring>
#include <fstream>

#include "platform/system/process.h"
#include "util/log.h"

const char* const kLauncherVersion = "2007.06.05";

namespace
{
// The public half of the key that signs this game's update lists. The secret
// half never leaves the publisher.
const unsigned char kUpdatePublicKey[kUpdatePublicKeySize] = {
    0x0E, 0xF2, 0x9F, 0x83, 0xF1, 0x8A, 0x16, 0x20, 0x04, 0xDC, 0xD1, 0x79, 0x4D, 0xD4, 0xD0, 0xEB,
    0x84, 0xA8, 0x29, 0x33, 0x12, 0x09, 0x37, 0x31, 0xFD, 0x48, 0x98, 0xAC, 0x6E, 0x4F, 0x0E, 0x66,
};

bool IsHttpAddress(const std::string& text)
{
    if (text.compare(0, 7, "http://") != 0 || text.size() <= 7)
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127)
            return false;
    return true;
}

// One plain e-mail address: a name, "@" and a host, nothing that could break
// the text it goes into.
bool IsMailAddress(const std::string& text)
{
    const size_t at = text.find('@');
    if (text.size() > 254 || at == 0 || at == std::string::npos || at + 1 >= text.size() ||
        text.find('@', at + 1) != std::string::npos)
        return false;
    // A percent sign is refused because the address ends up in LauncherCrashText, where "%s"
    // stands for the dump's path.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127 || c == '%' || c == '\'' || c == '"')
            return false;
    return true;
}
} // namespace

LauncherSettings DefaultLauncherSettings()
{
    LauncherSettings settings;
    settings.mVersion = kLauncherVersion;
    settings.mPatchBaseUrl = "http://patch.mirelune.example/PatchFiles/";
    settings.mDumpUploadUrl = "http://dumps.mirelune.example/mirelune_com/alpha/xml.php?command=uploadDump";
    settings.mSupportAddress = "support@mirelune.example";
    // The program links every library of ours into itself; the content is
    // one package beside it.
    settings.mFiles = {ExecutableName(ProgramKind::Game), "Mirelune.pkg"};
    std::memcpy(settings.mPublicKey, kUpdatePublicKey, kUpdatePublicKeySize);
    return settings;
}

void ReadLauncherConfig(const char* path, LauncherSettings& settings)
{
    std::ifstream file(path);
    std::string line;
    int number = 0;
    // At most 100 lines are taken. Blank lines and comments count towards that, so the number in a
    // warning matches the line in the file.
    while (std::getline(file, line) && number < 100)
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        size_t equals = line.find('=');
        // Without an equals sign the whole line becomes the key and the value stays empty, which
        // both address checks refuse.
        std::string key = line.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        if (key == "supportAddress")
        {
            if (IsMailAddress(value))
                settings.mSupportAddress = value;
            else
                LogWarning("%s:%d: not an e-mail address, skipped", path, number);
        }
        else if (!IsHttpAddress(value))
            LogWarning("%s:%d: not an http address, skipped", path, number);
        else if (key == "patchServer")
            settings.mPatchBaseUrl = value.back() == '/' ? value : value + "/";
        else if (key == "dumpServer")
            settings.mDumpUploadUrl = value;
        else
            LogWarning("%s:%d: unknown setting, skipped", path, number);
    }
}

std::string LauncherCrashText(const LauncherSettings& settings)
{
    return "The Application has terminated due to an error. A dump file has been saved as '%s', please send this "
           "file to " +
           settings.mSupportAddress + ".";
}
