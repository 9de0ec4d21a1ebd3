/*
 * Text with inline colour codes is scanned here from left to right, with ColourCodeLength deciding
 * at each position whether a code starts. ParseColouredText turns the codes into coloured runs,
 * and StripColourCodes drops them.
 */
#include "platform/gui/guiColourText.h"

#include "util/hexDigits.h"

namespace
{
uint32_t ScaleAlpha(uint32_t colour, uint32_t base)
{
    // Adding 127 rounds to nearest: 0x80 scaled by 0x80 gives 0x40, and a base alpha of 255
    // changes nothing.
    uint32_t alpha = ((colour >> 24) * (base >> 24) + 127) / 255;
    return (alpha << 24) | (colour & 0x00FFFFFF);
}
} // namespace

int ColourCodeLength(const char* text, uint32_t* colour)
{
    // Returns the characters to skip: 2 for "|r", 10 for a full colour code, 0 for plain text. The
    // colour is written only for the 10.
    if (text == nullptr || text[0] != '|')
        return 0;
    if (text[1] == 'r')
        return 2;
    if (text[1] != 'c')
        return 0;
    uint32_t value = 0;
    if (!ReadHexDigits(text + 2, 8, value))
        return 0;
    if (colour != nullptr)
        *colour = value;
    return 10;
}

std::vector<GUITextLine> ParseColouredText(const char* text, uint32_t baseColour)
{
    // There is at least one line, even for null or empty text, so lines.back() is valid.
    std::vector<GUITextLine> lines(1);
    if (text == nullptr)
        return lines;
    uint32_t colour = baseColour;
    GUITextRun run;
    run.mColour = colour;
    auto flush = [&]()
    {
        if (!run.mText.empty())
            lines.back().mRuns.push_back(run);
        run.mText.clear();
        run.mColour = colour;
    };
    for (const char* p = text; *p != 0;)
    {
        uint32_t code = 0;
        const int length = ColourCodeLength(p, &code);
        if (length > 0)
        {
            flush();
            // Scaling starts from the base each time, so successive codes do not compound their
            // alphas.
            colour = length == 10 ? ScaleAlpha(code, baseColour) : baseColour;
            // The flush above gave the new run the old colour, so it is set again.
            run.mColour = colour;
            p += length;
        }
        else if (*p == '\n')
        {
            flush();
            lines.emplace_back();
            ++p;
        }
        else if (*p == '\r')
            ++p;
        else
            run.mText.push_back(*p++);
    }
    flush();
    return lines;
}

std::string StripColourCodes(const char* text)
{
    // Carriage returns are kept here, though ParseColouredText drops them.
    std::string out;
    if (text == nullptr)
        return out;
    for (const char* p = text; *p != 0;)
    {
        const int length = ColourCodeLength(p);
        if (length > 0)
            p += length;
        else
            out.push_back(*p++);
    }
    return out;
}
