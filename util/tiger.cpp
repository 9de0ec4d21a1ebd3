/*
 * Hashes messages to 192 bits by running 64-byte blocks through a compression function that looks
 * up four 256-entry boxes. TigerHash puts the fixed initial state into digest, compresses each
 * full block into it, then pads the tail, appends the bit length and compresses once or twice
 * more. The boxes are generated on first use and only read afterwards. Their generator calls
 * Compress on the half-finished boxes, so a change to the rounds alters the boxes as well as the
 * digests.
 */
#include "util/tiger.h"

#include <cstring>

namespace
{
constexpr uint64_t kInitialState[3] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0xF096A5B4C3B2E187ull};

// The four S-boxes, t1 to t4 one after the other.
struct SBoxes
{
    uint64_t mEntries[4 * 256];
};

inline uint64_t LoadLittleEndian(const unsigned char* bytes)
{
    // Going from the last byte down leaves bytes[0] lowest, whatever the host's byte order or the
    // pointer's alignment.
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
    {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The even bytes of c pick the entries for a and the odd bytes those for b, with the boxes in
// reverse order. The unsigned arithmetic wraps modulo 2^64, and the digest depends on that.
inline void Round(const uint64_t* t, uint64_t& a, uint64_t& b, uint64_t& c, uint64_t x, uint64_t multiplier)
{
    const uint64_t* t1 = t;
    const uint64_t* t2 = t + 256;
    const uint64_t* t3 = t + 512;
    const uint64_t* t4 = t + 768;
    c ^= x;
    a -= t1[c & 0xFF] ^ t2[(c >> 16) & 0xFF] ^ t3[(c >> 32) & 0xFF] ^ t4[(c >> 48) & 0xFF];
    b += t4[(c >> 8) & 0xFF] ^ t3[(c >> 24) & 0xFF] ^ t2[(c >> 40) & 0xFF] ^ t1[(c >> 56) & 0xFF];
    b *= multiplier;
}

inline void Pass(const uint64_t* t, uint64_t& a, uint64_t& b, uint64_t& c, const uint64_t* x, uint64_t multiplier)
{
    Round(t, a, b, c, x[0], multiplier);
    Round(t, b, c, a, x[1], multiplier);
    Round(t, c, a, b, x[2], multiplier);
    Round(t, a, b, c, x[3], multiplier);
    Round(t, b, c, a, x[4], multiplier);
    Round(t, c, a, b, x[5], multiplier);
    Round(t, a, b, c, x[6], multiplier);
    Round(t, b, c, a, x[7], multiplier);
}

// Works in place, and later steps read words that earlier ones have changed, so the statements
// cannot be reordered.
inline void KeySchedule(uint64_t* x)
{
    x[0] -= x[7] ^ 0xA5A5A5A5A5A5A5A5ull;
    x[1] ^= x[0];
    x[2] += x[1];
    x[3] -= x[2] ^ ((~x[1]) << 19);
    x[4] ^= x[3];
    x[5] += x[4];
    x[6] -= x[5] ^ ((~x[4]) >> 23);
    x[7] ^= x[6];
    x[0] += x[7];
    x[1] -= x[0] ^ ((~x[7]) << 19);
    x[2] ^= x[1];
    x[3] += x[2];
    x[4] -= x[3] ^ ((~x[2]) >> 23);
    x[5] ^= x[4];
    x[6] += x[5];
    x[7] -= x[6] ^ 0x0123456789ABCDEFull;
}

void Compress(const uint64_t* t, const unsigned char* block, uint64_t* state)
{
    uint64_t x[8];
    for (int i = 0; i < 8; ++i)
    {
        x[i] = LoadLittleEndian(block + 8 * i);
    }
    uint64_t a = state[0];
    uint64_t b = state[1];
    uint64_t c = state[2];
    Pass(t, a, b, c, x, 5);
    KeySchedule(x);
    Pass(t, c, a, b, x, 7);
    KeySchedule(x);
    Pass(t, b, c, a, x, 9);
    // The old state is folded into the result with a different operation per word, so it must stay
    // untouched until here.
    state[0] = a ^ state[0];
    state[1] = b - state[1];
    state[2] = c + state[2];
}

inline unsigned char ByteOf(uint64_t value, int index)
{
    return static_cast<unsigned char>(value >> (8 * index));
}

inline void SetByteOf(uint64_t& value, int index, unsigned char byte)
{
    value = (value & ~(uint64_t(0xFF) << (8 * index))) | (uint64_t(byte) << (8 * index));
}

// The S-boxes are not typed in: they come out of their published generation
// procedure, five passes of byte swaps driven by the compression function of
// the boxes built so far over a fixed 64-byte text.
SBoxes GenerateSBoxes()
{
    static const char kSeedText[] = "Tiger - A Fast New Hash Function, by Ross Anderson and Eli Biham";
    static_assert(sizeof(kSeedText) == 65, "the seed text is one 64-byte block");

    SBoxes boxes;
    uint64_t* table = boxes.mEntries;
    for (int i = 0; i < 1024; ++i)
    {
        uint64_t entry = 0;
        for (int column = 0; column < 8; ++column)
        {
            // Every column starts as the identity: entry 258 becomes 0x0202020202020202.
            SetByteOf(entry, column, static_cast<unsigned char>(i & 0xFF));
        }
        table[i] = entry;
    }

    uint64_t state[3] = {kInitialState[0], kInitialState[1], kInitialState[2]};
    // Starting at 2 makes the first step run Compress before any state word is used; each run then
    // serves up to three steps, one word each.
    int abc = 2;
    for (int pass = 0; pass < 5; ++pass)
    {
        for (int i = 0; i < 256; ++i)
        {
            for (int box = 0; box < 1024; box += 256)
            {
                if (++abc == 3)
                {
                    abc = 0;
                    Compress(table, reinterpret_cast<const unsigned char*>(kSeedText), state);
                }
                for (int column = 0; column < 8; ++column)
                {
                    // The partner lies in the same box and column, so each column stays a
                    // permutation of the 256 byte values.
                    int other = box + ByteOf(state[abc], column);
                    unsigned char swap = ByteOf(table[box + i], column);
                    SetByteOf(table[box + i], column, ByteOf(table[other], column));
                    SetByteOf(table[other], column, swap);
                }
            }
        }
    }
    return boxes;
}

const uint64_t* GetSBoxes()
{
    // The language runs this initialiser once even when several threads arrive together.
    static const SBoxes kBoxes = GenerateSBoxes();
    return kBoxes.mEntries;
}
} // namespace

void TigerCompress(const unsigned char block[64], uint64_t state[3])
{
    Compress(GetSBoxes(), block, state);
}

void TigerHash(const void* data, size_t length, uint64_t digest[3])
{
    const uint64_t* t = GetSBoxes();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    digest[0] = kInitialState[0];
    digest[1] = kInitialState[1];
    digest[2] = kInitialState[2];

    unsigned char block[64];
    size_t done = 0;
    // done never exceeds length, so the subtraction cannot wrap, while done + 64 could.
    for (; length - done >= 64; done += 64)
    {
        for (int j = 0; j < 64; ++j)
        {
            block[j ^ 7] = bytes[done + j];
        }
        Compress(t, block, digest);
    }

    int j = 0;
    for (; done + j < length; ++j)
    {
        block[j ^ 7] = bytes[done + j];
    }
    // The tail holds at most 63 bytes, so the pad byte fits. A 3-byte tail fills indices 7, 6 and
    // 5, the pad goes to 4 and the zeros to 3 down to 0.
    block[j++ ^ 7] = 0x01;
    for (; (j & 7) != 0; ++j)
    {
        block[j ^ 7] = 0;
    }
    // j is now a multiple of 8. A 55-byte tail gives 56 and leaves room for the length; a 56-byte
    // tail gives 64, so the length goes into a further block.
    if (j > 56)
    {
        for (; j < 64; ++j)
        {
            block[j] = 0;
        }
        Compress(t, block, digest);
        j = 0;
    }
    for (; j < 56; ++j)
    {
        block[j] = 0;
    }
    uint64_t bits = static_cast<uint64_t>(length) << 3;
    for (int i = 0; i < 8; ++i)
    {
        block[56 + i] = ByteOf(bits, i);
    }
    Compress(t, block, digest);
}

void TigerHash(const void* data, unsigned lengthLow, unsigned lengthHigh, uint64_t digest[3])
{
    TigerHash(data, static_cast<size_t>((static_cast<uint64_t>(lengthHigh) << 32) | lengthLow), digest);
}

String TigerDigestText(const uint64_t digest[3])
{
    static const char kDigits[] = "0123456789abcdef";
    char text[49];
    for (int word = 0; word < 3; ++word)
    {
        for (int i = 0; i < 8; ++i)
        {
            unsigned char byte = ByteOf(digest[word], i);
            text[word * 16 + i * 2] = kDigits[byte >> 4];
            text[word * 16 + i * 2 + 1] = kDigits[byte & 0xF];
        }
    }
    text[48] = 0;
    return String(text);
}

String HexDigestString(const char* text)
{
    uint64_t digest[3];
    TigerHash(text != nullptr ? text : "", static_cast<size_t>(String::TextLength(text)), digest);
    return TigerDigestText(digest);
}
