/*
 * Wraps text in two passes. The first splits it at separators into words, measuring each with the
 * font's scaled advances and leaving colour codes out of the width; the second copies the words to
 * the output and puts a line break before one that would not fit.
 */
#include "interface/layoutText.h"

#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiColourText.h"
#include "util/string.h"

#include <cassert>

namespace
{
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

void LayoutText(std::vector<LayoutWord>& words, const FontDescription2* font, float maxWidth, const char* text,
                String& output)
{
    assert(font != nullptr && "LayoutText needs a font");
    words.clear();
    if (text == nullptr || text[0] == '\0')
        return;

    const float scale = font->mScale;
    const float blank = font->mBlankWidth * scale;
    LayoutWord word;
    int skip = 0;
    int i = 0;
    for (; text[i] != '\0'; ++i)
    {
        const char c = text[i];
        // Separators inside a colour code cannot occur in well-formed text;
        // a cut-off code still ends at the separator.
        if (IsSeparator(c))
        {
            skip = 0;
            if (word.start >= 0)
            {
                word.end = i;
                word.blankWidth = (c == ' ' || c == '\t') ? blank : 0.0f;
                words.push_back(word);
                word = LayoutWord();
            }
            continue;
        }
        // A colour code also starts a word, so it is copied along with the letters that follow it.
        if (word.start < 0)
            word.start = i;
        if (skip > 0)
        {
            --skip;
            continue;
        }
        const int code = ColourCodeLength(text + i);
        if (code > 0)
        {
            // The loop's own step passes the first character, so a code of 10 characters leaves 9
            // to skip.
            skip = code - 1;
            continue;
        }
        const unsigned char index = static_cast<unsigned char>(c);
        word.width += (font->mAdvance[index] + font->mSpacing) * scale;
    }
    if (word.start >= 0)
    {
        word.end = i;
        word.blankWidth = 0.0f;
        words.push_back(word);
    }

    float lineWidth = 0.0f;
    for (const LayoutWord& w : words)
    {
        // An empty line takes its word whatever the width, which avoids a break before a word that
        // is too wide.
        if (lineWidth + w.width > maxWidth && lineWidth != 0.0f)
        {
            output.AppendChar('\n');
            lineWidth = 0.0f;
        }
        output.AppendRange(text, unsigned(w.start), unsigned(w.end));
        if (w.blankWidth > 0.0f)
            output.AppendChar(' ');
        // The blank is counted ahead for the next word. With a limit of 90 and a blank of 5, words
        // of 40 and 40 fit (45 + 40 = 85); a third of 10 wraps, as 90 + 10 exceeds 90.
        lineWidth += blank + w.width;
    }
}
