/*
 * Runs a single SDL window that shows 32-bit frames held in memory, and asks two-button questions.
 * The window, its opening size and the close request live in one shared state, where a null window
 * means closed. After a successful open, each update handles the waiting events, then copies the
 * caller's frame to the window, stretched if the sizes differ. A close request only sets a flag:
 * the caller has to read it and close the window itself. Questions also work without a window and
 * go to the debug log when no box can be shown.
 */
#include "platform/graphics/launcherWindow.h"

#include "platform/graphics/messageBox.h"
#include "platform/system/debug.h"

#include <SDL.h>
#include <cstring>
#include <string>

namespace
{
struct LauncherWindowState
{
    // The size stays the one given at opening, which is also the size of every frame; zooming
    // changes only the window.
    SDL_Window* mWindow = nullptr;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    bool mCloseRequested = false;
};
LauncherWindowState gLauncherWindow;

// Multiplies the opening size, not the current one, so zooms don't add up: 640 by 480 at zoom 2 is
// 1280 by 960, however often the key is pressed. The window must be open.
void SetZoom(int zoom)
{
    SDL_SetWindowSize(gLauncherWindow.mWindow, static_cast<int>(gLauncherWindow.mWidth) * zoom,
                      static_cast<int>(gLauncherWindow.mHeight) * zoom);
    // A resize alone would leave the window off centre.
    SDL_SetWindowPosition(gLauncherWindow.mWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Empties the whole SDL event queue; events not handled here are dropped.
void PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
            gLauncherWindow.mCloseRequested = true;
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            gLauncherWindow.mCloseRequested = true;
        else if (event.type == SDL_KEYDOWN)
        {
            switch (event.key.keysym.sym)
            {
            case SDLK_ESCAPE:
                gLauncherWindow.mCloseRequested = true;
                break;
            case SDLK_1:
                SetZoom(1);
                break;
            case SDLK_2:
                SetZoom(2);
                break;
            case SDLK_4:
                SetZoom(4);
                break;
            default:
                break;
            }
        }
    }
}
} // namespace

bool LauncherWindowOpen(const char* title, unsigned width, unsigned height)
{
    // Only one window at a time. The size limit also bounds the zoom: 4096 at zoom 4 is 16384
    // pixels.
    if (gLauncherWindow.mWindow != nullptr || width == 0 || height == 0 || width > 4096 || height > 4096)
        return false;
    // The video subsystem stays up for the rest of the process once started:
    // the display libraries it loads are not unloaded under what they made.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The dummy and offscreen drivers show nobody anything.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0)
        return false;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(width), static_cast<int>(height), SDL_WINDOW_SHOWN);
    // Asking for the surface already here makes a window that can't be drawn to fail at opening
    // rather than at the first frame.
    if (window == nullptr || SDL_GetWindowSurface(window) == nullptr)
    {
        if (window != nullptr)
            SDL_DestroyWindow(window);
        return false;
    }
    // The state is filled in only after every step has succeeded, so a failed open leaves it
    // closed. Clearing the flag drops a close request left by an earlier window.
    gLauncherWindow.mWindow = window;
    gLauncherWindow.mWidth = width;
    gLauncherWindow.mHeight = height;
    gLauncherWindow.mCloseRequested = false;
    SDL_DisableScreenSaver();
    return true;
}

bool LauncherWindowIsOpen()
{
    return gLauncherWindow.mWindow != nullptr;
}

void LauncherWindowSetIcon(const uint32_t* pixels, unsigned size)
{
    if (gLauncherWindow.mWindow == nullptr || pixels == nullptr || size == 0 || size > 256)
        return;
    // The surface borrows the caller's pixels without copying or changing them, hence the cast. A
    // row is size * 4 bytes, 128 for an icon of 32. Freeing the surface later leaves the pixels
    // alone.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), static_cast<int>(size),
                                                           static_cast<int>(size), 32, static_cast<int>(size * 4),
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(gLauncherWindow.mWindow, icon);
    SDL_FreeSurface(icon);
}

void LauncherWindowSetTitle(const char* title)
{
    if (gLauncherWindow.mWindow != nullptr)
        SDL_SetWindowTitle(gLauncherWindow.mWindow, title != nullptr ? title : "");
}

bool LauncherWindowUpdate(const uint32_t* frame)
{
    if (gLauncherWindow.mWindow == nullptr || frame == nullptr)
        return false;
    // Events come first, so that a zoom key pressed since the last update already counts for the
    // surface fetched next. Without regular updates, no close request is noticed.
    PumpEvents();
    // The window's surface changes with its size, so it is asked for anew.
    SDL_Surface* target = SDL_GetWindowSurface(gLauncherWindow.mWindow);
    if (target == nullptr)
        return false;
    // Wraps the frame in place: it must hold width * height pixels of the opening size, with no
    // padding between rows.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame), static_cast<int>(gLauncherWindow.mWidth),
                                           static_cast<int>(gLauncherWindow.mHeight), 32,
                                           static_cast<int>(gLauncherWindow.mWidth * 4), SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr)
        return false;
    // The frame's alpha says nothing about the window: it is shown opaque.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    // At zoom 1 the sizes match and a plain copy is enough; at any other size the frame is
    // stretched to fill the window.
    int result = target->w == source->w && target->h == source->h ? SDL_BlitSurface(source, nullptr, target, nullptr)
                                                                  : SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    if (result != 0)
        return false;
    return SDL_UpdateWindowSurface(gLauncherWindow.mWindow) == 0;
}

bool LauncherWindowCloseRequested()
{
    // The flag outlives the window: closing doesn't clear it, the next successful open does.
    return gLauncherWindow.mCloseRequested;
}

bool LauncherWindowSaveBmp(const char* path)
{
    if (gLauncherWindow.mWindow == nullptr || path == nullptr)
        return false;
    // The picture has the window's current size, zoom included, not that of the frame.
    SDL_Surface* surface = SDL_GetWindowSurface(gLauncherWindow.mWindow);
    return surface != nullptr && SDL_SaveBMP(surface, path) == 0;
}

void LauncherWindowClose()
{
    if (gLauncherWindow.mWindow == nullptr)
        return;
    // The window's surface belongs to SDL and goes with the window, so it isn't freed here. The
    // null pointer allows a new open.
    SDL_DestroyWindow(gLauncherWindow.mWindow);
    gLauncherWindow.mWindow = nullptr;
    SDL_EnableScreenSaver();
}

bool ScreenSaverAllowed()
{
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

QuestionAnswer AskQuestionBox(const char* caption, const char* text, const char* firstButton, const char* secondButton,
                              bool warning)
{
    if (MessageBoxesPossible())
    {
        // The ids 1 and 2 are what SDL hands back for the pressed button: Return picks the first,
        // Escape the second.
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, firstButton},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, secondButton},
        };
        SDL_MessageBoxData data{};
        data.flags = warning ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        // A null window is fine here: the box then has no parent.
        data.window = gLauncherWindow.mWindow;
        data.title = caption;
        data.message = text;
        data.numbuttons = 2;
        data.buttons = buttons;
        int pressed = 0;
        if (SDL_ShowMessageBox(&data, &pressed) == 0)
        {
            if (pressed == 1)
                return QuestionAnswer::First;
            if (pressed == 2)
                return QuestionAnswer::Second;
            // The box was closed without either button.
            return QuestionAnswer::None;
        }
    }
    // Reached when boxes aren't possible or SDL failed to show one. Null strings are logged as
    // empty, and the caller gets no answer.
    std::string line = std::string(caption ? caption : "") + " : " + (text ? text : "") + "\n";
    OutputDebugText(line.c_str());
    return QuestionAnswer::None;
}
