#pragma once

#include <cstdint>

// The launcher's small window: a fixed picture that the launcher composes in
// memory (32-bit pixels 0xAARRGGBB, rows top down, no padding) and hands over
// whole on every update. One such window per process. While it is open the
// screen saver stays off.
//
// Escape and the window's close button do not end anything here: they are
// noted, and the launcher asks for them where stopping is safe.

// Opens the window centred on the screen with a client area of width x height.
// False when there is no display or the window cannot be made.
bool LauncherWindowOpen(const char* title, unsigned width, unsigned height);
bool LauncherWindowIsOpen();
// The window's icon: size x size pixels as the frame holds them.
void LauncherWindowSetIcon(const uint32_t* pixels, unsigned size);
void LauncherWindowSetTitle(const char* title);
// Handles the window's pending events, then shows the frame (width x height
// pixels as opened), stretched over the client area when it is larger. The
// keys 1, 2 and 4 zoom the window by that factor. False when the window is
// not open or the picture could not be shown.
bool LauncherWindowUpdate(const uint32_t* frame);
// Escape was pressed or the window asked to close since it was opened.
bool LauncherWindowCloseRequested();
// Writes what the window shows now as a BMP file.
bool LauncherWindowSaveBmp(const char* path);
// Closes the window and lets the screen saver run again.
void LauncherWindowClose();
// Whether the screen saver may start now.
bool ScreenSaverAllowed();

// A question with two buttons (Yes/No, Retry/Cancel, ...) in a box of its own.
enum class QuestionAnswer
{
    First,  // the first button
    Second, // the second button
    None,   // no box could be shown (no display, or boxes are off)
};
QuestionAnswer AskQuestionBox(const char* caption, const char* text, const char* firstButton, const char* secondButton,
                              bool warning);
