#pragma once

#include <cstddef>
#include <vector>

#include "util/string.h"

// Makes patches in the format patchApply.h reads: the new file as copies of
// runs it shares with the old file and literal bytes for the rest. Runs are
// found through a table of the old file's 16-byte windows, so a patch is
// small where the files share long stretches, in any order.

// The patch that turns oldData into newData. Both must be at most
// kMaxPatchedFileSize bytes long.
std::vector<unsigned char> MakePatch(const unsigned char* oldData, size_t oldSize, const unsigned char* newData,
                                     size_t newSize);

// The same over files; false with the reason in error (also logged) when a
// file cannot be read, is too large, or the patch cannot be written.
bool MakePatchFile(const char* oldPath, const char* newPath, const char* patchPath, String& error);
