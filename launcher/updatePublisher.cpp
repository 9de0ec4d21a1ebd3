/*
 * Fills a server folder with the files of an update and the list that names them. PublishPatch
 * makes a patch, PublishArchive packs it and takes the digests of the archive and the new file,
 * and PublishLauncher copies a launcher. The entries they fill are the input of PublishManifest,
 * so it comes last. PublishedVersion reads the number back from the folder, so that a higher one
 * can be chosen for the next list.
 */
#include "launcher/updatePublisher.h"

#include "launcher/fileHash.h"
#include "launcher/launcher.h"
#include "launcher/patchMaker.h"
#include "launcher/stdioFile.h"

namespace
{
// Returns false so that a failure is recorded and returned in one expression, also after "||",
// where it runs just when the left side failed.
bool Refuse(std::string& error, const std::string& reason)
{
    error = reason;
    return false;
}
} // namespace

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes)
{
    StdioFile file(path, "rb");
    int32_t size = file.IsOpen() ? file.GetSize() : -1;
    if (size < 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return file.Read(bytes.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
}

bool WriteWholeFile(const char* path, const void* data, size_t size)
{
    StdioFile file(path, "wb");
    // Close is called here because the destructor drops its result, and a full disk may not show
    // until the buffered bytes are flushed.
    return file.IsOpen() && size <= UINT32_MAX && file.Write(data, static_cast<uint32_t>(size)) && file.Close();
}

std::string UpdateHashOf(const std::string& fileName, const char* path)
{
    if (path == nullptr)
        return kFailureHash;
    String hash;
    if (String(fileName.c_str()).EndsWith(".pkg"))
        GetPackageHash(path, hash);
    else
        GetFileHash(path, hash);
    return hash.GetText();
}

bool PublishArchive(const std::string& folder, const std::string& fileName, const char* oldPath, const char* newPath,
                    const std::vector<ArchiveEntry>& archiveEntries, ManifestPatch& entry, std::string& error)
{
    entry.mFileName = fileName;
    entry.mFromHash = UpdateHashOf(fileName, oldPath);
    if (!GetFileDigest(newPath, entry.mResultDigest, entry.mResultSize))
        return Refuse(error, std::string("Cannot read ") + newPath);
    const std::string archive = folder + "/" + entry.mFromHash + ".7z";
    if (!WriteArchive(archive.c_str(), archiveEntries, error))
        return false;
    // Measured from the written file, so the entry describes the bytes on disk; this must follow
    // WriteArchive.
    if (!GetFileDigest(archive.c_str(), entry.mArchiveDigest, entry.mArchiveSize))
        return Refuse(error, "Cannot read " + archive);
    return true;
}

bool PublishPatch(const std::string& folder, const std::string& fileName, const char* oldPath, const char* newPath,
                  ManifestPatch& entry, std::string& error)
{
    std::vector<unsigned char> oldBytes, newBytes;
    if ((oldPath != nullptr && !ReadWholeFile(oldPath, oldBytes)) || !ReadWholeFile(newPath, newBytes))
        return Refuse(error, "Cannot read the old or the new file");
    ArchiveEntry patch;
    // PublishArchive names the archive through the same call, so the entry inside and the file
    // around it share one hash.
    patch.mName = UpdateHashOf(fileName, oldPath) + ".pat";
    patch.mBytes = MakePatch(oldBytes.data(), oldBytes.size(), newBytes.data(), newBytes.size());
    return PublishArchive(folder, fileName, oldPath, newPath, {patch}, entry, error);
}

bool PublishLauncher(const std::string& folder, const std::string& version, const char* path, ManifestLauncher& entry,
                     std::string& error)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, bytes))
        return Refuse(error, std::string("Cannot read ") + path);
    const std::string target = folder + "/Launcher_" + version;
    if (!WriteWholeFile(target.c_str(), bytes.data(), bytes.size()))
        return Refuse(error, "Cannot write " + target);
    entry.mVersion = version;
    return GetFileDigest(target.c_str(), entry.mDigest, entry.mSize) || Refuse(error, "Cannot read " + target);
}

bool PublishManifest(const std::string& folder, uint64_t version, const std::vector<ManifestLauncher>& launchers,
                     const std::vector<ManifestPatch>& patches, const unsigned char secretKey[kUpdateSecretKeySize],
                     std::string& error)
{
    const std::string text = WriteManifest(version, launchers, patches, secretKey);
    const std::string path = folder + "/" + Launcher::kManifestName;
    return WriteWholeFile(path.c_str(), text.data(), text.size()) || Refuse(error, "Cannot write " + path);
}

uint64_t PublishedVersion(const std::string& folder)
{
    std::vector<unsigned char> bytes;
    const std::string path = folder + "/" + Launcher::kManifestName;
    if (!ReadWholeFile(path.c_str(), bytes))
        return 0;
    const std::string text(bytes.begin(), bytes.end());
    const std::string key = "\nversion ";
    // at is the newline before the word. With a first line of 17 characters both searches give 17,
    // and the digits start at 17 + 9 = 26. For a version line further down the two differ and the
    // result is 0.
    const size_t at = text.find(key);
    // Only the line right after the first one is the version.
    if (at == std::string::npos || at != text.find('\n'))
        return 0;
    // The limit stops the loop before a multiplication could overflow: a value below UINT64_MAX /
    // 10, times ten plus 9, still fits. Reading ends at the first character that is no digit, so
    // "12" and a newline give 1, then 12.
    uint64_t version = 0;
    for (size_t i = at + key.size(); i < text.size() && text[i] >= '0' && text[i] <= '9' && version < UINT64_MAX / 10;
         ++i)
        version = version * 10 + uint64_t(text[i] - '0');
    return version;
}
