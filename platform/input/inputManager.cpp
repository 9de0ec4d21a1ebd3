/*
 * Allocates input devices on request and keeps no pointer to them; the stored window plays no part
 * in creating them.
 */
#include "platform/input/inputManager.h"

#include "platform/input/joystick.h"

InputManager::InputManager(Window* window) : mWindow(window) {}

Mouse* InputManager::CreateMouse(MouseMode mode)
{
    return new Mouse(mode);
}

Keyboard* InputManager::CreateKeyboard(KeyboardMode mode)
{
    return new Keyboard(mode);
}

Joystick* InputManager::CreateJoystick()
{
    return new Joystick;
}
