#pragma once

// The first game controller, polled on Update. Without one (or without a
// display) it exists and reports nothing pressed and every axis at rest.
class Joystick
{
public:
    static constexpr int kButtonCount = 32;
    static constexpr int kAxisCount = 6;

    Joystick();
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    void Update();
    void Acquire() {}
    bool IsConnected() const { return mController != nullptr; }

    // Axes from -1 to 1 (triggers 0 to 1): left x, left y, right x, right y,
    // left trigger, right trigger.
    float GetAxis(int axis) const;
    bool IsButtonDown(int button) const;
    bool WasButtonPressed(int button) const;

private:
    void* mController;
    bool mOwnsSubsystem;
    float mAxes[kAxisCount];
    bool mDown[kButtonCount];
    bool mPressed[kButtonCount];
};
