#pragma once

#include <string>
#include <vector>

#include "launcher/patchArchive.h"
#include "launcher/updateManifest.h"

// The publisher's side of an update: what a patch server's folder holds. A
// patch for a file is filed under the old file's hash as hash + ".7z", an
// archive of the one entry hash + ".pat"; a replacement launcher under
// "Launcher_" + the version it replaces; and the signed list naming them all
// as "update.manifest".

// The hash a file's state is named by: the package hash for names ending in
// ".pkg", the file hash otherwise (fileHash.h).
std::string UpdateHashOf(const std::string& fileName, const char* path);

// Packs archiveEntries into folder/<hash of the old file>.7z and fills the
// list entry for it, with newPath's digest as the result the launcher checks.
// An old path of null stands for a file the installation does not have yet
// (filed under the failure hash, patched from nothing).
bool PublishArchive(const std::string& folder, const std::string& fileName, const char* oldPath, const char* newPath,
                    const std::vector<ArchiveEntry>& archiveEntries, ManifestPatch& entry, std::string& error);
// The patch from oldPath (null: from nothing) to newPath, packed as it should be.
bool PublishPatch(const std::string& folder, const std::string& fileName, const char* oldPath, const char* newPath,
                  ManifestPatch& entry, std::string& error);
// Copies the launcher program to folder/Launcher_<version>.
bool PublishLauncher(const std::string& folder, const std::string& version, const char* path, ManifestLauncher& entry,
                     std::string& error);
// Writes folder/update.manifest signed with the secret key, numbered version.
bool PublishManifest(const std::string& folder, uint64_t version, const std::vector<ManifestLauncher>& launchers,
                     const std::vector<ManifestPatch>& patches, const unsigned char secretKey[kUpdateSecretKeySize],
                     std::string& error);

// The version of the list folder/update.manifest holds (not checked against
// a key: the publisher's own folder), 0 when there is none or it has none.
uint64_t PublishedVersion(const std::string& folder);

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes);
bool WriteWholeFile(const char* path, const void* data, size_t size);
