#pragma once

#include <cstddef>

// Putting a finished file in place so that a crash or a power cut leaves
// either the old file or the whole new one under the name, never a torn one.

// Writes the file's data out to the disk (fsync). False when the file cannot
// be opened or the system reports an error.
bool SyncFileToDisk(const char* path);

// Moves from over to in one rename, after the data of from has reached the
// disk; the folder's entry is synced after the rename. Both names must lie in
// the same folder (or at least on the same file system). False, with from
// left where it was, when any step fails.
bool ReplaceFileDurably(const char* from, const char* to);

// Writes a new file that only its owner may read or write (mode 0600 from the
// moment it exists), replacing one of that name. For keys.
bool WritePrivateFile(const char* path, const void* data, size_t size);
