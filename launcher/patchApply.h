#pragma once

#include <cstdint>

#include "util/string.h"

class LauncherFile;

// A patch (".pat") describes a new file as pieces, each copied from the old
// file or given literally. All numbers are little-endian, without alignment:
//
//   u32 (ignored), u32 block count + 0x80000000 (mod 2^32), the blocks.
//   A block: u32 operation count, 16 bytes, 16 bytes, u32 (the last three
//   ignored), then its operations.
//   An operation is a code byte and what the code names:
//     1, 2, 3: u8, u16 or u32 length, u32 offset: that many bytes of the old
//              file from that offset (from its start);
//     5, 6, 7: u8, u16 or u32 length, then that many literal bytes;
//     any other code: nothing (it still counts as an operation).
//
// The new file is all operations' output in order. Patches come from the
// network, so nothing in one is trusted: lengths, offsets and counts are
// checked against what the patch and the old file hold, and a patch that
// lies is refused with a log line.

// The largest file a patch may produce; the format's 32-bit offsets describe
// no more.
constexpr uint64_t kMaxPatchedFileSize = 0x7FFFFFFFu;

// Applies the patch to the source, writing the new file to output from its
// current position. False with the reason in error (also logged) when the
// patch is cut short, names bytes outside the source, would produce more than
// maxOutputSize bytes (checked before each piece is written), or the output
// cannot be written; output then holds a partial result that the caller must
// discard.
bool ApplyPatch(LauncherFile& patch, LauncherFile& source, LauncherFile& output, String& error,
                uint64_t maxOutputSize = kMaxPatchedFileSize);

// The same over files: writes the new file to outputPath. On any failure no
// output file is left behind; the source is never written.
bool ApplyPatch(const char* patchPath, const char* sourcePath, const char* outputPath, String& error);

// Brings the file at filePath forward with the patch: the result is written
// to filePath + ".new", its file hash (fileHash.h, over the whole content) is
// compared with expectedHash, and only a match replaces the old file, by one
// rename over it. On any failure the old file is left as it was and the
// temporary file is removed.
bool ApplyPatchAndReplace(const char* patchPath, const char* filePath, const char* expectedHash, String& error);
