#pragma once

#include <cstddef>

// Appends the bytes to the file (created when missing) in one system write, so
// that texts appended by several threads or processes at once never tear.
bool AppendBytesToFile(const char* path, const void* data, size_t size);

// Creates the file, or cuts it to zero length when it exists.
bool EmptyFile(const char* path);

// Creates the file only when nothing of that name exists yet, so that of
// several writers wanting the same new name exactly one gets it. existed
// tells a name taken already from a file that cannot be made at all.
bool CreateNewFile(const char* path, bool& existed);

// Whether files can be made in the folder: it is made when missing, then a
// probe file is made and removed again (the only test that also holds for
// a read-only file system and for the superuser).
bool FolderIsWritable(const char* path);
