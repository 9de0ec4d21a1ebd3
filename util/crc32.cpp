/*
 * Computes CRC-32 values one byte at a time from a 256-entry table. MakeTable serves both the
 * compile-time standard table and the tables built at run time, and the shorter overloads pass the
 * standard table to the one loop that hashes.
 */
#include "util/crc32.h"

#include <cstring>

namespace
{
constexpr unsigned ReverseBits(unsigned value, int bits)
{
    unsigned result = 0;
    for (int i = 0; i < bits; ++i)
    {
        result = (result << 1) | ((value >> i) & 1);
    }
    return result;
}

constexpr Crc32Table MakeTable(unsigned polynomial)
{
    Crc32Table table{};
    for (unsigned i = 0; i < 256; ++i)
    {
        unsigned value = ReverseBits(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit)
        {
            // Division without carries: when the top bit shifted out is one, the polynomial is
            // subtracted, which here is an exclusive or.
            value = (value & 0x80000000u) != 0 ? (value << 1) ^ polynomial : value << 1;
        }
        table.mEntries[i] = ReverseBits(value, 32);
    }
    return table;
}

constexpr Crc32Table kStandardTable = MakeTable(0x04C11DB7u);
static_assert(kStandardTable.mEntries[1] == 0x77073096u, "the reflected table of 0xEDB88320");
} // namespace

void BuildCrc32Table(Crc32Table& table, unsigned polynomial)
{
    table = MakeTable(polynomial);
}

const Crc32Table& GetCrc32Table()
{
    return kStandardTable;
}

unsigned Crc32(const Crc32Table& table, const void* data, unsigned length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned crc = 0xFFFFFFFFu;
    for (unsigned i = 0; i < length; ++i)
    {
        // The low byte of crc and the input byte pick the entry; the other 24 bits move down. With
        // length 0 the loop is skipped and the result is 0.
        crc = table.mEntries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

unsigned Crc32(const void* data, unsigned length)
{
    return Crc32(kStandardTable, data, length);
}

unsigned Crc32(const char* text)
{
    if (text == nullptr)
    {
        return Crc32(kStandardTable, "", 0);
    }
    return Crc32(kStandardTable, text, static_cast<unsigned>(strlen(text)));
}
