#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The patch server packs each patch into a 7z archive of exactly one entry,
// named after the patch. Archives come from the network: only that one entry
// is taken, as a plain file, never a link or a folder; an archive holding
// anything else is refused whole.

// Extracts the entry named entryName (a bare file name) to outputPath. False,
// with the reason in error and no output file left, when the archive cannot
// be read, its first entry is not that plain file, the entry is larger than
// maxSize, or any other entry follows it.
bool ExtractPatchEntry(const char* archivePath, const char* entryName, const char* outputPath, uint64_t maxSize,
                       std::string& error);

struct ArchiveEntry
{
    std::string mName;
    std::vector<unsigned char> mBytes;
};

// Writes a 7z archive of the entries, in order (the publisher's tool; tests
// make hostile archives with it too). False with the reason in error.
bool WriteArchive(const char* archivePath, const std::vector<ArchiveEntry>& entries, std::string& error);
