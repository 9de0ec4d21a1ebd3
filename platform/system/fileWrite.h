#pragma once

#include <cstddef>

// Appends the bytes to the file (created when missing) in one system write, so
// that texts appended by several threads or processes at once never tear.
bool AppendBytesToFile(const char* path, const void* data, size_t size);

// Creates the file, or cuts it to zero length when it exists.
bool EmptyFile(const char* path);
