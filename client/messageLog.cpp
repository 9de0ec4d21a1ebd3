/*
 * Keeps a fixed number of coloured text lines with their ages and turns them into one string for
 * display. Init sets the count, Add puts a line at the front, Age moves time on, and Format
 * decides from each age how a line is shown.
 */
#include "client/messageLog.h"

#include <cstdio>

void MessageLog::Init(int count)
{
    mLines.assign(count > 0 ? size_t(count) : 0, Line());
}

void MessageLog::Add(const char* text, uint32_t colour)
{
    if (mLines.empty())
        return;
    // Copying runs from the end, so each line is moved on before it is overwritten.
    for (size_t i = mLines.size() - 1; i > 0; --i)
        mLines[i] = mLines[i - 1];
    mLines[0].mText = text != nullptr ? text : "";
    mLines[0].mColour = colour;
    mLines[0].mAge = 0.0f;
}

void MessageLog::Age(float seconds)
{
    for (Line& line : mLines)
        line.mAge += seconds;
}

const char* MessageLog::Format()
{
    mText.clear();
    char code[16];
    for (size_t i = mLines.size(); i-- > 0;)
    {
        const Line& line = mLines[i];
        if (!line.mText.empty() && line.mAge <= 19.0f)
        {
            if (line.mColour != kNoColour)
            {
                snprintf(code, sizeof code, "|cFF%06X", unsigned(line.mColour & 0xFFFFFF));
                mText += code;
                mText += line.mText;
                mText += "|r";
            }
            else
            {
                mText += line.mText;
            }
        }
        else if (!line.mText.empty() && line.mAge < 20.0f)
        {
            // The twentieth second fades the line out through its alpha digits.
            const unsigned alpha = unsigned((20.0f - line.mAge) * 255.0f) & 0xFF;
            // An age of 19.5 gives alpha 127, written 7F; a line without a colour fades as white,
            // FFFFFF.
            snprintf(code, sizeof code, "|c%02X%06X", alpha, unsigned(line.mColour & 0xFFFFFF));
            mText += code;
            mText += line.mText;
            mText += "|r";
        }
        mText += '\n';
    }
    // The pointer holds only until the next Format, which reuses mText.
    return mText.c_str();
}
