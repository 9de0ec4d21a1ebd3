#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "util/crc32.h"
#include "util/hashBytes.h"
#include "util/tiger.h"

TEST(Crc32, StandardCheckValues)
{
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(Crc32(static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // Case matters: names are hashed as they are written.
    EXPECT_NE(Crc32("Idle"), Crc32("idle"));

    Crc32Table table;
    BuildCrc32Table(table, 0x04C11DB7u);
    EXPECT_EQ(memcmp(&table, &GetCrc32Table(), sizeof(table)), 0);
    EXPECT_EQ(table.mEntries[255], 0x2D02EF8Du);
}

namespace
{
std::string TigerText(const std::string& message)
{
    uint64_t digest[3];
    TigerHash(message.data(), message.size(), digest);
    return TigerDigestText(digest).GetText();
}
} // namespace

TEST(Tiger, DigestsInTheProgramsArrangement)
{
    EXPECT_STREQ(HexDigestString("").GetText(), "9c7b07bc0d6cef60258c007177fb5f17ab019d4c02eaac3b");
    EXPECT_STREQ(HexDigestString("abc").GetText(), "7d3eb5149e799ec7f94dfa7734d835f9cd736bf7448cd139");
    EXPECT_EQ(TigerText(""), "9c7b07bc0d6cef60258c007177fb5f17ab019d4c02eaac3b");

    uint64_t split[3];
    TigerHash("abc", 3u, 0u, split);
    EXPECT_STREQ(TigerDigestText(split).GetText(), "7d3eb5149e799ec7f94dfa7734d835f9cd736bf7448cd139");
    // Cache names of two sources depend on their order.
    EXPECT_STRNE(HexDigestString("ab").GetText(), HexDigestString("ba").GetText());
}

TEST(Tiger, CompressionIsThePublishedOne)
{
    // Laid out the published way (bytes as they are), one block of "abc"
    // gives the published digest: this checks the S-boxes and the passes.
    unsigned char block[64] = {'a', 'b', 'c', 0x01};
    block[56] = 24; // the length in bits
    uint64_t state[3] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0xF096A5B4C3B2E187ull};
    TigerCompress(block, state);
    EXPECT_STREQ(TigerDigestText(state).GetText(), "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93");
}

TEST(Tiger, TailsAroundTheLengthWord)
{
    // 55 bytes leave room for the pad byte before the length; 56 do not and
    // take a second compression. Rebuild both by hand from TigerCompress.
    for (size_t length : {55u, 56u, 63u, 64u, 120u})
    {
        std::string message(length, '\0');
        for (size_t i = 0; i < length; ++i)
        {
            message[i] = static_cast<char>('A' + i % 26);
        }
        uint64_t state[3] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0xF096A5B4C3B2E187ull};
        std::string padded = message + '\x01';
        while (padded.size() % 8 != 0)
        {
            padded += '\0';
        }
        if (padded.size() % 64 > 56)
        {
            padded.append(64 - padded.size() % 64, '\0');
        }
        padded.append(56 - padded.size() % 64, '\0');
        padded.append(8, '\0'); // room for the length
        int compressions = 0;
        for (size_t done = 0; done < padded.size(); done += 64)
        {
            unsigned char block[64];
            for (int j = 0; j < 64; ++j)
            {
                block[j ^ 7] = static_cast<unsigned char>(padded[done + j]);
            }
            if (done + 64 == padded.size())
            {
                uint64_t bits = length * 8;
                for (int i = 0; i < 8; ++i)
                {
                    block[56 + i] = static_cast<unsigned char>(bits >> (8 * i));
                }
            }
            TigerCompress(block, state);
            ++compressions;
        }
        EXPECT_EQ(compressions, length % 64 < 56 ? int(length / 64) + 1 : int(length / 64) + 2) << length;
        EXPECT_EQ(TigerText(message), TigerDigestText(state).GetText()) << length;
    }
}

TEST(HashBytes, Lookup2Behaviour)
{
    const char text[] = "Four score and seven years ago";
    unsigned h0 = HashBytes(text, 30, 0);
    EXPECT_EQ(h0, HashBytes(text, 30, 0));
    EXPECT_NE(h0, HashBytes(text, 30, 1));
    EXPECT_NE(h0, HashBytes(text, 29, 0));
    // Every byte of a tail of 11 counts, in its own place.
    for (int i = 0; i < 11; ++i)
    {
        char changed[12];
        memcpy(changed, "abcdefghijk", 12);
        changed[i] ^= 1;
        EXPECT_NE(HashBytes(changed, 11, 0), HashBytes("abcdefghijk", 11, 0)) << i;
    }
    EXPECT_NE(HashBytes("", 0, 0), HashBytes("", 0, 1));
}
