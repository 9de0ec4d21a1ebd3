#pragma once

class FontDescription2;

// The client's five fonts, loaded by the start-up; null before and without
// a device.
struct ClientFonts
{
    FontDescription2* mFont = nullptr;
    FontDescription2* mChatFont = nullptr;
    // The small font with one pixel more between lines, for the chat window.
    FontDescription2* mSmallChatFont = nullptr;
    FontDescription2* mSmallFont = nullptr;
    FontDescription2* mHugeFont = nullptr;
};
extern ClientFonts gClientFonts;
