#pragma once

#include <cstdint>

#include "util/string.h"

class LauncherFile;

// The launcher names the state of every game file by a hash text: the 24
// bytes of a Tiger digest (util/tiger.h) as 48 upper-case hexadecimal digits.
// The patch server files the patch for a state under that name, so these
// texts must come out bit for bit the same on both sides.

// The text given to a file that cannot be opened; the patch server is asked
// for it like for any other hash.
extern const char* const kFailureHash;

// The hash of a file's whole content, read in blocks. False (out = the
// failure hash, with a log line) when the file cannot be opened.
bool GetFileHash(const char* path, String& out);

// The hash of a content package: a ZIP-style archive hashed over the stored
// CRC-32 fields of its local file headers only, walked from the start. The
// walk takes every extra field to be empty (it passes over the two bytes of
// its length unread), as the patch server's names do, and ends at the first
// other signature or where the file ends. False as for GetFileHash.
bool GetPackageHash(const char* path, String& out);

// The package hash for a path ending in ".pkg" (case matters), the file hash
// otherwise.
bool GetHash(const char* path, String& out);

// The digests behind the two hashes, over an open file from its current
// position. The package walk is false when the file is too large for the
// archive's 32-bit fields to describe.
void HashFileContent(LauncherFile& file, uint64_t digest[3]);
bool HashPackageEntries(LauncherFile& file, uint64_t digest[3]);

// The bytes as upper-case hexadecimal, two digits each: a new text of
// 2 * count + 1 characters made with new[] that the caller owns.
char* HexEncode(const void* bytes, unsigned count);
