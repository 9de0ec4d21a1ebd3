#pragma once

#include <vector>

class FontDescription2;
class String;

// One word found by LayoutText: the characters [start, end) of the text, its
// drawn width and the width of the blank that followed it (0 when a line
// break or the end of the text followed).
struct LayoutWord
{
    int start = -1;
    int end = 0;
    float width = 0.0f;
    float blankWidth = 0.0f;
};

// Breaks a text into lines no wider than maxWidth pixels in the font and
// appends the result to output (which is not emptied first). Runs of blanks
// and tabs collapse to one blank; colour codes ("|cAARRGGBB", "|r") are
// copied but take no width. A word wider than the line stands alone on its
// line. The caller owns the word list so that widgets laying out every frame
// reuse its storage; it holds the words of the last call.
void LayoutText(std::vector<LayoutWord>& words, const FontDescription2* font, float maxWidth, const char* text,
                String& output);
