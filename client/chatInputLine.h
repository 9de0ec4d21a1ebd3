#pragma once

#include <cstddef>
#include <string>

// The line the player types a chat message or a command into. The game
// screen opens, reads and sends it; the session closes it when a game ends;
// the window's typed characters go into it; the HUD's chat window draws it
// and the settings window asks whether it is open, so that a key typed there
// is not taken as a binding. It needs nothing of any of them.
struct ChatInputLine
{
    bool mOpen = false;
    std::string mText;
    float mCaretTimer = 0.0f;
    bool mCaretVisible = false;
    // Set in the frame a line was sent; debug and game keys wait a frame.
    bool mJustSent = false;
};
extern ChatInputLine gChatInputLine;

// What one typed line may hold: the size of a chat message.
constexpr size_t kMaxChatInputLength = 240;

// Closes the line and forgets its text; the keyboard stops collecting a
// string for it.
void CloseChatInputLine();
