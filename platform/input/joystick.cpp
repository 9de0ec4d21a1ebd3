/*
 * Opens the first usable SDL game controller during construction and copies its axes and buttons
 * into plain arrays on each Update. The queries read only those arrays, so their answers stay the
 * same until the next Update. The search runs once, so a controller plugged in later is not found.
 */
#include "platform/input/joystick.h"

#include <SDL.h>
#include <cstring>

Joystick::Joystick() : mController(nullptr), mOwnsSubsystem(false)
{
    memset(mAxes, 0, sizeof(mAxes));
    memset(mDown, 0, sizeof(mDown));
    memset(mPressed, 0, sizeof(mPressed));
    // Controllers are only looked for where SDL's video runs (a display exists).
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
    {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return;
        // Remembered so that the destructor shuts down only a subsystem this object started.
        mOwnsSubsystem = true;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (SDL_IsGameController(i))
        {
            mController = SDL_GameControllerOpen(i);
            if (mController)
                break;
        }
    }
}

Joystick::~Joystick()
{
    // The controller is closed first, while the subsystem it belongs to still runs.
    if (mController)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(mController));
    if (mOwnsSubsystem)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Joystick::Update()
{
    auto* controller = static_cast<SDL_GameController*>(mController);
    if (controller == nullptr)
        return;
    SDL_GameControllerUpdate();
    for (int axis = 0; axis < kAxisCount && axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
    {
        Sint16 value = SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(axis));
        // A Sint16 reaches further down than up, hence two divisors: -32768 gives exactly -1 and
        // 32767 exactly 1.
        mAxes[axis] = value < 0 ? float(value) / 32768.0f : float(value) / 32767.0f;
    }
    for (int button = 0; button < kButtonCount; ++button)
    {
        bool down = button < SDL_CONTROLLER_BUTTON_MAX &&
                    SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button)) != 0;
        // Compares with the state of the previous Update, so it must run before mDown is
        // overwritten.
        mPressed[button] = down && !mDown[button];
        mDown[button] = down;
    }
}

float Joystick::GetAxis(int axis) const
{
    return axis >= 0 && axis < kAxisCount ? mAxes[axis] : 0.0f;
}

bool Joystick::IsButtonDown(int button) const
{
    return button >= 0 && button < kButtonCount && mDown[button];
}

bool Joystick::WasButtonPressed(int button) const
{
    return button >= 0 && button < kButtonCount && mPressed[button];
}
