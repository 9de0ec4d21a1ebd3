#pragma once

#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"

class Window;
class Joystick;

// Makes the input devices of the program's window. The caller owns each
// device it asks for and deletes it before the manager.
class InputManager
{
public:
    explicit InputManager(Window* window);
    ~InputManager() = default;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    Mouse* CreateMouse(MouseMode mode);
    Keyboard* CreateKeyboard(KeyboardMode mode);
    Joystick* CreateJoystick();

    Window* GetWindow() const { return mWindow; }

private:
    Window* mWindow;
};
