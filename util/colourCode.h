#pragma once

#include <cstdint>

// Colour codes inside texts that are drawn: "|cAARRGGBB" switches to that
// colour, "|r" back to the colour the text started in. The font that lays
// out glyphs and the interface that cuts texts into coloured runs both read
// them here, so that what one draws as a code the other never measures as
// letters.

// The length of the colour code that starts at text: 10 for "|c" and eight
// hexadecimal digits (the colour, when asked for, is stored), 2 for "|r",
// 0 for anything else, null included. The letters are lower case: "|C" is
// no code. A "|c" cut short or followed by other characters is no code
// either: it is drawn, and measured, as written.
int ColourCodeLength(const char* text, uint32_t* colour = nullptr);
