#pragma once

#include <cstddef>
#include <cstdint>

#include "util/string.h"

// The Tiger digest (192 bits) in this program's own byte arrangement: within
// every 64-byte block, message byte j sits at index j XOR 7, and so do the
// pad byte 0x01 and the zeros completing its 8-byte word; the bit length in
// the last 8 bytes is stored as it is. Cached files and the launcher's patch
// names are made from these digests, so they must not change; they differ
// from the published Tiger test vectors.

// The Tiger compression function: the block is read as eight little-endian
// 64-bit words.
void TigerCompress(const unsigned char block[64], uint64_t state[3]);

// The digest of a message of lengthHigh * 2^32 + lengthLow bytes.
void TigerHash(const void* data, unsigned lengthLow, unsigned lengthHigh, uint64_t digest[3]);
void TigerHash(const void* data, size_t length, uint64_t digest[3]);

// The 48-character text form: the 24 digest bytes in memory order (each
// word least significant byte first), two lower-case hex digits per byte.
String TigerDigestText(const uint64_t digest[3]);

// The text form of the digest of a text's characters (without its zero).
String HexDigestString(const char* text);
