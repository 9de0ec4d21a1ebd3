/*
 * Hashes a block of bytes by adding twelve at a time to three words and mixing these after each
 * group. The last bytes, eleven at most, and the length go in before a final mix, and the third
 * word is the result.
 */
#include "util/hashBytes.h"

namespace
{
// clang-format off
inline void Mix(unsigned& a, unsigned& b, unsigned& c)
{
    // Each step changes one word by the other two and could be undone, so different states stay
    // different.
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}
// clang-format on

inline unsigned Word(const unsigned char* k)
{
    // Built byte by byte, so the data needs no alignment and the result does not depend on the
    // machine's byte order.
    return k[0] | (unsigned(k[1]) << 8) | (unsigned(k[2]) << 16) | (unsigned(k[3]) << 24);
}
} // namespace

unsigned HashBytes(const void* data, unsigned length, unsigned initialValue)
{
    const unsigned char* k = static_cast<const unsigned char*>(data);
    unsigned a = 0x9E3779B9u;
    unsigned b = 0x9E3779B9u;
    unsigned c = initialValue;
    unsigned left = length;
    while (left >= 12)
    {
        a += Word(k);
        b += Word(k + 4);
        c += Word(k + 8);
        Mix(a, b, c);
        k += 12;
        left -= 12;
    }
    c += length;
    // The lowest byte of c is taken by the length.
    // clang-format off
    switch (left)
    {
    // Each case falls into the next: with 5 bytes left, k[4] goes to b and k[3] to k[0] go to a.
    case 11: c += unsigned(k[10]) << 24; [[fallthrough]];
    case 10: c += unsigned(k[9]) << 16; [[fallthrough]];
    case 9: c += unsigned(k[8]) << 8; [[fallthrough]];
    case 8: b += unsigned(k[7]) << 24; [[fallthrough]];
    case 7: b += unsigned(k[6]) << 16; [[fallthrough]];
    case 6: b += unsigned(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += unsigned(k[3]) << 24; [[fallthrough]];
    case 3: a += unsigned(k[2]) << 16; [[fallthrough]];
    case 2: a += unsigned(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    default: break;
    }
    // clang-format on
    Mix(a, b, c);
    return c;
}
