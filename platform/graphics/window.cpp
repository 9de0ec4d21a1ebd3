/*
 * Wraps an SDL window for the program and, where there is no display or none is wanted, keeps a
 * plain record that answers the same calls. The video subsystem is started on first need by
 * InitialiseVideo, whose outcome is remembered in two globals that the cursor functions also
 * consult. Setters update the record and then the SDL window if one exists; for size, minimised
 * state and cursor confinement, the getters ask SDL when they can and fall back on the record. A
 * null window is accepted throughout.
 */
#include "platform/graphics/window.h"

#include "platform/graphics/device3D.h"

#include <SDL.h>

#include <cstring>
#include <string>

// A window on the display, or its headless record. The headless record keeps
// what the shell sets (title, position, size, minimised) so that the code
// above behaves the same with or without a display.
class Window
{
public:
    SDL_Window* mSdlWindow = nullptr;
    std::string mTitle;
    int mX = 0;
    int mY = 0;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    bool mMinimized = false;
    bool mCursorConfined = false;
};

namespace
{
// The first says that starting video was attempted, the second that it worked. A failure is
// remembered as well, so later calls do not try again.
bool gVideoTried = false;
bool gVideoAvailable = false;

bool InitialiseVideo()
{
    if (gVideoTried)
        return gVideoAvailable;
    gVideoTried = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The dummy and offscreen drivers open nothing a player could see; a
    // program on them is better served by the headless window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0)
    {
        // Balances the successful SDL_InitSubSystem above, as SDL counts these calls.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    gVideoAvailable = true;
    return true;
}

void SetContextAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

void GetBorders(SDL_Window* window, int& top, int& left, int& bottom, int& right)
{
    top = left = bottom = right = 0;
    // The values are cleared again on failure, so a window whose borders SDL cannot tell is
    // treated as having none.
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
}
} // namespace

bool WindowSystemAvailable()
{
    return InitialiseVideo();
}

Window* CreateProgramWindow(const char* title, int x, int y, unsigned width, unsigned height, bool headless)
{
    Window* window = new Window;
    window->mTitle = title != nullptr ? title : "";
    window->mX = x;
    window->mY = y;
    window->mWidth = width;
    window->mHeight = height;
    // headless is tested first, so asking for a headless window does not start the video
    // subsystem. A missing display also ends here, with a usable record and not null.
    if (headless || !InitialiseVideo())
        return window;

    // SDL picks the window's pixel format when it creates the window, so the attributes have to be
    // set before that.
    SetContextAttributes();
    window->mSdlWindow = SDL_CreateWindow(window->mTitle.c_str(), x, y, int(width), int(height), SDL_WINDOW_OPENGL);
    // Null is returned only when there is a display and SDL still could not create the window.
    if (window->mSdlWindow == nullptr)
    {
        delete window;
        return nullptr;
    }
    return window;
}

void DestroyProgramWindow(Window* window)
{
    if (window == nullptr)
        return;
    if (window->mSdlWindow != nullptr)
        SDL_DestroyWindow(window->mSdlWindow);
    delete window;
}

bool IsHeadlessWindow(const Window* window)
{
    return window == nullptr || window->mSdlWindow == nullptr;
}

void SetWindowTitle(Window* window, const char* title)
{
    if (window == nullptr)
        return;
    window->mTitle = title != nullptr ? title : "";
    if (window->mSdlWindow != nullptr)
        SDL_SetWindowTitle(window->mSdlWindow, window->mTitle.c_str());
}

void SetWindowPosition(Window* window, int x, int y)
{
    if (window == nullptr)
        return;
    window->mX = x;
    window->mY = y;
    if (window->mSdlWindow != nullptr)
    {
        // SDL places the client area; the shell gives the outer corner.
        int top, left, bottom, right;
        GetBorders(window->mSdlWindow, top, left, bottom, right);
        // With a left border of 8 and a top border of 31, the outer corner (100, 50) becomes the
        // client position (108, 81).
        SDL_SetWindowPosition(window->mSdlWindow, x + left, y + top);
    }
}

void SetWindowOuterSize(Window* window, unsigned width, unsigned height)
{
    if (window == nullptr)
        return;
    // The borders stay 0 without an SDL window, so the outer size and the client size are then the
    // same.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (window->mSdlWindow != nullptr)
        GetBorders(window->mSdlWindow, top, left, bottom, right);
    // The subtraction is signed so that borders wider than the request give a negative number, not
    // a huge one, and the clamp below makes it 1. With side borders of 8 each, 800 becomes 784 and
    // 10 becomes -6, then 1.
    int clientWidth = int(width) - left - right;
    int clientHeight = int(height) - top - bottom;
    window->mWidth = unsigned(clientWidth > 1 ? clientWidth : 1);
    window->mHeight = unsigned(clientHeight > 1 ? clientHeight : 1);
    if (window->mSdlWindow != nullptr)
        SDL_SetWindowSize(window->mSdlWindow, int(window->mWidth), int(window->mHeight));
}

void GetWindowClientSize(const Window* window, unsigned& width, unsigned& height)
{
    width = height = 0;
    if (window == nullptr)
        return;
    if (window->mSdlWindow != nullptr)
    {
        int w = 0, h = 0;
        // The drawable size is in pixels and can exceed the window size on high-density displays.
        // The window size is used only when SDL gives no usable drawable size.
        SDL_GL_GetDrawableSize(window->mSdlWindow, &w, &h);
        if (w <= 0 || h <= 0)
            SDL_GetWindowSize(window->mSdlWindow, &w, &h);
        width = unsigned(w > 0 ? w : 0);
        height = unsigned(h > 0 ? h : 0);
        return;
    }
    width = window->mWidth;
    height = window->mHeight;
}

void MinimizeWindow(Window* window)
{
    if (window == nullptr)
        return;
    window->mMinimized = true;
    if (window->mSdlWindow != nullptr)
        SDL_MinimizeWindow(window->mSdlWindow);
}

WindowFrameSizes MeasureWindowFrame()
{
    WindowFrameSizes sizes;
    if (!InitialiseVideo())
        return sizes;
    // Borders can only be asked of an existing window, so a hidden one is made for the measurement
    // and destroyed again. Its own size does not enter the result.
    SDL_Window* probe =
        SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600, SDL_WINDOW_HIDDEN);
    if (probe == nullptr)
        return sizes;
    GetBorders(probe, sizes.mTop, sizes.mLeft, sizes.mBottom, sizes.mRight);
    SDL_DestroyWindow(probe);
    return sizes;
}

void GetScreenWorkArea(int& width, int& height)
{
    // These values stand when there is no display or SDL reports no usable area, so the caller
    // gets a size in either case.
    width = 1024;
    height = 768;
    if (!InitialiseVideo())
        return;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
    {
        width = bounds.w;
        height = bounds.h;
    }
}

void ShowSystemCursor(bool show)
{
    // Reads the flag without starting video, so the call does nothing until another function has
    // started it.
    if (gVideoAvailable)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool IsSystemCursorShown()
{
    // SDL_QUERY asks for the state without changing it. Without video the answer is false.
    return gVideoAvailable && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void ConfineCursorToWindow(Window* window, bool confined)
{
    if (window == nullptr)
        return;
    // The record is what a headless window reports later; a window on the display is asked through
    // SDL instead.
    window->mCursorConfined = confined;
    if (window->mSdlWindow != nullptr)
        SDL_SetWindowGrab(window->mSdlWindow, confined ? SDL_TRUE : SDL_FALSE);
}

bool IsCursorConfinedToWindow(const Window* window)
{
    if (window == nullptr)
        return false;
    if (window->mSdlWindow != nullptr)
        return SDL_GetWindowGrab(window->mSdlWindow) == SDL_TRUE;
    return window->mCursorConfined;
}

void* GetNativeWindow(const Window* window)
{
    // The pointer is SDL's own SDL_Window, not a handle of the operating system, and is null for a
    // headless window.
    return window != nullptr ? window->mSdlWindow : nullptr;
}

bool IsWindowMinimized(const Window* window)
{
    if (window == nullptr)
        return false;
    if (window->mSdlWindow != nullptr)
        return (SDL_GetWindowFlags(window->mSdlWindow) & SDL_WINDOW_MINIMIZED) != 0;
    return window->mMinimized;
}

void SetWindowFullScreen(Window* window, bool fullScreen)
{
    // The desktop kind of full screen covers the display without changing its mode, and 0 goes
    // back to a window.
    if (window != nullptr && window->mSdlWindow != nullptr)
        SDL_SetWindowFullscreen(window->mSdlWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

std::vector<DisplayMode> ListDisplayModes(const Window* window)
{
    std::vector<DisplayMode> modes;
    if (window == nullptr || window->mSdlWindow == nullptr)
        return modes;
    int display = SDL_GetWindowDisplayIndex(window->mSdlWindow);
    // SDL gives a negative index on failure; the first display is used then.
    if (display < 0)
        display = 0;
    int count = SDL_GetNumDisplayModes(display);
    // A failed count is negative, so the loop does not run and the list stays empty.
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
            continue;
        // SDL gives a refresh rate of 0 when it is unspecified, and 0 is passed on with that
        // meaning.
        DisplayMode entry{unsigned(mode.w), unsigned(mode.h), unsigned(mode.refresh_rate > 0 ? mode.refresh_rate : 0)};
        bool known = false;
        // SDL lists modes that differ only in pixel format separately. DisplayMode has no format,
        // so 1920 x 1080 at 60 in two formats would appear twice; the first is kept, and SDL's
        // order with it.
        for (const DisplayMode& m : modes)
            known = known ||
                    (m.mWidth == entry.mWidth && m.mHeight == entry.mHeight && m.mRefreshRate == entry.mRefreshRate);
        if (!known)
            modes.push_back(entry);
    }
    return modes;
}
