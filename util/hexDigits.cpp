/*
 * Reads hexadecimal text into integers; both readers pass each character through HexDigitValue and
 * shift the digit in as four bits.
 */
#include "util/hexDigits.h"

#include <cassert>

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ReadHexDigits(const char* text, int count, uint32_t& value)
{
    assert(count >= 0 && count <= 8 && "ReadHexDigits reads at most eight digits");
    if (text == nullptr)
        return false;
    uint32_t read = 0;
    for (int i = 0; i < count; ++i)
    {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return false;
        // For "1f" this gives 1, then 1 * 16 + 15 = 31.
        read = (read << 4) | uint32_t(digit);
    }
    // Stored only once every digit has passed, which keeps value untouched on failure.
    value = read;
    return true;
}

uint64_t ReadHexNumber(const char*& c, const char* end)
{
    uint64_t value = 0;
    for (; c < end; ++c)
    {
        const int digit = HexDigitValue(*c);
        if (digit < 0)
            break;
        value = (value << 4) | uint64_t(digit);
    }
    return value;
}
