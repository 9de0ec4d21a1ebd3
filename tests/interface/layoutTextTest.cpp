#include "interface/layoutText.h"
#include "platform/gui/guiColourText.h"

#include "platform/graphics/fontDescription2.h"
#include "util/string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Every character 10 pixels wide plus 1 of spacing, blanks 4: a word of n
// visible letters is 11 n wide.
FontDescription2 MakeFont()
{
    FontDescription2 font;
    for (float& advance : font.mAdvance)
        advance = 10.0f;
    font.mSpacing = 1.0f;
    font.mBlankWidth = 4.0f;
    return font;
}

std::string Layout(const char* text, float width, std::vector<LayoutWord>* wordsOut = nullptr)
{
    FontDescription2 font = MakeFont();
    std::vector<LayoutWord> words;
    String out;
    LayoutText(words, &font, width, text, out);
    if (wordsOut != nullptr)
        *wordsOut = words;
    return out.GetText();
}
} // namespace

TEST(LayoutText, WrapTable)
{
    struct Case
    {
        const char* text;
        float width;
        const char* expected;
    };
    const Case cases[] = {
        {"", 100.0f, ""},
        {"ab cd", 100.0f, "ab cd"},
        // Runs of separators collapse; a tab becomes a blank.
        {"ab  cd", 100.0f, "ab cd"},
        {"ab\tcd", 100.0f, "ab cd"},
        {"  ab ", 100.0f, "ab "},
        // Narrower than every word: the blank is written before the break.
        {"a b c", 5.0f, "a \nb \nc"},
        // A word wider than the line stands alone on its line.
        {"abcdefghijkl xy", 50.0f, "abcdefghijkl \nxy"},
        // Line width counts a blank after every word: 22 + 4 + 22 = 48 fits
        // exactly; one more letter does not.
        {"ab cd", 48.0f, "ab cd"},
        {"ab cde", 48.0f, "ab \ncde"},
        // Colour codes are copied but do not count: four visible letters.
        {"|cFFFF0000abcd|r ef", 70.0f, "|cFFFF0000abcd|r ef"},
        {"|cFFFF0000abcd|r ef", 60.0f, "|cFFFF0000abcd|r \nef"},
        // A line break ends a word but writes nothing.
        {"ab\ncd", 100.0f, "abcd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layout(c.text, c.width), c.expected) << "text \"" << c.text << "\" width " << c.width;
}

TEST(LayoutText, WordsMeasureOnlyVisibleCharacters)
{
    std::vector<LayoutWord> words;
    Layout("|cFF00FF00go|r |x\r", 100.0f, &words);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].start, 0);
    EXPECT_EQ(words[0].end, 14);
    EXPECT_FLOAT_EQ(words[0].width, 22.0f);
    EXPECT_FLOAT_EQ(words[0].blankWidth, 4.0f);
    // A bar before any other letter is an ordinary character.
    EXPECT_FLOAT_EQ(words[1].width, 22.0f);
    EXPECT_FLOAT_EQ(words[1].blankWidth, 0.0f);

    // The word list is emptied by each call; the output is not.
    FontDescription2 font = MakeFont();
    String out("x");
    LayoutText(words, &font, 100.0f, "", out);
    EXPECT_TRUE(words.empty());
    EXPECT_STREQ(out.GetText(), "x");
}

// The renderer draws a "|c" without its eight digits as written, so the
// layout measures every character of it: the words fit where they are drawn.
TEST(LayoutText, ACodeCutShortIsMeasuredAsItIsDrawn)
{
    std::vector<LayoutWord> words;
    EXPECT_EQ(Layout("ab|cFF", 100.0f, &words), "ab|cFF");
    ASSERT_EQ(words.size(), 1u);
    EXPECT_FLOAT_EQ(words[0].width, 66.0f);
    EXPECT_EQ(StripColourCodes("ab|cFF"), "ab|cFF");
    EXPECT_EQ(StripColourCodes("|cFF00FF00go|r|CFF00FF00"), "go|CFF00FF00");
}
