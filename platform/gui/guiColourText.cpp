#include "platform/gui/guiColourText.h"

namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads "|cAARRGGBB" at p; false when it is not a complete code.
bool ReadColourCode(const char* p, uint32_t& colour)
{
    if (p[0] != '|' || (p[1] != 'c' && p[1] != 'C'))
        return false;
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i)
    {
        int digit = HexValue(p[2 + i]);
        if (digit < 0)
            return false;
        value = (value << 4) | uint32_t(digit);
    }
    colour = value;
    return true;
}

uint32_t ScaleAlpha(uint32_t colour, uint32_t base)
{
    uint32_t alpha = ((colour >> 24) * (base >> 24) + 127) / 255;
    return (alpha << 24) | (colour & 0x00FFFFFF);
}
} // namespace

std::vector<GUITextLine> ParseColouredText(const char* text, uint32_t baseColour)
{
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
        if (ReadColourCode(p, code))
        {
            flush();
            colour = ScaleAlpha(code, baseColour);
            run.mColour = colour;
            p += 10;
        }
        else if (p[0] == '|' && (p[1] == 'r' || p[1] == 'R'))
        {
            flush();
            colour = baseColour;
            run.mColour = colour;
            p += 2;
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
    std::string out;
    if (text == nullptr)
        return out;
    for (const char* p = text; *p != 0;)
    {
        uint32_t code = 0;
        if (ReadColourCode(p, code))
            p += 10;
        else if (p[0] == '|' && (p[1] == 'r' || p[1] == 'R'))
            p += 2;
        else
            out.push_back(*p++);
    }
    return out;
}
