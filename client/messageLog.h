#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The level editor's on-screen log: a few lines, newest first, each shown
// for 19 seconds and faded out during its twentieth.
class MessageLog
{
public:
    // 0xFFFFFFFF: the line carries no colour code.
    static constexpr uint32_t kNoColour = 0xFFFFFFFF;

    struct Line
    {
        std::string mText; // empty while unused
        uint32_t mColour = kNoColour;
        float mAge = 0.0f;
    };

    // Gives the log that many lines, all empty.
    void Init(int count);
    // Line 0 becomes the text; the others move one place on and the oldest
    // falls out.
    void Add(const char* text, uint32_t colour);
    void Age(float seconds);
    // Oldest line first, one line feed per line shown or not; colours as
    // "|cAARRGGBB" codes closed by "|r".
    const char* Format();

    const std::vector<Line>& GetLines() const { return mLines; }

private:
    std::string mText;
    std::vector<Line> mLines;
};
