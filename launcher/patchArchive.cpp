/*
 * Unpacks the single patch held in a 7z archive, and packs such archives, by way of libarchive. On
 * the reading side ExtractPatchEntry owns the reader and the cleanup, Extract judges the entry's
 * header and what follows it, and CopyEntry moves the bytes under a size limit. The output is
 * written before the rest of the archive is known, so a late refusal relies on the outer function
 * to remove it. Both directions report failure as false with a reason in the error text.
 */
#include "launcher/patchArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstring>

#include "launcher/stdioFile.h"

namespace
{
bool Refuse(std::string& error, const std::string& reason)
{
    error = reason;
    return false;
}

// Reads what is left of the current entry into the output in pieces.
bool CopyEntry(archive* reader, StdioFile& output, uint64_t maxSize, std::string& error)
{
    unsigned char buffer[64 * 1024];
    uint64_t total = 0;
    for (;;)
    {
        // libarchive returns the number of bytes read, 0 at the end of the entry and a negative
        // value on failure, so the sign is tested before the value is added to the total.
        la_ssize_t got = archive_read_data(reader, buffer, sizeof(buffer));
        if (got == 0)
            return true;
        if (got < 0)
            return Refuse(error, std::string("The archive's entry cannot be read: ") + archive_error_string(reader));
        total += uint64_t(got);
        // The declared size was checked; this holds even when it lied.
        if (total > maxSize)
            return Refuse(error, "The archive's entry is larger than allowed");
        if (!output.Write(buffer, static_cast<uint32_t>(got)))
            return Refuse(error, "The extracted patch cannot be written");
    }
}

// Leaves a partial output file behind when it fails; ExtractPatchEntry removes it.
bool Extract(archive* reader, const char* entryName, const char* outputPath, uint64_t maxSize, std::string& error)
{
    archive_entry* entry = nullptr;
    int result = archive_read_next_header(reader, &entry);
    if (result == ARCHIVE_EOF)
        return Refuse(error, "The archive is empty");
    // Results short of a full success, warnings included, are refused as well.
    if (result != ARCHIVE_OK)
        return Refuse(error, std::string("The archive cannot be read: ") + archive_error_string(reader));
    const char* name = archive_entry_pathname(entry);
    // The name is only compared, never used as a path: the output goes where the caller said.
    if (name == nullptr || std::strcmp(name, entryName) != 0)
        return Refuse(error, std::string("The archive holds an unexpected entry: ") + (name ? name : "(no name)"));
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr ||
        archive_entry_symlink(entry) != nullptr)
        return Refuse(error, "The archive's entry is not a plain file");
    // An entry may come without a declared size; then the running total in CopyEntry is the only
    // limit.
    if (archive_entry_size_is_set(entry) && uint64_t(archive_entry_size(entry)) > maxSize)
        return Refuse(error, "The archive's entry is larger than allowed");

    StdioFile output(outputPath, "wb");
    if (!output.IsOpen())
        return Refuse(error, std::string("Cannot create ") + outputPath);
    if (!CopyEntry(reader, output, maxSize, error))
        return false;
    if (!output.Close())
        return Refuse(error, std::string("Cannot write ") + outputPath);

    // The second header must be the end of the archive. Another entry, or damage at this point,
    // refuses the file that has just been written.
    result = archive_read_next_header(reader, &entry);
    if (result == ARCHIVE_OK)
        return Refuse(error, "The archive holds more than its patch");
    if (result != ARCHIVE_EOF)
        return Refuse(error, std::string("The archive cannot be read: ") + archive_error_string(reader));
    return true;
}
} // namespace

bool ExtractPatchEntry(const char* archivePath, const char* entryName, const char* outputPath, uint64_t maxSize,
                       std::string& error)
{
    // Refused before the archive is opened, so an existing file at the output path stays as it is.
    if (entryName == nullptr || *entryName == 0 || std::strchr(entryName, '/') != nullptr)
        return Refuse(error, "No valid entry name");
    archive* reader = archive_read_new();
    if (reader == nullptr)
        return Refuse(error, "The archive reader cannot start");
    // Only the 7z format is enabled, so an archive of another format fails to be read.
    archive_read_support_format_7zip(reader);
    bool extracted = false;
    if (archive_read_open_filename(reader, archivePath, 64 * 1024) != ARCHIVE_OK)
        Refuse(error, std::string("The archive cannot be opened: ") + archive_error_string(reader));
    else
        extracted = Extract(reader, entryName, outputPath, maxSize, error);
    // The reader is freed on success and failure alike. The error string belongs to it, which is
    // why the text was copied into the error before this.
    archive_read_free(reader);
    if (!extracted)
        std::remove(outputPath);
    return extracted;
}

bool WriteArchive(const char* archivePath, const std::vector<ArchiveEntry>& entries, std::string& error)
{
    archive* writer = archive_write_new();
    if (writer == nullptr)
        return Refuse(error, "The archive writer cannot start");
    bool written = archive_write_set_format_7zip(writer) == ARCHIVE_OK &&
                   archive_write_open_filename(writer, archivePath) == ARCHIVE_OK;
    // Stops at the first entry that fails; the entry object is still freed in that pass.
    for (size_t i = 0; written && i < entries.size(); ++i)
    {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, entries[i].mName.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(entries[i].mBytes.size()));
        // A fixed time keeps archives of the same patch byte for byte equal.
        archive_entry_set_mtime(entry, 1167609600, 0);
        written = archive_write_header(writer, entry) == ARCHIVE_OK;
        // An empty entry consists of its header alone. A short write counts as a failure.
        if (written && !entries[i].mBytes.empty())
            written = archive_write_data(writer, entries[i].mBytes.data(), entries[i].mBytes.size()) ==
                      static_cast<la_ssize_t>(entries[i].mBytes.size());
        archive_entry_free(entry);
    }
    if (!written)
        error = std::string("The archive cannot be written: ") + archive_error_string(writer);
    // The close runs even after a failure, since it stands first in the condition. Its own message
    // is set only when all went well until then, so the earlier reason is kept.
    if (archive_write_close(writer) != ARCHIVE_OK && written)
    {
        written = false;
        error = "The archive cannot be finished";
    }
    archive_write_free(writer);
    if (!written)
        std::remove(archivePath);
    return written;
}
