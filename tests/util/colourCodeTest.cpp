/*
 * Runs ColourCodeLength over texts with and without a leading code, both with and without asking
 * for the colour.
 */
#include <gtest/gtest.h>

#include "util/colourCode.h"

TEST(ColourCode, OnlyWholeLowerCaseCodesAreCodes)
{
    struct Case
    {
        const char* text;
        int length;
        uint32_t colour;
    };
    // A colour code is 10 characters, "|c" and eight hex digits; the digits may be in either case,
    // the letter after the bar may not.
    const Case cases[] = {
        {"|cFF00ff80text", 10, 0xFF00FF80u},
        {"|r", 2, 0},
        {"|rest", 2, 0},
        // Cut short, other letters, upper case, no bar: drawn as written.
        {"|cFF00FF8", 0, 0},
        {"|cFF00FG80", 0, 0},
        {"|CFF00FF80", 0, 0},
        {"|R", 0, 0},
        {"|", 0, 0},
        {"c|r", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        uint32_t colour = 0;
        EXPECT_EQ(ColourCodeLength(c.text, &colour), c.length);
        EXPECT_EQ(colour, c.colour) << "only a \"|c\" code gives a colour";
        EXPECT_EQ(ColourCodeLength(c.text), c.length) << "the colour is optional";
    }
    EXPECT_EQ(ColourCodeLength(nullptr), 0);
}
