#pragma once

// CRC-32 of IEEE 802.3 (reflected, initial value all ones, result
// complemented). Names of skills, actions, effects, animation scripts and
// sounds travel on the wire as this value, so it must match on every peer.

struct Crc32Table
{
    unsigned mEntries[256];
};

// Fills a table for the polynomial given MSB first (0x04C11DB7 for the
// standard CRC-32): each entry is computed on the bit-reversed index and
// stored bit-reversed, which gives the usual reflected table.
void BuildCrc32Table(Crc32Table& table, unsigned polynomial);

// The table of the standard polynomial; it is ready before any code runs,
// so hashes taken during static initialisation are right too.
const Crc32Table& GetCrc32Table();

unsigned Crc32(const Crc32Table& table, const void* data, unsigned length);
unsigned Crc32(const void* data, unsigned length);
// The hash of a name: its characters without the terminating zero; null
// hashes as the empty text.
unsigned Crc32(const char* text);
