#pragma once

#include <cstdint>

// Window messages in the shape the shell handles them. The input layer turns
// the SDL events of the program's window into these, one at a time, and feeds
// key and button events to the keyboard, mouse and joystick on the way.
enum class WindowMessageType
{
    Destroy,    // the window is being closed
    Move,       // mX, mY: new window position
    Activate,   // mParam: 0 deactivated, 1 activated, 2 activated by a click
    SetCursor,  // the pointer entered or moves over the window
    Char,       // mParam: a character code (Latin-1 values below 256; larger code points as they come)
    SysCommand, // mParam: one of the SystemCommand values
    MouseMove,  // mX, mY: pointer position in client coordinates
    Quit,       // the program was asked to end
};

namespace SystemCommand
{
constexpr int64_t Minimize = 0xF020;
constexpr int64_t Maximize = 0xF030;
constexpr int64_t Restore = 0xF120;
constexpr int64_t KeyMenu = 0xF100;
} // namespace SystemCommand

struct WindowMessage
{
    WindowMessageType mType = WindowMessageType::Quit;
    int64_t mParam = 0;
    int mX = 0;
    int mY = 0;
};

// Takes the next waiting message of the program's window; false when none is
// waiting. Never blocks.
bool PeekWindowMessage(WindowMessage& message);

// Puts a message in the queue (PostQuitMessage, SC_MINIMIZE, tests).
void PostWindowMessage(const WindowMessage& message);
// True when a message or an event of the window waits to be taken; takes
// nothing, never blocks.
bool WindowEventWaiting();
// When the player last did something in the window (a key, a button, the
// wheel, the pointer moved, typed text, the window's focus or size
// changed), in SteadySeconds; 0 before anything.
double GetLastInputSeconds();
// Seconds on the steady clock (arbitrary origin).
double SteadySeconds();

// While set, what the display's own devices and window focus do to the
// window is dropped as it comes: keys, typed text, the pointer's moves, its
// buttons and wheel, and focus gained or lost. A test that plays the program
// gives it every move itself, and on a display other programs share their
// windows appearing under the pointer would otherwise move it, or take the
// focus, between the test's press and release. Messages put in with
// PostWindowMessage always pass.
void SetDisplayInputIgnored(bool ignored);
