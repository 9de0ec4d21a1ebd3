#pragma once

// How the mouse is shared with the rest of the system; here both leave the
// system pointer to the window's cursor handling.
enum class MouseMode
{
    Shared = 0,
    Exclusive = 1,
};

// The mouse: buttons in DirectInput order (0 left, 1 right, 2 middle, 3 and 4
// the side buttons), the movement and wheel since the previous update, and a
// position kept inside an area. Events arrive while window messages are
// taken; Update makes them this frame's state.
class Mouse
{
public:
    static constexpr int kButtonCount = 8;
    // Wheel units per notch.
    static constexpr int kWheelNotch = 120;

    explicit Mouse(MouseMode mode = MouseMode::Shared);
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    void Update();
    // Takes the mouse back after the window was inactive: buttons and motion
    // of the inactive time are forgotten.
    void Acquire();

    // The area the position stays in, and the factor applied to movement.
    void SetArea(float width, float height, float factor);
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    // Movement (scaled by the factor) and wheel since the previous update.
    float GetDeltaX() const { return mDeltaX; }
    float GetDeltaY() const { return mDeltaY; }
    int GetWheelDelta() const { return mWheel; }

    bool IsButtonDown(int button) const;
    bool WasButtonPressed(int button) const;
    bool WasButtonReleased(int button) const;

    // The system's double-click time in milliseconds.
    unsigned GetDoubleClickTime() const { return 500; }

    static Mouse* GetActive();

    // Fed by the window-message pump: the pointer in client coordinates and
    // its relative movement.
    void OnMotion(int x, int y, int dx, int dy);
    void OnButton(int button, bool down);
    void OnWheel(int notches);

    MouseMode mMode;

private:
    float mAreaWidth;
    float mAreaHeight;
    float mFactor;
    float mX;
    float mY;
    float mPendingDeltaX;
    float mPendingDeltaY;
    int mPendingWheel;
    float mDeltaX;
    float mDeltaY;
    int mWheel;
    bool mDown[kButtonCount];
    unsigned short mPendingPresses[kButtonCount];
    unsigned short mPendingReleases[kButtonCount];
    unsigned short mPresses[kButtonCount];
    unsigned short mReleases[kButtonCount];
};
