#pragma once

#include <vector>

// The program's top-level window. On a machine with a display it is an SDL
// window that can carry an OpenGL context; without one (servers, "noDevice",
// headless tests) it is a record of the same state with nothing on screen.
class Window;

// The window's frame measured around an 800 x 600 client area: the extra pixels
// on each side (the shell keeps these to size and place the window).
struct WindowFrameSizes
{
    int mTop = 0;
    int mBottom = 0;
    int mLeft = 0;
    int mRight = 0;
};

// True when windows can be opened on a display.
bool WindowSystemAvailable();

// Creates a window at (x, y) whose client area is width x height. With
// headless set, or without a display, the window is a headless one.
// Returns null only when a display exists and the window could not be made.
Window* CreateProgramWindow(const char* title, int x, int y, unsigned width, unsigned height, bool headless);
void DestroyProgramWindow(Window* window);

bool IsHeadlessWindow(const Window* window);
void SetWindowTitle(Window* window, const char* title);
// Moves the window so that its outer top-left corner is at (x, y).
void SetWindowPosition(Window* window, int x, int y);
// Sets the outer size of the window (client area plus frame).
void SetWindowOuterSize(Window* window, unsigned width, unsigned height);
void GetWindowClientSize(const Window* window, unsigned& width, unsigned& height);
void MinimizeWindow(Window* window);
// True while the window is minimised (nothing of it is on screen).
bool IsWindowMinimized(const Window* window);
WindowFrameSizes MeasureWindowFrame();
// The usable screen area (what a maximised window covers); 1024 x 768 headless.
void GetScreenWorkArea(int& width, int& height);
// Full screen at the desktop's mode, or back to the window.
void SetWindowFullScreen(Window* window, bool fullScreen);
// The screen's modes, largest first, without repeats; none headless.
std::vector<struct DisplayMode> ListDisplayModes(const Window* window);
// Shows or hides the system pointer over the window.
void ShowSystemCursor(bool show);
// Whether a pointer is shown over the window (false headless).
bool IsSystemCursorShown();

// Keeps the pointer inside the window (the window grabs it) or lets it go.
void ConfineCursorToWindow(Window* window, bool confined);
// Whether the window keeps the pointer (as asked, for a headless window).
bool IsCursorConfinedToWindow(const Window* window);

// The underlying SDL_Window* (null for a headless window); only the platform
// layers use it.
void* GetNativeWindow(const Window* window);
