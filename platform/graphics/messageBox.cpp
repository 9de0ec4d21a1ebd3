/*
 * Shows a text in an SDL box when a display is configured. Without one, or when SDL fails, the
 * text goes to the debugger output and to a fallback held in an atomic pointer, which one thread
 * may set while another reports.
 */
#include "platform/graphics/messageBox.h"

#include "platform/system/debug.h"

#include <SDL.h>
#include <atomic>
#include <cstdlib>
#include <string>

namespace
{
std::atomic<void (*)(const char*, const char*)> gFallback{nullptr};
}

void SetMessageBoxFallback(void (*fallback)(const char* caption, const char* text))
{
    gFallback = fallback;
}

bool MessageBoxesPossible()
{
    if (getenv("MIRELUNE_NO_DIALOGS") != nullptr)
        return false;
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (display != nullptr && *display) || (wayland != nullptr && *wayland);
}

void ShowMessageBox(const char* caption, const char* text)
{
    if (caption == nullptr)
        caption = "";
    if (text == nullptr)
        text = "";
    if (MessageBoxesPossible())
    {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0)
            return;
    }
    std::string line = std::string(caption) + " : " + text + "\n";
    OutputDebugText(line.c_str());
    // Loaded once, so the pointer tested is the pointer called.
    if (auto fallback = gFallback.load())
        fallback(caption, text);
}
