/*
 * Recognises a colour code at the start of a text.
 */
#include "util/colourCode.h"

#include "util/hexDigits.h"

int ColourCodeLength(const char* text, uint32_t* colour)
{
    if (text == nullptr || text[0] != '|')
        return 0;
    if (text[1] == 'r')
        return 2;
    if (text[1] != 'c')
        return 0;
    uint32_t value = 0;
    if (!ReadHexDigits(text + 2, 8, value))
        return 0;
    // Reached only after the digits were read, so a failure leaves colour untouched.
    if (colour != nullptr)
        *colour = value;
    return 10;
}
