/*
 * Turns SDL events into a queue of window messages and feeds the active keyboard and mouse along
 * the way. PeekWindowMessage serves queued messages first and polls SDL only when there are none;
 * Translate then updates the devices and pushes zero or more messages per event. Because devices
 * are fed only during this polling, the caller has to take messages before updating them, or the
 * input shows up an update later. Messages posted by the program join the same queue.
 */
#include "platform/input/windowMessage.h"

#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

namespace
{
// Guards gQueue only; the two values below are atomic and need no lock.
std::mutex gQueueLock;
std::deque<WindowMessage> gQueue;
// On the SteadySeconds clock; it stays 0 until the first window or device event is accepted.
std::atomic<double> gLastInputSeconds{0.0};
std::atomic<bool> gDisplayInputIgnored{false};

// The keys, typed text, pointer, buttons and wheel of the player's devices.
bool IsDeviceEvent(Uint32 type)
{
    switch (type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

// What a driven program must not take from the display (see
// SetDisplayInputIgnored).
bool IsDisplayInput(const SDL_Event& event)
{
    // Of the window events only focus and pointer crossing count as display input; moving,
    // minimizing, maximizing and restoring still get through.
    if (event.type != SDL_WINDOWEVENT)
        return IsDeviceEvent(event.type);
    const Uint8 what = event.window.event;
    return what == SDL_WINDOWEVENT_FOCUS_GAINED || what == SDL_WINDOWEVENT_FOCUS_LOST ||
           what == SDL_WINDOWEVENT_ENTER || what == SDL_WINDOWEVENT_LEAVE;
}

void Push(WindowMessageType type, int64_t param = 0, int x = 0, int y = 0)
{
    WindowMessage message;
    message.mType = type;
    message.mParam = param;
    message.mX = x;
    message.mY = y;
    // The message is filled in before the lock is taken, so the lock is held just for the
    // insertion.
    std::lock_guard<std::mutex> guard(gQueueLock);
    gQueue.push_back(message);
}

// Each character goes two ways: to the keyboard's text entry at once and to the queue as a Char
// message. The message is sent even when there is no active keyboard.
void PushCharacter(unsigned codePoint)
{
    if (Keyboard* keyboard = Keyboard::GetActive())
        keyboard->OnCharacter(codePoint);
    Push(WindowMessageType::Char, int64_t(codePoint));
}

// Decodes UTF-8; malformed bytes are skipped.
void PushText(const char* text)
{
    // Unsigned bytes are needed for the comparisons below; with a signed char, bytes from 0x80 up
    // would be negative and pass the ASCII test.
    const auto* c = reinterpret_cast<const unsigned char*>(text);
    while (*c)
    {
        unsigned codePoint = 0;
        int extra = 0;
        // The lead byte tells how many continuation bytes follow, and each of those adds 6 bits.
        // For C3 A9 the lead leaves 3 with one byte to come, and 3 << 6 | 0x29 gives 0xE9.
        if (*c < 0x80)
            codePoint = *c;
        else if ((*c & 0xE0) == 0xC0)
        {
            codePoint = *c & 0x1F;
            extra = 1;
        }
        else if ((*c & 0xF0) == 0xE0)
        {
            codePoint = *c & 0x0F;
            extra = 2;
        }
        else if ((*c & 0xF8) == 0xF0)
        {
            codePoint = *c & 0x07;
            extra = 3;
        }
        else
        {
            // A stray continuation byte or an invalid lead byte is passed over alone, and decoding
            // resumes at the next byte.
            ++c;
            continue;
        }
        ++c;
        bool valid = true;
        for (int i = 0; i < extra; ++i)
        {
            // The terminating zero fails this test as well, so a sequence cut off at the end does
            // not read past the text. The offending byte is not consumed; the outer loop examines
            // it as a possible lead byte.
            if ((*c & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            codePoint = codePoint << 6 | (*c & 0x3F);
            ++c;
        }
        if (valid)
            PushCharacter(codePoint);
    }
}

// Needed because SDL numbers the middle button before the right one. Other buttons give -1, which
// Mouse::OnButton ignores.
int MouseButtonIndex(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    }
    return -1;
}

// Updates the active keyboard for presses and releases alike, then adds a Char message for a few
// keys on the way down. Auto-repeats arrive as further down events, so a held Backspace sends one
// Char message per repeat.
void HandleKey(const SDL_KeyboardEvent& event)
{
    bool down = event.type == SDL_KEYDOWN;
    int key = Keyboard::KeyFromScancode(event.keysym.scancode);
    if (Keyboard* keyboard = Keyboard::GetActive())
        keyboard->OnKeyEvent(key, down, event.repeat != 0);
    if (!down)
        return;
    // The editing keys type control characters, as text input does not.
    switch (event.keysym.scancode)
    {
    case SDL_SCANCODE_BACKSPACE:
        Push(WindowMessageType::Char, 8);
        break;
    case SDL_SCANCODE_TAB:
        Push(WindowMessageType::Char, 9);
        break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        Push(WindowMessageType::Char, 13);
        break;
    case SDL_SCANCODE_ESCAPE:
        Push(WindowMessageType::Char, 27);
        break;
    default:
        break;
    }
}

void HandleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Push(WindowMessageType::Activate, 1);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Push(WindowMessageType::Activate, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Push(WindowMessageType::SysCommand, SystemCommand::Minimize);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        Push(WindowMessageType::SysCommand, SystemCommand::Maximize);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Push(WindowMessageType::SysCommand, SystemCommand::Restore);
        break;
    case SDL_WINDOWEVENT_MOVED:
        Push(WindowMessageType::Move, 0, event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_ENTER:
        Push(WindowMessageType::SetCursor);
        break;
    default:
        break;
    }
}

void Translate(const SDL_Event& event)
{
    // Checked before the time is stored, so ignored input does not count as activity either.
    if (gDisplayInputIgnored.load() && IsDisplayInput(event))
        return;
    // Window events of every kind count as well, so moving the window also renews the time.
    if (event.type == SDL_WINDOWEVENT || IsDeviceEvent(event.type))
        gLastInputSeconds.store(SteadySeconds());
    switch (event.type)
    {
    case SDL_QUIT:
        Push(WindowMessageType::Quit);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event.key);
        break;
    case SDL_TEXTINPUT:
        PushText(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        // The device and the message both get the position, but only the message carries it
        // unclamped. Button and wheel events below reach just the device and queue nothing.
        if (Mouse* mouse = Mouse::GetActive())
            mouse->OnMotion(event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
        Push(WindowMessageType::MouseMove, 0, event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (Mouse* mouse = Mouse::GetActive())
            mouse->OnButton(MouseButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        if (Mouse* mouse = Mouse::GetActive())
        {
            // With a flipped direction SDL reports the opposite sign; negating it makes positive
            // mean away from the user in both cases.
            int notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            mouse->OnWheel(notches);
        }
        break;
    default:
        break;
    }
}

// Checks and removes under one lock, so no other thread can empty the queue in between. The
// message is left untouched when there is nothing to take.
bool TakeQueued(WindowMessage& message)
{
    std::lock_guard<std::mutex> guard(gQueueLock);
    if (gQueue.empty())
        return false;
    message = gQueue.front();
    gQueue.pop_front();
    return true;
}
} // namespace

bool PeekWindowMessage(WindowMessage& message)
{
    if (TakeQueued(message))
        return true;
    // Without SDL's event subsystem there is nothing to poll, yet posted messages were already
    // served above.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_Event event;
    // Loops because an event may produce no message, as a mouse button does. Polling stops at the
    // first one that does; if typed text yields several, the rest wait in the queue for the next
    // calls.
    while (SDL_PollEvent(&event))
    {
        Translate(event);
        if (TakeQueued(message))
            return true;
    }
    return false;
}

void PostWindowMessage(const WindowMessage& message)
{
    std::lock_guard<std::mutex> guard(gQueueLock);
    gQueue.push_back(message);
}

// Takes nothing from either queue. True means that something is pending, not that
// PeekWindowMessage will return a message, since the waiting SDL event may translate to none.
bool WindowEventWaiting()
{
    {
        // The inner block releases the lock before SDL is pumped.
        std::lock_guard<std::mutex> guard(gQueueLock);
        if (!gQueue.empty())
            return true;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_PumpEvents();
    // With a null buffer and SDL_PEEKEVENT this counts the pending events and leaves them in
    // place.
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

double GetLastInputSeconds()
{
    return gLastInputSeconds.load();
}

void SetDisplayInputIgnored(bool ignored)
{
    gDisplayInputIgnored.store(ignored);
}

// The steady clock does not jump when the system time is changed, but its starting point is
// arbitrary, so only differences between two readings mean anything.
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
