#include <gtest/gtest.h>

#include "util/hexDigits.h"

// A digit is one of the 22 characters in either case and nothing else: a
// non-digit never reads as 0, upper case reads like lower case, and a byte
// that would become a digit with bit 0x20 set (0x10, 0xE6) is not one.
TEST(HexDigits, OnlyTheTwentyTwoDigitCharactersHaveAValue)
{
    const std::pair<char, int> cases[] = {
        {'0', 0},   {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},    {'g', -1},    {'G', -1},    {' ', -1},
        {'\0', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\x10', -1}, {'\x19', -1}, {'\xC1', -1}, {'\xE6', -1},
    };
    for (const auto& [character, value] : cases)
        EXPECT_EQ(HexDigitValue(character), value) << int(static_cast<unsigned char>(character));
}

TEST(HexDigits, FixedCountsAreReadWholeOrNotAtAll)
{
    struct Case
    {
        const char* text;
        int count;
        bool read;
        uint32_t value;
    };
    const Case cases[] = {
        {"FF00aa11", 8, true, 0xFF00AA11u},
        {"ffffffff", 8, true, 0xFFFFFFFFu},
        {"20", 2, true, 0x20u},
        {"4g", 2, false, 0},
        // Shorter than the count: the terminating zero ends it.
        {"FF00aa1", 8, false, 0},
        {"", 2, false, 0},
        // Only count characters are looked at.
        {"7Fzz", 2, true, 0x7Fu},
        {"x", 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        uint32_t value = 0xDEADBEEFu;
        EXPECT_EQ(ReadHexDigits(c.text, c.count, value), c.read);
        EXPECT_EQ(value, c.read ? c.value : 0xDEADBEEFu) << "a refused text leaves the value as it was";
    }
    uint32_t value = 1;
    EXPECT_FALSE(ReadHexDigits(nullptr, 2, value));
}

TEST(HexDigits, NumbersRunToTheFirstOtherCharacterOrTheEnd)
{
    struct Case
    {
        const char* text;
        size_t length;
        uint64_t value;
        size_t stop;
    };
    const Case cases[] = {
        {"7f3a-7f3b r-xp", 14, 0x7F3Au, 4},
        {"ABCdef", 6, 0xABCDEFu, 6},
        {"12345", 3, 0x123u, 3},
        {"-1", 2, 0, 0},
        {"", 0, 0, 0},
        {"ffffffffffffffff", 16, ~uint64_t(0), 16},
        {"10000000000000001", 17, 1, 17},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* p = c.text;
        EXPECT_EQ(ReadHexNumber(p, c.text + c.length), c.value);
        EXPECT_EQ(size_t(p - c.text), c.stop);
    }
}
