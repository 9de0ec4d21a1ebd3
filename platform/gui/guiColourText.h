#pragma once

// ColourCodeLength, which the runs are cut with.
#include "util/colourCode.h"

#include <cstdint>
#include <string>
#include <vector>

// A piece of one line of text in one colour.
struct GUITextRun
{
    std::string mText;
    uint32_t mColour = 0xFFFFFFFF;
};

// One line of text cut into runs by its colour codes.
struct GUITextLine
{
    std::vector<GUITextRun> mRuns;
};

// Cuts a text into lines at line feeds and every line into runs at its
// colour codes: "|cAARRGGBB" switches to that colour, "|r" back to the base
// colour. A colour lasts across line feeds. The alpha of a code is scaled by
// the base colour's alpha, so that fading an element fades its coloured text
// too. A "|c" without eight hexadecimal digits after it is shown as written.
std::vector<GUITextLine> ParseColouredText(const char* text, uint32_t baseColour);

// The text without its colour codes (line feeds kept).
std::string StripColourCodes(const char* text);
